#pragma once
// A run over a data folder of the test's own holding a copy of the shipped
// finger template and sounds, placeholder clips the test names, and scenes
// made in code ("Room", "Next"); the scene loader stays on "Room".
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/source.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/sound_files.h"
#include "tests/support/fake_store.h"
#include "engine/runtime/runtime.h"

namespace test {

class KitTest : public EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        root = TempDir() / "data";
        namespace fs = std::filesystem;
        fs::create_directories(root / "Resources");
        const fs::path shipped = engine::DefaultDataRoot() / "Resources";
        for (const char* part :
             {"FingerTutorial", "Sounds", "PopUp", "Panels", "Particles", "TouchParticle.template.json",
              "LampLightControl.template.json", "LanguageFonts.asset.json"})
            if (fs::exists(shipped / part))
                fs::copy(shipped / part, root / "Resources" / part, fs::copy_options::recursive);
        for (const char* file : {"sorting_layers.json", "layers.json"})
            fs::copy(engine::DefaultDataRoot() / file, root / file);
        o.dataRoot = root;
        o.buildList = std::vector<std::string>{"Room", "Next"};
        o.store = store = std::make_shared<FakeStore>();
        o.systemLanguage = engine::SystemLanguage::English;
        for (auto& [name, length] : clips) WriteClip(name, length, "");
        for (auto& [name, length] : voices) WriteClip(name, length, "English");
    }

    void WriteClip(const std::string& name, float length, const std::string& language) {
        test::WriteSoundClip(root, name, length, language);
    }

    // Registers the scenes (the room through `room`) and starts the run on "Room".
    void StartIn(std::function<void(engine::Scene&)> room = {}) {
        engine::SceneRegistry::Register("Room", [room](engine::Scene& s) {
            if (room) room(s);
        });
        engine::SceneRegistry::Register("Next", [](engine::Scene&) {});
        runtime().Start();
        Step();
    }

    // Sources now playing a clip of that name.
    static int Playing(const std::string& clip) {
        int n = 0;
        for (auto* s : engine::audio::Source::AllEnabled())
            if (s->IsPlaying() && s->Clip() && s->Clip()->Name() == clip) ++n;
        return n;
    }

    // Set before SetUp: {name, length} of placeholder clips.
    std::vector<std::pair<std::string, float>> clips;
    std::vector<std::pair<std::string, float>> voices;
    std::filesystem::path root;
    std::shared_ptr<FakeStore> store;
};

}  // namespace test

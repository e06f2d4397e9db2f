#pragma once
// A run over a data folder of the test's own with placeholder clips the test
// names, an in-memory store, a scene "Room" built in code, and a main camera
// at the origin (ortho size 5 over 1280 x 720: 72 pixels a unit).
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/sound_files.h"
#include "tests/support/fake_store.h"

namespace comptest {

class RoomTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        root = TempDir() / "data";
        std::filesystem::create_directories(root / "Resources");
        o.dataRoot = root;
        o.buildList = std::vector<std::string>{"Room", "Next"};
        o.store = store = std::make_shared<test::FakeStore>();
        o.systemLanguage = engine::SystemLanguage::English;
        for (auto& name : clips) WriteClip(name, clipLength, "");
        for (auto& name : voices) WriteClip(name, clipLength, "English");
    }

    void WriteClip(const std::string& name, float length, const std::string& language) {
        test::WriteSoundClip(root, name, length, language);
    }

    void StartIn(std::function<void(engine::Scene&)> room = {}) {
        engine::SceneRegistry::Register("Room", [room](engine::Scene& s) {
            if (room) room(s);
        });
        engine::SceneRegistry::Register("Next", [](engine::Scene&) {});
        runtime().Start();
        Step();
        auto cam = engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
    }

    std::vector<std::string> clips;
    std::vector<std::string> voices;
    float clipLength = 1;
    std::filesystem::path root;
    std::shared_ptr<test::FakeStore> store;
    engine::Ref<engine::Camera> camera;
};

}  // namespace comptest

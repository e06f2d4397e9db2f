#pragma once
// A headless run of the shipped data: the build list of data/scenes, the
// scene files, resources and a fake store that shows what a restart reads.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/scene.h"
#include "framework/scenes/scene_loader_base.h"
#include "tests/support/engine_test.h"
#include "tests/support/fake_store.h"
#include "tests/support/input.h"
#include "tests/support/scene_builder.h"

namespace test {

class ShippedGameTest : public EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        o.buildList.reset();
        o.store = store;
    }
    static std::string Active() { return engine::SceneManager::ActiveScene().Name(); }
    // The scene is active and no transition runs.
    bool ReachScene(const std::string& name, float limit) {
        return RunUntil(
            [&] { return !Zell::SceneManagement::SceneLoaderBase::IsLoadingLevel() && Active() == name; }, limit);
    }
    static engine::SceneObject& Find(const std::string& path) {
        auto* o = SceneBuilder::Find(engine::SceneManager::ActiveScene(), path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // A tap on a UI element where a person sees it, and the two frames it takes.
    void TapUi(engine::SceneObject& element) {
        ASSERT_TRUE(Input::TapUi(element)) << element.Name() << " is not a UI element";
        StepFrames(2);
    }
    // Log lines containing the text.
    int Lines(const std::string& text) {
        int n = 0;
        for (auto& l : log().Lines()) n += l.find(text) != std::string::npos;
        return n;
    }

    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
};

}  // namespace test

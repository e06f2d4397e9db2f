#pragma once
// The engine fixture with the fixture scenes and resources in place.
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"

namespace datatest {

class DataTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& options) override {
        options.buildList = std::vector<std::string>{"Loader"};
    }
    void SetUp() override {
        test::EngineTest::SetUp();
        engine::SceneManager::SetScenesFolder(TIBBY_TEST_FIXTURES "/scenes");
        engine::Resources::SetRoot(TIBBY_TEST_FIXTURES "/resources");
    }
};

}  // namespace datatest

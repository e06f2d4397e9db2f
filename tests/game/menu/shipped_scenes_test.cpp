// Every scene of the shipped build list loads with the game's components:
// no unknown types, fields or references, and nothing but labelled
// placeholders standing in for art the build does not carry yet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/formats/json_record.h"
#include "engine/scene/scene.h"
#include "tests/support/shipped_game.h"
#include "engine/runtime/runtime.h"

namespace {

class ShippedScenesTest : public test::ShippedGameTest {};

TEST_F(ShippedScenesTest, EveryBuildSceneLoadsWithTheGame) {
    std::ifstream in(engine::DefaultDataRoot().string() + "/scenes/build.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> names;
    for (const auto& e : engine::json::Parse(text.str()))
        names.push_back(e.is_string() ? e.get<std::string>() : e["name"].get<std::string>());
    ASSERT_FALSE(names.empty());
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    for (const auto& name : names) {
        engine::SceneManager::LoadScene(name);
        StepFrames(2);
        EXPECT_EQ(Active(), name);
    }
    for (const auto& e : log().Entries()) {
        if (e.type == engine::LogType::Log) continue;
        if (e.type == engine::LogType::Warning && e.message.find("a placeholder stands in") != std::string::npos)
            continue;
        // Scenes loaded past the scene loader while its own start-up fade still runs.
        if (e.message.find("ServieFade") != std::string::npos) continue;
        ADD_FAILURE() << e.message;
    }
}

}  // namespace

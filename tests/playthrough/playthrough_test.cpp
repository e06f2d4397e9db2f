// The whole game played through once by the shipped scene scripts on one
// fresh save, restarted from it halfway: every scene reaches its end, every
// member's rest is over and kept, the wallet holds what the rewards paid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "tests/playthrough/player.h"
#include "tests/playthrough/report.h"
#include "tests/support/engine_test.h"

namespace {

TEST(Playthrough, TheWholeGameFromTheFirstSceneToTheLastMembersRest) {
    const auto dir = test::MakeTempDir("playthrough");
    playthrough::PlayOptions options;
    options.saveDir = dir / "save";
    options.width = 1280;
    options.height = 720;
    engine::Log::SetDefaultSinkEnabled(false);
    const playthrough::PlayResult result = playthrough::Player(options).Run();
    engine::Log::SetDefaultSinkEnabled(true);
    std::filesystem::remove_all(dir);

    ASSERT_TRUE(result.ok) << playthrough::SummaryTable(result);
    for (const auto& visit : result.visits) EXPECT_TRUE(visit.reachedEnd) << visit.scene;
    for (const auto& [member, rested] : result.rested) EXPECT_TRUE(rested) << member << "'s rest is not over";
    EXPECT_EQ(result.rested.size(), 6u);
    EXPECT_TRUE(result.restarted);
    EXPECT_EQ(result.coins, result.paidCoins) << "every coin earned or spent came from a reward step";
    EXPECT_EQ(result.tickets, result.paidTickets);
    EXPECT_GT(result.paidCoins, 0);
    EXPECT_EQ(result.errorLines, 0) << playthrough::SummaryTable(result);
    for (const char* scene : {"MainMenu", "Map", "TibbyStarQuest", "TibbySleep", "JumperPuddle"})
        EXPECT_TRUE(result.played.count(scene)) << scene;
}

// A scene that does not get where its script says stops the run, and the
// failure names that scene and why.
TEST(Playthrough, AStuckSceneStopsTheRunNamingTheSceneAndTheReason) {
    const char* const init = R"({"steps": [{"until": {"scene": "MainMenu"}, "within": 15}]})";
    const struct {
        const char* menu;
        const char* scene;
        const char* reason;
    } cases[] = {
        {R"({"budget": 3, "steps": [{"wait": 10}]})", "MainMenu", "MainMenu did not reach its end within its budget of 3.0 s"},
        {R"({"steps": [{"tap": "/Canvas/PlayButton", "until": {"scene": "Nowhere"}, "every": 2}]})", "MainMenu",
         "the game went to Map instead of the scene Nowhere"},
        {R"({"steps": [{"tap": "/Canvas/NoSuchButton"}]})", "MainMenu", "none of /Canvas/NoSuchButton is on the screen"},
        {R"({"steps": [{"tap": "/Canvas/PlayButton", "until": {"scene": "Map"}, "every": 2}]})", "Map",
         "Map has no script"},
        // The settings' blocker covers the whole screen: a finger reaches nothing in the world under it.
        {R"({"steps": [{"tap": "/Canvas/SettingsButton", "until": {"active": "/Settings/Panel"}, "within": 5, "after": 1},
                       {"tap": "/TibbyStar"}]})",
         "MainMenu", "under the interface"},
    };
    engine::Log::SetDefaultSinkEnabled(false);
    for (const auto& c : cases) {
        const auto dir = test::MakeTempDir("playthrough-stuck");
        std::filesystem::create_directories(dir / "scripts");
        std::ofstream(dir / "scripts" / "InitScene.json") << init;
        std::ofstream(dir / "scripts" / "MainMenu.json") << c.menu;
        playthrough::PlayOptions options;
        options.scriptFolder = (dir / "scripts").string();
        options.saveDir = dir / "save";
        const playthrough::PlayResult result = playthrough::Player(options).Run();
        std::filesystem::remove_all(dir);
        EXPECT_FALSE(result.ok) << c.menu;
        EXPECT_EQ(result.failedScene, c.scene) << c.menu;
        EXPECT_NE(result.failure.find(c.reason), std::string::npos) << result.failure;
    }
    engine::Log::SetDefaultSinkEnabled(true);
}

}  // namespace

// The whole game played through once by the shipped scene scripts on one
// fresh save, restarted from it halfway: every scene reaches its end, every
// member's rest is over and kept, the wallet holds what the rewards paid.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace

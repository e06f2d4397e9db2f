// Tibby Star's evening played headless on the shipped scene: toys dragged to
// her until the bar is full, the album painted, the toys sent home, the
// wished pyjamas tapped and the light switched off, into her sleep scene.
#include <gtest/gtest.h>

#include "tests/game/quests/tibbystar/room_fixture.h"

namespace {

using TibbyStarQuestTest = tibbytest::TibbyRoomTest;

TEST_F(TibbyStarQuestTest, TheWholeEveningEndsInHerSleepScene) {
    log().ExpectNoErrors();
    Enter();
    PlayFourToys();
    PaintTheAlbum();
    TidyTheToys();
    PyjamasAndLightsOut();
    ASSERT_TRUE(ReachScene("TibbySleep", 10));

    ASSERT_GE(messages.size(), 8u);
    std::vector<std::string> kinds;
    for (auto& m : messages) {
        const std::string kind = m.substr(0, m.find(' '));
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"PlayWith", "PaintingComplete", "CleanToy", "TakePajama", "LightOff"}));
    EXPECT_EQ(Starting("PlayWith ").size(), 4u);
    EXPECT_EQ(Starting("CleanToy ").size(), 8u) << "six floor toys and the two from the shelves";
    EXPECT_EQ(Starting("LightOff").size(), 1u) << "the second tap on the switch does nothing";
    EXPECT_EQ(engine::Store().GetInt("TibbyQuestCompleted"), 1);
    EXPECT_EQ(Lines("There is still a transition"), 0);
}

}  // namespace

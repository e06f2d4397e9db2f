// The back key in the family dreams goes where their on-screen back goes:
// the dreamer's bedroom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/dreams/family/family_fixture.h"

namespace {

using FamilyBackKeyTest = familytest::FamilyDreamTest;

// Visits four family dreams in one run, pressing back in each and waiting for the bedroom that
// belongs to its dreamer. Each round switches straight from the bedroom the last one ended in, so
// the main menu is entered only once. Both GrandMa dreams lead to the same bedroom.
TEST_F(FamilyBackKeyTest, EscapeLeavesEachDreamForItsBedroom) {
    struct Case {
        Zell::Scenes dream;
        const char* bedroom;
    };
    const std::vector<Case> cases = {{Zell::Scenes::ZinnieSurpriseBox, "ZinnieSleep"},
                                     {Zell::Scenes::GrandMaCollectBeads, "GrandmaSleep"},
                                     {Zell::Scenes::GrandMaNecklace, "GrandmaSleep"},
                                     {Zell::Scenes::GrandDadFireworks, "GranddadSleep"}};
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        // The scene to wait for has the same name as the enum value, so the table needs no second
        // string.
        const std::string dream = engine::EnumInfo<Zell::Scenes>::Name(c.dream);
        Zell::SceneLoader::SwitchToScene(c.dream);
        ASSERT_TRUE(ReachScene(dream, 5)) << dream;
        RunFor(0.5f);
        test::Input::Back();
        StepFrames(2);
        EXPECT_TRUE(ReachScene(c.bedroom, 5)) << dream;
    }
}

}  // namespace

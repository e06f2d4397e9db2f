// Zinnie's shipped star dream played headless from her bedroom: each of the
// three constellations drawn star to star with one finger, their book items
// saved, the congratulations panel and the way back; Escape leaves for the
// bedroom too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/content_book.h"
#include "tests/game/dreams/family/constellation_fixture.h"

namespace {

using ConstellationE2eTest = familytest::ConstellationTest;

TEST_F(ConstellationE2eTest, FromZinniesBedroomThroughThreeConstellationsAndBack) {
    EnterFromSleep(Zell::Scenes::ZinnieSleep, "/Canvas/Dreams/Dream0/Button", "ZinnieGalaxy");
    auto& step = Step();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        WaitForGlide();
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(Stars().size()); ++i) order.push_back(i);
        order.push_back(0);
        Draw(order);
        const std::string key = std::string(ContentBook::ContentBook::kKeyPrefix) + "ZinnieGalaxy" +
                                step.Current()->GetSceneObject().Name();
        EXPECT_EQ(SavedInt(key), 1);
        RunFor(2.1f);
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 2));
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("ZinnieSleep", 5)) << "the panel leads back to her bedroom";
}

TEST_F(ConstellationE2eTest, EscapeLeavesForTheBedroom) {
    EnterFromSleep(Zell::Scenes::ZinnieSleep, "/Canvas/Dreams/Dream0/Button", "ZinnieGalaxy");
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("ZinnieSleep", 5));
}

}  // namespace

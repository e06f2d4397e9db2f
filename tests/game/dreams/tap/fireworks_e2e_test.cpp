// GrandPa's tap fireworks played as a child would: from his bedroom's dream
// button through the cut scene, bursting every rocket in reach until the
// round ends, the best kept, then the panel's button and the back key back
// to his bedroom.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/store/key_value_store.h"
#include "game/dreams/tap/fireworks.h"
#include "game/widgets/end_panels.h"
#include "tests/game/dreams/tap/tap_fixture.h"
#include "tests/support/input.h"

namespace {

using Dreams::Tap::Rocket;
using Dreams::Tap::TapFireworks;

class TapFireworksDreamTest : public taptest::TapSceneTest {};

TEST_F(TapFireworksDreamTest, GrandPaBurstsRocketsFromHisDreamButtonToThePanelAndBackToHisBedroom) {
    OpenFromSleep(Zell::Scenes::GranddadSleep, Zell::Scenes::TapFireworks);
    auto* game = Step<TapFireworks>(1);
    ASSERT_TRUE(game);
    auto next = [&]() -> const Rocket* {
        for (auto& r : game->m_RocketPool)
            if (r->Active() && r->clickAllowed && r->m_Rocket->ActiveSelf() && InView(r->GetTransform().Position()))
                return r.Get();
        return nullptr;
    };
    TapUntilPanel(next, 150);
    ASSERT_TRUE(ResultShown()) << "the round ends";
    EXPECT_GT(game->GetScore(), 10);
    EXPECT_GT(game->GetLevel(), 0) << "every point completes a level";
    EXPECT_EQ(SavedInt("TapFireworks"), game->GetScore()) << "the best is saved";
    RunFor(4);
    EXPECT_EQ(PanelScore(), std::to_string(game->GetScore()));
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    ASSERT_TRUE(ReachScene("GranddadSleep", 5));

    RunFor(3.5f);
    TapUi(*DreamButton(Zell::Scenes::TapFireworks));
    ASSERT_TRUE(ReachScene("TapFireworks", 5));
    RunFor(1);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("GranddadSleep", 5)) << "the back key goes where the back button does";
}

}  // namespace

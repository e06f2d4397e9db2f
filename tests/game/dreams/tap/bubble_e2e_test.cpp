// Zinnie's bubble dream played as a child would: from her bedroom's dream
// button, popping every bubble in reach until the round ends, the best kept,
// then the panel's button and the back key back to her bedroom.
#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "game/dreams/tap/bubble.h"
#include "game/widgets/end_panels.h"
#include "tests/game/dreams/tap/tap_fixture.h"
#include "tests/support/input.h"

namespace {

using Dreams::Tap::BubbleTap;
using Dreams::Tap::TapBathroom;

class TapBubbleDreamTest : public taptest::TapSceneTest {};

TEST_F(TapBubbleDreamTest, ZinniePopsBubblesFromHerDreamButtonToThePanelAndBackToHerBedroom) {
    engine::Store().SetInt("TapBathRoom", 3);
    OpenFromSleep(Zell::Scenes::ZinnieSleep, Zell::Scenes::TapBathRoom);
    auto* game = Step<TapBathroom>();
    ASSERT_TRUE(game);
    auto next = [&]() -> const BubbleTap* {
        for (auto& b : game->m_BubbleController->Pool())
            if (b->Active() && b->clickAllowed && b->GetTransform().LocalScale().x >= 0.5f &&
                InView(b->GetTransform().Position()))
                return b.Get();
        return nullptr;
    };
    TapUntilPanel(next, 150);
    ASSERT_TRUE(ResultShown()) << "the round ends";
    EXPECT_GT(game->GetScore(), 10);
    EXPECT_FALSE(Playing("Bubbles loop"));
    EXPECT_EQ(SavedInt("TapBathRoom"), game->GetScore()) << "a new best, saved";
    RunFor(4);
    EXPECT_EQ(PanelScore(), std::to_string(game->GetScore()));
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    ASSERT_TRUE(ReachScene("ZinnieSleep", 5));

    RunFor(3.5f);
    TapUi(*DreamButton(Zell::Scenes::TapBathRoom));
    ASSERT_TRUE(ReachScene("TapBathRoom", 5));
    RunFor(1);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("ZinnieSleep", 5)) << "the back key goes where the back button does";
}

}  // namespace

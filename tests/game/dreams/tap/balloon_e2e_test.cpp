// Tibby's balloon dream played as a child would: from the bedroom's dream
// button, tapping every balloon in reach until the round ends, then the
// result panel back to the bedroom; and the back key on the way.
#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "game/dreams/tap/balloon.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/end_panels.h"
#include "tests/game/dreams/tap/tap_fixture.h"
#include "tests/support/input.h"

namespace {

using Dreams::Tap::BalloonTapItem;
using Dreams::Tap::TapBalloon;
using Dreams::Tap::TapItem;

class TapBalloonDreamTest : public taptest::TapSceneTest {
protected:
    // A grown balloon in view that still takes taps, or none.
    static const BalloonTapItem* InReach(TapBalloon& game) {
        for (auto& b : game.m_BalloonController->Pool())
            if (b->Active() && b->clickAllowed && b->GetTransform().LocalScale().x >= 0.5f &&
                InView(b->GetTransform().Position()))
                return b.Get();
        return nullptr;
    }
};

TEST_F(TapBalloonDreamTest, TibbyPopsBalloonsFromHerDreamButtonToThePanelAndBackToHerBedroom) {
    OpenFromSleep(Zell::Scenes::TibbySleep, Zell::Scenes::TapBalloon);
    auto* game = Step<TapBalloon>();
    ASSERT_TRUE(game);
    int popped = 0;
    EventAggregator::AddListener<EventsContainer::OnItemClick<TapItem>>(
        &popped, [&](const EventsContainer::OnItemClick<TapItem>&) { ++popped; });
    const int taps = TapUntilPanel([&] { return InReach(*game); }, 150);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<TapItem>>(&popped);
    ASSERT_TRUE(ResultShown()) << "the round ends";
    EXPECT_GT(popped, 10) << "a round of taps pops many balloons";
    EXPECT_GE(taps, popped);
    EXPECT_GT(game->GetLevel(), 0) << "timer balloons raised the level";
    EXPECT_EQ(game->GetScore(), popped) << "a point for each balloon popped by a tap, none for floaters";
    EXPECT_EQ(engine::Store().GetInt("TapBalloon", -1), popped);
    EXPECT_EQ(SavedInt("TapBalloon"), popped) << "the best is saved";
    RunFor(4);
    EXPECT_EQ(PanelScore(), std::to_string(popped));
    TapUi(ResultPanel::Instance->m_Button->GetSceneObject());
    EXPECT_TRUE(ReachScene("TibbySleep", 5));
}

TEST_F(TapBalloonDreamTest, TheBackKeyLeadsWhereTheBackButtonDoes) {
    OpenFromSleep(Zell::Scenes::TibbySleep, Zell::Scenes::TapBalloon);
    RunFor(1);
    test::Input::Back();
    StepFrames(2);
    EXPECT_TRUE(ReachScene("TibbySleep", 5));

    RunFor(3.5f);
    auto* button = DreamButton(Zell::Scenes::TapBalloon);
    ASSERT_TRUE(button);
    TapUi(*button);
    ASSERT_TRUE(ReachScene("TapBalloon", 5));
    RunFor(1);
    TapUi(Find("/Canvas/Back"));
    EXPECT_TRUE(ReachScene("TibbySleep", 5));
}

}  // namespace

// Toys she refused stay where the finger let them go, on top of her and of
// each other; the tidying must still reach every one of them with a tap.
#include <gtest/gtest.h>

#include "tests/game/quests/tibbystar/room_fixture.h"

namespace {

using Characters::TibbyStar;
using Enums::TibbyState;
using ToyRef = engine::Ref<TibbyStarToys>;

class StackedToysTest : public tibbytest::TibbyRoomTest {
protected:
    // Refused toys dropped on her, one on the other, before the first play.
    std::vector<ToyRef> DropUnwishedOnHer(size_t count) {
        auto step = MissionController::Instance->GetMission<TibbyStarMissionPlayWithToys>();
        EXPECT_TRUE(RunUntil(
            [&] { return !step->m_IsPlaying && TibbyStateNow() == TibbyState::WaitToyStay && TibbyNextState() == TibbyState::None; },
            15));
        std::vector<ToyRef> dropped;
        for (auto& t : TibbyStarToysController::instance->m_Toys)
            if (t && !t->TibbyWantToPlay && dropped.size() < count) dropped.push_back(t);
        for (auto& t : dropped) DragTo(t->GetTransform(), TibbyStar::instance->GetTransform().Position());
        return dropped;
    }
    // Every toy still to tidy put on the same spot, as a child may leave them.
    void HeapTheToysAt(engine::Vector3 at) {
        auto controller = TibbyStarToysController::instance;
        std::vector<ToyRef> all = controller->m_Toys;
        if (auto waiting = MissionController::Instance->GetMission<TibbyStarMissionCleaning>()->Waiting())
            all.push_back(waiting);
        for (auto& t : all) {
            ASSERT_TRUE(RunUntil([&] { return !engine::tween::IsTweening(t->GetTransform()); }, 3));
            if (t->NeedCollect) t->GetTransform().SetPosition(at);
        }
    }
};

TEST_F(StackedToysTest, RefusedToysDroppedOnOneSpotAreEachTappedHome) {
    log().ExpectNoErrors();
    Enter();
    auto dropped = DropUnwishedOnHer(2);
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_TRUE(Starting("PlayWith ").empty()) << "she wants neither";
    const engine::Vector3 a = dropped[0]->GetTransform().Position(), b = dropped[1]->GetTransform().Position();
    ASSERT_NEAR(a.x, b.x, 0.3f);
    ASSERT_NEAR(a.y, b.y, 0.3f);

    PlayFourToys(false);
    PaintTheAlbum();
    HeapTheToysAt(a);
    TidyTheToys();
    EXPECT_FALSE(DragItemBase::m_DraggedItem) << "no tap left a toy holding the drag";
    for (auto& t : dropped) {
        const engine::Vector3 p = t->GetTransform().Position(), home = t->GetTarget()->Position();
        EXPECT_NEAR(p.x, home.x, 0.05f) << t->Name() << " is home";
        EXPECT_NEAR(p.y, home.y, 0.05f) << t->Name() << " is home";
    }
}

}  // namespace

// The evening start: the window, the dying fire, the scattered photos, and
// the firewood that brings the fire back.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/quests/grandma/grandma_fixture.h"

namespace {

using State = GrandmotherMissionStart::State;

// Needs no helpers of its own. Tests that watch the window call Enter and follow the opening
// themselves, while the others skip it with ToWood.
class FireplaceTest : public grandmatest::GrandmaSceneTest {};

TEST_F(FireplaceTest, WoodTappedBeforeTheWindowClosesIsIgnoredAndBroughtLater) {
    log().ExpectNoErrors();
    Enter(Zell::Scenes::GrandmotherQuest);
    auto& window = Get<engine::anim::Animator>("/Window");
    ASSERT_TRUE(RunUntil([&] { return window.GetBool("Opened"); }, 2));
    Tap("/Woods/Wood1");
    // The literal is where Wood1 lies in the scene, so an ignored tap must not have moved it at
    // all.
    EXPECT_EQ(Find("/Woods/Wood1").GetTransform().Position(), engine::Vector3(-7.2f, -3.8f, 0)) << "ignored";
    EXPECT_EQ(Start().CurrentState(), State::Window);
    RunFor(0.8f);
    EXPECT_FALSE(Find("/Fireplace/Fire").ActiveSelf()) << "the fire died";
    // The literal is the first photo's place in the scene before the wind takes it.
    EXPECT_NE(Photos().m_Photos.front()->GetTransform().Position(), engine::Vector3(0.3f, -1.2f, 0))
        << "the photos scatter";
    ASSERT_TRUE(RunUntil([&] { return Start().CurrentState() == State::Wood; }, 10));
    EXPECT_FALSE(window.GetBool("Opened"));
    EXPECT_TRUE(WishCloud::instance->IsActive());
    Tap("/Woods/Wood1");
    // A tapped piece stays in m_Woods until it lands about two seconds later, so the size of the
    // list counts pieces not yet landed, not pieces left to tap.
    EXPECT_EQ(Start().m_Woods.size(), 3u) << "flying, not landed";
    RunFor(2.1f);
    EXPECT_EQ(Start().m_Woods.size(), 2u);
    EXPECT_FALSE(Find("/Woods/Wood1").ActiveSelf());
}

TEST_F(FireplaceTest, PiecesFlyTogetherAndTheStepEndsAtTheLastLanding) {
    ToWood();
    Tap("/Woods/Wood1");
    RunFor(0.5f);
    Tap("/Woods/Wood2");
    Tap("/Woods/Wood3");
    // Wood1 has a lead of half a second. By now it has flown 2.1 s and landed, while the other two
    // have flown 1.6 s. After 0.6 s more they are at 2.2 s and the step is over.
    RunFor(1.6f);
    EXPECT_EQ(StepIndex(), 0) << "two still fly";
    RunFor(0.6f);
    EXPECT_EQ(StepIndex(), 1);
    EXPECT_TRUE(Find("/Fireplace/Fire").ActiveSelf());
    RunFor(1.1f);
    // The fire is active as soon as the step ends but grows to full size over the next second.
    EXPECT_EQ(Find("/Fireplace/Fire").GetTransform().LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_TRUE(Playing("fire loop"));
    RunFor(4);
    EXPECT_TRUE(Playing("fire loop")) << "it crackles on into the search";
}

TEST_F(FireplaceTest, AHintPulsesEveryPieceLeftAndTheTappedOneStopsAtOnce) {
    ToWood();
    RunFor(5.1f);
    EXPECT_TRUE(Playing("ts_dz-78"));
    // The copy keeps the indices below fixed, whatever happens to m_Woods.
    std::vector<engine::Ref<GrandmotherWood>> woods = Start().m_Woods;
    for (auto& w : woods) EXPECT_TRUE(w->HelperTween.IsActive());
    woods[0]->Action();
    EXPECT_FALSE(woods[0]->HelperTween.IsActive()) << "the tapped piece stops at once";
    EXPECT_TRUE(woods[1]->HelperTween.IsActive()) << "the others finish their pulse";
}

}  // namespace

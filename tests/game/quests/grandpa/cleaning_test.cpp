// The cleaning: the mask erases from the start, the rag follows the finger
// after its entrance, the circle over the first blot left, one wiping sound
// at a time and the end at the last blot.
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"

namespace {

using Mask = DrawAndErase::ControllerMask;

// Ties blots to their erase masks by index: blot i in m_SpritesBlot is the one that cameraMasks[i]
// measures, and the two lists must keep the same order.
class CleaningTest : public grandpatest::GrandpaSceneTest {
protected:
    engine::SpriteRenderer& Blot(int i) { return *Cleaning().m_SpritesBlot[static_cast<size_t>(i)]; }
    DrawAndErase::CameraMask& MaskOf(int i) { return *Mask::instance->cameraMasks[static_cast<size_t>(i)]; }
    void Clean(int i) {
        // Wipes at most three times and stops once the mask counts as complete. A blot that needs
        // more fails the assert below.
        for (int pass = 0; pass < 3 && !MaskOf(i).onComplete(); ++pass) Wipe(Blot(i));
        ASSERT_TRUE(MaskOf(i).onComplete()) << "blot " << i;
    }
};

TEST_F(CleaningTest, WipingErasesDuringTheRagsEntranceAndTheRagFollowsOnlyAfterIt) {
    ToCleaning();
    EXPECT_TRUE(Blot(0).GetSceneObject().ActiveSelf());
    for (auto& locker : Search().m_Lockers) EXPECT_TRUE(locker->clickAllowed) << "the lockers open again";
    Wipe(Blot(0), 6, 4);
    // Any share above zero will do: the point is that erasing does not wait for the rag.
    EXPECT_GT(MaskOf(0).PaintedShare(), 0.0f) << "erased in the first second";
    EXPECT_FALSE(Cleaning().CanMove());
    EXPECT_GT(Find("/Rag").GetTransform().Position().x, 4.0f) << "the rag still slides in";
    ASSERT_TRUE(RunUntil([&] { return Cleaning().CanMove(); }, 3));
    test::Input::Press({300, 300});
    StepFrames(2);
    const engine::Vector3 rag = Find("/Rag").GetTransform().Position();
    // The finger is given in screen pixels and the rag moves in world units, so the point is
    // converted before comparing.
    const engine::Vector3 finger = engine::Camera::Main()->ScreenToWorldPoint({300, 300, 0});
    EXPECT_NEAR(rag.x, finger.x, 0.01f);
    EXPECT_NEAR(rag.y, finger.y, 0.01f);
    test::Input::Release();
    StepFrames(2);
}

TEST_F(CleaningTest, TheCircleBlinksOverTheFirstUnfinishedBlotAfterSixQuietSeconds) {
    ToCleaning();
    // The rag's entrance has to be over before the blot is cleaned and the quiet time measured.
    ASSERT_TRUE(RunUntil([&] { return Cleaning().CanMove(); }, 4));
    Clean(0);
    auto& circle = Find("/DottedCircle");
    // The quiet time starts at the last wipe: nothing at 5.5 s, the circle at 6.1 s.
    RunFor(5.5f);
    EXPECT_FALSE(circle.ActiveSelf());
    RunFor(0.6f);
    ASSERT_TRUE(circle.ActiveSelf());
    const engine::Vector3 at = circle.GetTransform().Position();
    // Blot 0 is already clean, so the first unfinished one is at index 1.
    const engine::Vector3 second = MaskOf(1).sprite()->GetTransform().Position();
    EXPECT_NEAR(at.x, second.x, 0.01f);
    EXPECT_NEAR(at.y, second.y, 0.01f);
    RunFor(2.1f);
    EXPECT_FALSE(circle.ActiveSelf()) << "faded in and out";
}

TEST_F(CleaningTest, OneWipingSoundAtATime) {
    ToCleaning();
    // Called directly, twice with no time between, so the first sound is surely still playing at
    // the second call.
    Cleaning().CleaningProcess();
    auto first = Cleaning().m_CleaningSound;
    ASSERT_TRUE(first && first->IsPlaying());
    Cleaning().CleaningProcess();
    // Compares the objects themselves: the same pointer means that no second sound was started.
    EXPECT_EQ(Cleaning().m_CleaningSound.get(), first.get());
    // Long enough for the first sound to end, after which a call may start another.
    RunFor(0.9f);
    Cleaning().CleaningProcess();
    EXPECT_NE(Cleaning().m_CleaningSound.get(), first.get()) << "the next one after the last ended";
}

TEST_F(CleaningTest, TheStepEndsAtTheLastCleanBlot) {
    log().ExpectNoErrors();
    ToCleaning();
    ASSERT_TRUE(RunUntil([&] { return Cleaning().CanMove(); }, 4));
    // Counted before the loop, so the limit stays the same whatever the step does with its list.
    const int blots = static_cast<int>(Cleaning().m_SpritesBlot.size());
    for (int i = 0; i < blots; ++i) {
        // Checked before each blot, so a step that ends with blots left is caught.
        EXPECT_EQ(StepIndex(), 2);
        Clean(i);
    }
    // No waiting in between: the step has moved on by the time the last wipe returns.
    EXPECT_EQ(StepIndex(), 3);
    EXPECT_FALSE(Find("/DottedCircle").ActiveSelf());
}

}  // namespace

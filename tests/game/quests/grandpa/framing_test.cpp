// The framing and the light: a frame before the confirmation, the canvas in
// GrandPa's hand, his sleep flag saved on arrival, and the end after the dim.
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/frame/characters.h"
#include "tests/game/quests/grandpa/grandpa_fixture.h"

namespace {

// The tests share one starting point, the frame panel fully in, and follow the confirm button by
// its anchored position, since it is shown and hidden by sliding.
class FramingTest : public grandpatest::GrandpaSceneTest {
protected:
    void PanelIn() {
        ToFraming();
        RunFor(3.1f);  // the canvas comes in, then the panel
    }
    engine::Vector2 ConfirmAt() { return Find("/Canvas/Confirm").GetRectTransform()->AnchoredPosition(); }
};

TEST_F(FramingTest, ConfirmBeforeAFramePickOnlyClicksAndTheRemindersGoOn) {
    PanelIn();
    const engine::Vector2 hidden = ConfirmAt();
    // Called directly, as the button is still off its shown place and a finger could not be relied
    // on to hit it.
    Framing().Confirm();
    EXPECT_TRUE(Playing("Button - Click"));
    RunFor(1.1f);
    // Exactly the old position: confirming without a frame must not bring the button in.
    EXPECT_EQ(ConfirmAt(), hidden);
    ASSERT_TRUE(RunUntil([] { return Playing("ts_dz-104"); }, 4)) << "the reminder";
    EXPECT_EQ(StepIndex(), 3);
}

TEST_F(FramingTest, ASecondFrameReplacesTheFirstAndTheButtonStays) {
    PanelIn();
    TapUi(Find("/Canvas/Frames/FrameWood"));
    RunFor(1.1f);
    const engine::Vector2 shown = ConfirmAt();
    EXPECT_EQ(shown, engine::Vector2(-130, 100));
    TapUi(Find("/Canvas/Frames/FrameGold"));
    RunFor(1.1f);
    // The second pick must not start the slide again or shift the button.
    EXPECT_EQ(ConfirmAt(), shown);
    auto frame = Framing().m_Frame->Sprite();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Name(), "frame_gold");
    // FrameStars is locked in this test's store, so the gold frame from the tap before has to
    // stay.
    TapUi(Find("/Canvas/Frames/FrameStars"));
    EXPECT_EQ(Framing().m_Frame->Sprite()->Name(), "frame_gold")
        << "a frame not won yet stays locked";
}

TEST_F(FramingTest, TheSleepFlagIsSavedWhenGrandPaArrivesAndTheLightStepEndsAfterTheDim) {
    log().ExpectNoErrors();
    PanelIn();
    TapUi(Find("/Canvas/Frames/FrameWood"));
    RunFor(1.1f);
    TapUi(Find("/Canvas/Confirm"));
    EXPECT_TRUE(Framing().IsSelectedFrame());
    RunFor(1.6f);
    auto hand = Characters::GrandPa::instance->GetLimb(Character::Limbs::RightHand);
    EXPECT_EQ(Framing().m_Canvas->Parent(), hand.Get()) << "the picture travels in his hand";
    // He is still on his way here, so a flag set at the confirmation would be caught.
    EXPECT_EQ(engine::Store().GetInt("GrandpaSleep", 0), 0) << "not before he is in bed";
    ASSERT_TRUE(RunUntil([] { return engine::Store().GetInt("GrandpaSleep", 0) == 1; }, 15));
    // The flag reaches the saved data a little after it is set, so two frames pass before it is
    // read back.
    StepFrames(2);
    EXPECT_EQ(store->Saved().at("GrandpaSleep"), engine::StoreValue::Int(1)) << "a kill now keeps it";
    // Measured from his arrival: after 1.4 s the step still holds, and within 0.3 s more it
    // changes.
    RunFor(1.4f);
    EXPECT_EQ(StepIndex(), 3);
    ASSERT_TRUE(RunUntil([] { return StepIndex() == 4; }, 0.3f));
    Tap("/Switch");
    RunFor(0.5f);
    // Half a second after the tap the dim is not over; the sleep scene loads only after it.
    EXPECT_EQ(StepIndex(), 4) << "the light is still dimming";
    ASSERT_TRUE(ReachScene("GranddadSleep", 8));
}

}  // namespace

// A draw-and-erase set pointed at new sprites after its masks exist: one
// pile after another under the same mask, and a set that shrinks.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "tests/game/mask/mask_fixture.h"

namespace {

using DrawAndErase::SpriteTarget;

class MaskRearmTest : public masktest::MaskTest {
protected:
    // A whole stroke: one frame with the pointer down and one after it is released.
    void Rub(engine::Vector2 at) {
        Hold(at);
        Lift();
    }
    // Reads the shared material because that is where the fade writes its progress; 0 is fully
    // faded.
    static float AlphaOf(const engine::Ref<engine::SceneObject>& o) {
        return o->GetComponent<engine::SpriteRenderer>()->SharedMaterial()->GetFloat("_Alpha");
    }
};

TEST_F(MaskRearmTest, EachNewSpriteOfAOneSpriteSetCompletesTheSetAgain) {
    controller->spriteTarget = SpriteTarget::Erase;
    // Low enough for a single Rub to complete a mask.
    controller->percentToRdy = 0.004f;
    auto first = AddSprite("First", {-2, 0, 0});
    int done = 0;
    controller->OnComplete += engine::Action<>([&] { ++done; });
    controller->EnableAction();
    Rub({-2, 0});
    ASSERT_EQ(done, 1);
    // Long enough for the fade to reach exactly 0.
    RunFor(1.1f);
    EXPECT_EQ(AlphaOf(first), 0) << "the rubbed sprite faded out";

    auto second = AddSprite("Second", {2, 0, 0});
    // AddSprite has just appended Second behind First, so this call is what leaves Second alone in
    // the list.
    controller->ReplaceSprites({second});
    controller->EnableAction();
    ASSERT_EQ(controller->cameraMasks.size(), 1u);
    auto& mask = *controller->cameraMasks[0];
    EXPECT_EQ(mask.sprite(), second);
    EXPECT_TRUE(mask.active());
    // A count of 2 would mean that arming again stacked a second subscription on the reused mask.
    EXPECT_EQ(mask.OnComplete.Count(), 1);
    // Rubs the old place while the new sprite is armed at x 2, which spans 1 to 3 and so is not
    // touched.
    Rub({-2, 0});
    EXPECT_EQ(done, 1) << "the finished sprite takes no more strokes";
    Rub({2, 0});
    EXPECT_EQ(done, 2);
    EXPECT_EQ(AlphaOf(first), 0) << "the first sprite stays as it was left";
}

TEST_F(MaskRearmTest, ASetThatShrinksCompletesWithoutTheMasksItDropped) {
    controller->percentToRdy = 0.004f;
    AddSprite("A", {-3, 0, 0});
    auto b = AddSprite("B", {3, 0, 0});
    int done = 0;
    controller->OnComplete += engine::Action<>([&] { ++done; });
    controller->EnableAction();
    ASSERT_EQ(controller->cameraMasks.size(), 2u);
    // Holds its own reference, so the mask can still be examined after the controller has removed
    // it from the list.
    auto dropped = controller->cameraMasks[1];
    // B moves from the second mask to the first, which is why the template mask survives and the
    // other one goes.
    controller->ReplaceSprites({b});
    controller->EnableAction();
    ASSERT_EQ(controller->cameraMasks.size(), 1u);
    EXPECT_EQ(controller->cameraMasks[0], controller->cameraMask) << "the template mask stays";
    EXPECT_FALSE(dropped->active());
    // Without this unsubscription the dropped mask could still report to the controller.
    EXPECT_EQ(dropped->OnComplete.Count(), 0);
    Rub({3, 0});
    EXPECT_EQ(done, 1) << "the dropped mask no longer holds the set open";

    // An empty set must not count as complete: arming it raises nothing, and neither does a rub
    // where B was.
    controller->ReplaceSprites({});
    controller->EnableAction();
    EXPECT_TRUE(controller->cameraMasks.empty());
    Rub({3, 0});
    EXPECT_EQ(done, 1);
}

}  // namespace

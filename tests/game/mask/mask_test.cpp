// Draw-and-erase masks on the software renderer: where holes land, when
// painting is announced, completion of a mask and of the set.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/mask/mask_fixture.h"

namespace {

using DrawAndErase::CameraMask;
using DrawAndErase::SpriteTarget;

class MaskSetTest : public masktest::MaskTest {};

TEST_F(MaskSetTest, PointerOutsideTheSpriteCutsNothing) {
    AddSprite("Page", {0, 0, 0});
    controller->EnableAction();
    auto& mask = *controller->cameraMasks[0];
    int erased = 0;
    mask.OnErase.AddListener(engine::Action<>([&] { ++erased; }));
    // The sprite ends at x 1 and y 0.5, so this point is past its right edge and the next one is
    // above its top. The pointer goes down outside and stays down, so neither the press nor the
    // drag may cut.
    Hold({1.5f, 0});
    MoveTo({0, 0.7f});
    StepFrames(3);
    Lift();
    EXPECT_EQ(erased, 0);
    EXPECT_TRUE(mask.m_Holes.empty());
    EXPECT_EQ(Painted(mask), 0);
}

TEST_F(MaskSetTest, StillPointerAnnouncesOnceAndAMoveOverFivePixelsAgain) {
    AddSprite("Page", {0, 0, 0});
    controller->EnableAction();
    auto& mask = *controller->cameraMasks[0];
    int erased = 0;
    mask.OnErase.AddListener(engine::Action<>([&] { ++erased; }));
    Hold({0, 0});
    // Five more frames with the pointer held still must not announce again.
    StepFrames(5);
    EXPECT_EQ(erased, 1);
    EXPECT_GT(Alpha(mask, 100, 50), 0) << "the hole is under the finger";
    // This pixel is 80 to the left of the stamp, so paint here would mean the hole was too large
    // or misplaced.
    EXPECT_EQ(Alpha(mask, 20, 50), 0);
    // Four is under the five pixel limit, so the count stays at 1.
    MoveTo({0.04f, 0});  // 4 mask pixels
    EXPECT_EQ(erased, 1);
    // 0.11 units is 11 mask pixels, so the second hole belongs at x 100 + 11 = 111, as checked
    // below.
    MoveTo({0.11f, 0});  // 11 from the first spot
    EXPECT_EQ(erased, 2);
    // An ASSERT, because the next line indexes the second hole.
    ASSERT_EQ(mask.m_Holes.size(), 2u);
    EXPECT_NEAR(mask.m_Holes[1].x, 111, 1.0f);
}

TEST_F(MaskSetTest, OnASpriteTurnedNinetyDegreesTheHoleLandsUnderTheFinger) {
    auto page = AddSprite("Page", {0, 0, 0});
    // A quarter turn puts the sprite's own x axis along world y. The hit must be taken back
    // through the sprite's rotation before it is scaled to mask pixels: 100 + 0.4 * 100 = 140
    // across, and 50 up.
    page->GetTransform().SetEulerAngles({0, 0, 90});
    controller->EnableAction();
    auto& mask = *controller->cameraMasks[0];
    // World (0, 0.4) is 0.4 along the turned sprite's own x axis: mask pixel (140, 50).
    Hold({0, 0.4f});
    Step();
    // The position may be unset, so this has to hold before it is dereferenced.
    ASSERT_TRUE(mask.newHolePosition);
    EXPECT_NEAR(mask.newHolePosition->x, 140, 0.5f);
    EXPECT_NEAR(mask.newHolePosition->y, 50, 0.5f);
    EXPECT_GT(Alpha(mask, 140, 50), 0);
    // Ignoring the turn would read 0.4 as height and give 50 + 40 = 90, which is pixel (100, 90).
    EXPECT_EQ(Alpha(mask, 100, 90), 0) << "not where an unturned sprite would be";
}

TEST_F(MaskSetTest, SetCompletesOnceWhenTheLastMaskDoesBeforeItsFadeEnds) {
    controller->spriteTarget = SpriteTarget::Erase;
    controller->percentToRdy = 0.004f;  // one brush stamp of 8 x 8 on 200 x 100
    auto a = AddSprite("Foam A", {-2, 0, 0});
    auto b = AddSprite("Foam B", {2, 0, 0});
    int done = 0;
    // Starts below the range of alpha, so the later check for more than 0.5 also fails if the
    // handler never ran.
    float alphaOfBAtDone = -1;
    controller->OnComplete += engine::Action<>([&] {
        ++done;
        // Sampled inside the handler, because by the time the test looks the fade has moved on.
        alphaOfBAtDone = b->GetComponent<engine::SpriteRenderer>()->SharedMaterial()->GetFloat("_Alpha");
    });
    controller->EnableAction();
    auto& maskA = *controller->cameraMasks[0];
    auto& maskB = *controller->cameraMasks[1];
    // Two sprites need two masks; sharing the template would let one stroke complete both.
    EXPECT_NE(&maskA, &maskB);

    Hold({-2, 0});
    Lift();
    // The mask is complete and no longer active, yet the set stays open because B has not been
    // rubbed.
    EXPECT_TRUE(maskA.onComplete());
    EXPECT_FALSE(maskA.active());
    EXPECT_EQ(done, 0);
    const int paintedA = Painted(maskA);
    // Foam A spans x -3 to -1, so this stroke does land on the sprite, at mask pixel 70. It leaves
    // no paint because the mask is finished, not because the pointer missed.
    Hold({-2.3f, 0});
    Lift();
    EXPECT_EQ(Painted(maskA), paintedA) << "a completed mask takes no more paint";

    Hold({2, 0});
    Lift();
    EXPECT_EQ(done, 1);
    EXPECT_GT(alphaOfBAtDone, 0.5f) << "raised before the fade ended";
    // Runs past the end of the fade, to show that the end does not raise the set's event a second
    // time.
    RunFor(1.2f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(b->GetComponent<engine::SpriteRenderer>()->SharedMaterial()->GetFloat("_Alpha"), 0);
}

TEST_F(MaskSetTest, DrawingModeFinishFillsTheWholeMask) {
    // The target stays at its default here, so finishing fills the mask instead of fading the
    // sprite.
    controller->percentToRdy = 0.004f;
    AddSprite("Album", {0, 0, 0});
    controller->EnableAction();
    auto& mask = *controller->cameraMasks[0];
    Hold({0, 0});
    Lift();
    ASSERT_TRUE(mask.onComplete());
    Step();
    // The corner is far from the stamp at (100, 50), so its alpha can come only from the fill. One
    // frame after completion it must have begun but not ended.
    EXPECT_GT(Alpha(mask, 0, 0), 0);
    EXPECT_LT(Alpha(mask, 0, 0), 255) << "still filling";
    RunFor(1.1f);
    EXPECT_EQ(Alpha(mask, 0, 0), 255);
    // Together with (0, 0) this checks opposite corners, so the fill has reached the full width
    // and height.
    EXPECT_EQ(Alpha(mask, 199, 99), 255);
}

TEST_F(MaskSetTest, EnablingAgainSubscribesOncePerMaskAndRestartsEmpty) {
    controller->percentToRdy = 0.004f;
    AddSprite("A", {-2, 0, 0});
    AddSprite("B", {2, 0, 0});
    int done = 0;
    controller->OnComplete += engine::Action<>([&] { ++done; });
    controller->EnableAction();
    // Completes A alone, so the set is still open when it is armed again and A's progress has to
    // be thrown away.
    Hold({-2, 0});
    Lift();
    controller->EnableAction();
    ASSERT_EQ(controller->cameraMasks.size(), 2u);
    for (auto& m : controller->cameraMasks) {
        // Two calls to EnableAction must still leave one subscription on each mask.
        EXPECT_EQ(m->OnComplete.Count(), 1);
        EXPECT_TRUE(m->active());
        EXPECT_FALSE(m->onComplete());
        EXPECT_TRUE(m->m_Holes.empty());
    }
    // The texture is cleared during a frame, so the old paint is checked after a step and not
    // straight after EnableAction.
    Step();
    EXPECT_EQ(Painted(*controller->cameraMasks[0]), 0) << "cleared before the next cut";

    // SetSprites refuses a change once masks exist and logs a warning. ReplaceSprites is the call
    // that can point an armed set at other sprites.
    controller->SetSprites({});
    EXPECT_EQ(controller->sprites.size(), 2u) << "the list is fixed once the masks exist";
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "fixed"));

    // A has to be rubbed again as well, since its first completion was discarded; the set then
    // completes once for the pair.
    Hold({-2, 0});
    Lift();
    Hold({2, 0});
    Lift();
    EXPECT_EQ(done, 1);
}

}  // namespace

namespace {

TEST_F(MaskSetTest, WithoutMaterialsOrTextureTheBuiltInShadersStandIn) {
    controller->spriteTarget = SpriteTarget::Erase;
    // Empties what SetUp provided, so the controller must supply its own material, brush and
    // texture.
    controller->spriteMaterial = {};
    controller->eraseMaterial = {};
    controller->renderTexture = {};
    auto page = AddSprite("Page", {0, 0, 0});
    controller->EnableAction();
    auto material = page->GetComponent<engine::SpriteRenderer>()->SharedMaterial();
    EXPECT_EQ(material->Shader(), "Sprites/Masked");
    EXPECT_EQ(material->GetFloat("_Mode"), 1) << "an erasing set hides what is rubbed";
    auto& mask = *controller->cameraMasks[0];
    // The fixture's texture is 200 wide, so 256 shows that the controller made its own.
    EXPECT_EQ(mask.renderTexture->Width(), 256);
    Hold({0, 0});
    Step();
    EXPECT_GT(Painted(mask), 0);
}

}  // namespace

// The seam in a room of its own: a ring of holes under a finger, each stitch
// showing one thread, the direction set by the second hole, and the close
// only after the lift that follows the closed seam, in real time.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "game/quests/laundry/sewing.h"
#include "tests/game/components/fixture.h"
#include "tests/support/input.h"

namespace {

class SewingTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
    }
    // n holes on a circle of radius 3 round the origin, in ring order, and the minigame shown.
    void MakeRing(int n) {
        auto game = engine::SceneObject::Create("Sewing");
        background = engine::SceneObject::Create("Backdrop");
        // Hidden first, so that a visible backdrop after MakeRing is the minigame's doing.
        background->SetActive(false);
        cloth = engine::SceneObject::Create("Cloth");
        auto patchPoint = engine::SceneObject::Create("PatchPoint");
        auto patch = engine::SceneObject::Create("Patch");
        sewing = game->AddComponent<SewMinigame>();
        sewing->m_background = background;
        sewing->m_patch = engine::Ref<engine::Transform>(&patch->GetTransform());
        sewing->m_SewClothes.push_back({engine::Ref<engine::Transform>(&cloth->GetTransform()),
                                        engine::Ref<engine::Transform>(&patchPoint->GetTransform())});
        for (int i = 0; i < n; ++i) {
            // Hole 0 sits at the top and the numbers run clockwise, as x uses the sine and y the
            // cosine: of eight holes, number 2 lies at (3, 0).
            const float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
            auto o = engine::SceneObject::Create("Hole" + std::to_string(i));
            o->GetTransform().SetPosition({3 * std::sin(a), 3 * std::cos(a), 0});
            // Eight holes on this circle are about 2.3 apart, so boxes of 0.8 do not overlap and a
            // tap meets one hole.
            o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({0.8f, 0.8f});
            auto hole = o->AddComponent<SewMinigameHole>();
            hole->raycastAll = true;
            auto thread = engine::SceneObject::Create("Thread" + std::to_string(i))->AddComponent<engine::SpriteRenderer>();
            // Threads start invisible; Threads() counts them by their alpha as the stitches show
            // them.
            thread->SetColor({1, 1, 1, 0});
            hole->m_thread = thread;
            sewing->m_sewMinigameHoles.push_back(hole);
        }
        sewing->Init(0);
        sewing->StartMinigame([this] { ++closed; });
        // Time for the cloth to reach its full scale of 1.5 before the first tap.
        RunFor(0.6f);
    }
    engine::Vector2 At(int hole) const {
        const int n = static_cast<int>(sewing->m_sewMinigameHoles.size());
        // In C++ the remainder of a negative number is negative, so n is added and the remainder
        // taken again: hole -1 of 8 gives 7. Tests can therefore count on past either end of the
        // ring.
        const engine::Vector3 p = sewing->m_sewMinigameHoles[(hole % n + n) % n]->GetTransform().Position();
        const engine::Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    void TapHole(int hole) {
        test::Input::Tap(At(hole));
        StepFrames(3);
    }
    int Threads() const {
        int shown = 0;
        // Only a thread that has all but finished fading in counts, so callers let time pass after
        // a stitch.
        for (auto& h : sewing->m_sewMinigameHoles) shown += h->m_thread->Color().a > 0.99f;
        return shown;
    }
    engine::Ref<SewMinigame> sewing;
    engine::Ref<engine::SceneObject> background, cloth;
    int closed = 0;
};

struct Seam {
    int holes;
    int start;
    // 1 follows the ring order and -1 runs against it.
    int direction;
};

class SewingSeamTest : public SewingTest, public ::testing::WithParamInterface<Seam> {};

TEST_P(SewingSeamTest, EachStitchShowsOneThreadAndTheLiftAfterTheCloseShrinksItAway) {
    const Seam seam = GetParam();
    MakeRing(seam.holes);
    EXPECT_TRUE(background->ActiveSelf());
    EXPECT_FLOAT_EQ(cloth->GetTransform().LocalScale().x, 1.5f);
    // One tap a hole: every lift in the middle of the seam changes nothing.
    for (int k = 0; k <= seam.holes; ++k) {
        // The first tap, k = 0, only sets the start. The seam closes back on that hole, so eight
        // holes take nine taps and give eight threads.
        TapHole(seam.start + seam.direction * k);
        RunFor(0.55f);
        EXPECT_EQ(Threads(), k) << "after stitch " << k;
        EXPECT_EQ(sewing->isComplete(), k == seam.holes) << "after stitch " << k;
    }
    EXPECT_EQ(sewing->StartIndex(), seam.start);
    // With the 0.55 s already run since the last tap this makes 1.9 s, just under 1.5 + 0.5 = 2 s;
    // the next 0.2 s goes past it.
    RunFor(1.35f);
    EXPECT_EQ(closed, 0) << "1.5 s after the lift, then 0.5 s of shrinking";
    EXPECT_TRUE(background->ActiveSelf());
    RunFor(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(background->ActiveSelf());
    EXPECT_FLOAT_EQ(cloth->GetTransform().LocalScale().x, 0);
}

// The rows cover both directions, a wrap past each end of the ring, and the smallest ring, where
// both other holes are neighbours of the start.
INSTANTIATE_TEST_SUITE_P(Seams, SewingSeamTest,
                         ::testing::Values(Seam{8, 0, 1}, Seam{8, 5, -1}, Seam{8, 7, 1}, Seam{3, 1, 1},
                                           Seam{3, 0, -1}));

TEST_F(SewingTest, AfterTheFirstHoleOnlyItsNeighboursReactAndTheOtherOneStopsPulsing) {
    MakeRing(8);
    TapHole(2);
    TapHole(4);
    EXPECT_FALSE(sewing->m_sewMinigameHoles[4]->isClicked) << "not a neighbour";
    RunFor(0.3f);
    EXPECT_GT(sewing->m_sewMinigameHoles[3]->GetTransform().LocalScale().x, 1.01f) << "the neighbours pulse";
    // Going from 2 to 1 sets the direction downwards, so hole 3 drops out and hole 0 is next.
    TapHole(1);
    EXPECT_FLOAT_EQ(sewing->m_sewMinigameHoles[3]->GetTransform().LocalScale().x, 1) << "back at rest";
    TapHole(3);
    EXPECT_FALSE(sewing->m_sewMinigameHoles[3]->isClicked) << "the seam runs the other way";
    TapHole(0);
    RunFor(0.55f);
    EXPECT_EQ(Threads(), 2);
    // A stitch shows the thread of the hole it arrives at, so the starting hole 2 stays without
    // one until the seam closes.
    EXPECT_GT(sewing->m_sewMinigameHoles[1]->m_thread->Color().a, 0.99f);
    EXPECT_GT(sewing->m_sewMinigameHoles[0]->m_thread->Color().a, 0.99f);
}

TEST_F(SewingTest, AHeldFingerClosesNothingAndTheLiftClosesInRealTimeEvenWhilePaused) {
    MakeRing(8);
    test::Input::Press(At(6));
    StepFrames(2);
    for (int k = 1; k <= 8; ++k) {
        // Eight moves from hole 6 lead through 7 and 0 back to 6, where the seam closes under the
        // same press.
        test::Input::MoveTo(At(6 + k));
        StepFrames(2);
    }
    // Longer than the 2 s a close takes after a lift, so a close that did not wait for the lift
    // would show here.
    RunFor(3);
    EXPECT_TRUE(sewing->isComplete());
    EXPECT_EQ(Threads(), 8);
    EXPECT_EQ(closed, 0) << "the finger is still down";
    engine::Time::SetTimeScale(0);
    test::Input::Release();
    StepFrames(1);
    RunFor(1.45f);
    // 1.45 s have passed in the pause. The remaining 0.05 s and the 0.5 s of shrinking end 0.55 s
    // from here, between the two checks.
    engine::Time::SetTimeScale(1);
    RunFor(0.5f);
    EXPECT_EQ(closed, 0);
    RunFor(0.1f);
    EXPECT_EQ(closed, 1) << "the 1.5 s ran on through the pause";
}

}  // namespace

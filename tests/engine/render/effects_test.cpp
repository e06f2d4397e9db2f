/*
 * Runs particle systems, lines, trails and sprite masks through simulated frames, then checks
 * their state or the pixels a camera shows. Scene objects are built in code, their components
 * configured, and time is moved on by Step, StepFrames or RunFor with a fixed delta, so expected
 * counts follow from rate, lifetime and elapsed time. The pixel tests share one scale: the
 * expected values fit 10 pixels per world unit with the world origin at pixel 50. Configuration
 * has to come before the step whose result is checked.
 */
#include <gtest/gtest.h>

#include "engine/time/time.h"
#include "engine/math/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "tests/engine/render/scene_pieces.h"
#include "tests/support/engine_test.h"

using namespace engine;
using rendertest::MakeCamera;
using rendertest::PixelAt;

namespace {

class EffectsTest : public test::EngineTest {};

// Builds a system that fires 5 particles at time 0, each living 0.5 s within a 1 s duration. The
// object is inactive while the settings are made, because activation starts playback and would
// otherwise run with the defaults.
Ref<ParticleSystem> OneShot() {
    auto o = SceneObject::Create("Burst");
    o->SetActive(false);
    auto ps = o->AddComponent<ParticleSystem>();
    ps->SetLoop(false);
    ps->SetDuration(1);
    ps->SetStartLifetime(0.5f);
    ps->SetRateOverTime(0);
    ps->SetBursts({ParticleBurst{0, 5, 1, 0}});
    o->SetActive(true);  // plays on awake
    return ps;
}

TEST_F(EffectsTest, NonLoopingSystemLifecycle) {
    auto ps = OneShot();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    // The clock reads 0.1 s here, 0.6 s after the next run and 1.1 s after the last one. That
    // passes the 0.5 s lifetime first and the 1 s duration second, so the two ends are seen
    // separately.
    Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 5);
    RunFor(0.5f, 0.1f);  // the burst has died, the duration has not passed
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
    RunFor(0.5f, 0.1f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsAlive());
    // Play on a finished system starts again from time 0, so the burst at time 0 fires a second
    // time.
    ps->Play();
    Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 5);
}

TEST_F(EffectsTest, StopLetsParticlesFinishAndPlayOnPlayingDoesNothing) {
    auto o = SceneObject::Create("Stream");
    auto ps = o->AddComponent<ParticleSystem>();
    ps->SetRateOverTime(10);
    ps->SetStartLifetime(1);
    // 10 particles per second over 0.5 s gives 5, and none has reached its 1 s lifetime yet.
    RunFor(0.5f, 0.1f);
    const int count = ps->ParticleCount();
    EXPECT_EQ(count, 5);
    ps->Play();  // no restart
    Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 6);
    // Stop ends emission only. The system stays alive until its last particle, born about 0.6 s
    // in, has lived its second; the clock reads 0.7 s after the next step and 1.7 s after the run.
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 6);
    RunFor(1.0f, 0.1f);
    EXPECT_FALSE(ps->IsAlive());
    // Pause freezes; Clear drops.
    ps->Play();
    // One step at 10 per second emits a particle, which the reads of Particles()[0] below depend
    // on.
    Step(0.1f);
    ps->Pause();
    EXPECT_FALSE(ps->IsPlaying());
    const auto before = ps->Particles()[0].age;
    Step(0.1f);
    EXPECT_EQ(ps->Particles()[0].age, before);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(EffectsTest, InactiveSystemDoesNotAdvanceAndTimeScaleApplies) {
    auto o = SceneObject::Create("Stream");
    auto ps = o->AddComponent<ParticleSystem>();
    ps->SetRateOverTime(10);
    o->SetActive(false);
    RunFor(0.5f, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    o->SetActive(true);
    Time::SetTimeScale(0);
    RunFor(0.5f, 0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->SetUseUnscaledTime(true);
    RunFor(0.5f, 0.1f);
    // Exactly 5 means that only the last 0.5 s counted: neither the inactive time nor the time at
    // scale 0 is caught up later.
    EXPECT_EQ(ps->ParticleCount(), 5);
}

TEST_F(EffectsTest, SeededRunsRepeat) {
    auto run = [] {
        // Seeding inside the lambda puts both runs at the same point of the shared random
        // sequence.
        Random::Seed(42);
        auto o = SceneObject::Create("Spray");
        auto ps = o->AddComponent<ParticleSystem>();
        ps->SetShape(ParticleShape::Circle);
        ps->SetStartSpeed(ParticleValue(1, 3));
        ps->Emit(20);
        std::vector<Vector3> v;
        for (const Particle& p : ps->Particles()) v.push_back(p.velocity);
        // The velocities are copied out first, since the particles belong to the system destroyed
        // here.
        DestroyImmediate(*o);
        return v;
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    // Without this check, a system giving every particle the same velocity would pass too.
    EXPECT_NE(a[0], a[1]);
}

TEST_F(EffectsTest, LineWidthAndColourInterpolateAlongTheLength) {
    auto o = SceneObject::Create("Line");
    auto line = o->AddComponent<LineRenderer>();
    line->SetStartWidth(1);
    line->SetEndWidth(3);
    line->SetStartColor(Color::Red());
    line->SetEndColor(Color::Blue());
    // Width is start + t * (end - start), so 0.25 gives 1 + 0.25 * 2 = 1.5. Values of t outside
    // 0..1 are clamped, hence 3 at t = 2 and 1 at t = -1.
    const struct { float t, width; } table[] = {{0, 1}, {0.25f, 1.5f}, {0.5f, 2}, {1, 3}, {2, 3}, {-1, 1}};
    for (auto c : table) EXPECT_FLOAT_EQ(line->WidthAt(c.t), c.width) << c.t;
    EXPECT_EQ(line->ColorAt(0.5f), Color(0.5f, 0, 0.5f, 1));
    // A new line has no positions, so even index 0 is out of range until the count is set.
    EXPECT_THROW(line->SetPosition(0, {}), ArgumentOutOfRangeException);
    line->SetPositionCount(2);
    line->SetPosition(1, {4, 0, 0});
    EXPECT_EQ(line->GetPosition(1), Vector3(4, 0, 0));
}

TEST_F(EffectsTest, LineDrawsItsWidthInLocalOrWorldSpace) {
    auto cam = MakeCamera();
    auto o = SceneObject::Create("Line");
    o->GetTransform().SetPosition({0, 2, 0});
    auto line = o->AddComponent<LineRenderer>();
    const Vector3 pts[] = {{-4, 0, 0}, {4, 0, 0}};
    line->SetPositions(pts);
    line->SetStartWidth(1);
    line->SetEndWidth(1);
    // In world space the object's height of 2 is ignored: the line is centred on pixel row 50 and
    // its width of 1 covers about 45 to 55. In local space it moves up 2 units to rows 65 to 75,
    // which swaps the results at 52 and 72.
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 52), Color32(255, 255, 255, 255));
    EXPECT_EQ(PixelAt(*cam, 50, 58), Color32(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 50, 72), Color32(0, 0, 0, 255));
    line->SetUseWorldSpace(false);
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 52), Color32(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 50, 72), Color32(255, 255, 255, 255));
}

TEST_F(EffectsTest, TrailKeepsRecentPositions) {
    auto o = SceneObject::Create("Trail");
    auto trail = o->AddComponent<TrailRenderer>();
    trail->SetTime(0.25f);
    for (int i = 0; i < 5; ++i) {
        o->GetTransform().SetPosition({float(i), 0, 0});
        Step(0.1f);
    }
    // After the last step the points at x = 4, 3 and 2 are about 0, 0.1 and 0.2 s old and stay.
    // The one at x = 1 is 0.3 s old, past the 0.25 s limit. Points run from oldest to newest.
    ASSERT_EQ(trail->PositionCount(), 3);
    EXPECT_EQ(trail->Points().front().position, Vector3(2, 0, 0));
    EXPECT_EQ(trail->Points().back().position, Vector3(4, 0, 0));
    trail->SetEmitting(false);
    // With no new points added, 0.3 s is enough for even the newest to expire.
    StepFrames(3, 0.1f);
    EXPECT_EQ(trail->PositionCount(), 0);
    trail->SetEmitting(true);
    Step(0.1f);
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(EffectsTest, SpriteMaskInsideAndOutside) {
    auto cam = MakeCamera();
    auto mo = SceneObject::Create("Mask");
    mo->GetTransform().SetPosition({-2.5f, 0, 0});
    auto mask = mo->AddComponent<SpriteMask>();
    mask->SetSprite(rendertest::SolidSprite(Color::White(), 5));  // covers x < 0
    // The sprite is 4 units wide and spans pixels 30 to 70, so 40 and 60 fall on either side of
    // the mask's edge at 50.
    auto s = rendertest::MakeSprite("S", Color::Red(), {}, 4);
    s->SetMaskMode(SpriteMaskMode::Inside);
    Step();
    EXPECT_EQ(PixelAt(*cam, 40, 50), Color32(255, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 60, 50), Color32(0, 0, 0, 255));
    s->SetMaskMode(SpriteMaskMode::Outside);
    Step();
    EXPECT_EQ(PixelAt(*cam, 40, 50), Color32(0, 0, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 60, 50), Color32(255, 0, 0, 255));
    // A disabled mask covers nothing, so a sprite drawn only inside masks vanishes instead of
    // appearing whole.
    mask->SetEnabled(false);
    s->SetMaskMode(SpriteMaskMode::Inside);
    Step();
    EXPECT_EQ(PixelAt(*cam, 40, 50), Color32(0, 0, 0, 255));
}

TEST_F(EffectsTest, ParticlesAreDrawnAtTheirPlaces) {
    auto cam = MakeCamera();
    auto o = SceneObject::Create("P");
    auto ps = o->AddComponent<ParticleSystem>();
    // No rate, speed or shape leaves the single emitted particle exactly at the object's origin.
    ps->SetRateOverTime(0);
    ps->SetStartSpeed(0);
    ps->SetShapeEnabled(false);
    ps->SetStartColor(Color::Green());
    o->AddComponent<ParticleRenderer>();
    ps->Emit(1);
    // Scaling after Emit shows that existing particles follow the object's scale. The particle's
    // edge moves from about pixel 55 to 60, between the two columns read below.
    o->GetTransform().SetLocalScale({2, 2, 1});
    Step();
    EXPECT_EQ(PixelAt(*cam, 50, 50), Color32(0, 255, 0, 255));
    EXPECT_EQ(PixelAt(*cam, 59, 50), Color32(0, 255, 0, 255));  // scaled with the object
    EXPECT_EQ(PixelAt(*cam, 62, 50), Color32(0, 0, 0, 255));
}

}  // namespace

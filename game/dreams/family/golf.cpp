/*
 * Runs a round in which balls cross the scene through its centre and a tap knocks one aside. Golf
 * starts the round and the launches; each launch takes a ball that is not flying from m_Balls,
 * puts it on the spawn circle and aims it at the opposite side. The ball then moves itself in
 * Update and becomes free for reuse on arrival, so the size of m_Balls caps how many fly at once.
 * Timer, progress bar and combo rules come from ComboGame.
 */
#include "game/dreams/family/golf.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/mathematics.h"

ENGINE_COMPONENT(Dreams::Dad::Ball, "Dreams::Dad::Ball");
ENGINE_COMPONENT(Dreams::Dad::Slash, "Dreams::Dad::Slash");
ENGINE_COMPONENT(Dreams::Dad::Golf, "Dreams::Dad::Golf");
ENGINE_METHOD(Dreams::Dad::Slash, Play);

namespace tw = engine::tween;
using engine::math::Deg2Rad;

namespace Dreams::Dad {

// ---- the ball ----

void Ball::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_TrailRenderer", m_TrailRenderer);
    v("m_Speed", m_Speed);
    v("m_Accuracy", m_Accuracy);
}

// Expects the ball to stand at its start already: the trail is cleared here so that the jump from
// the old place leaves no streak. Passing the speed anew also undoes the doubling from an earlier
// hit.
void Ball::SetParams(float speed, float x, float y) {
    m_Speed = speed;
    m_TargetMov = {x, y, 0};
    m_IsMove = true;
    clicked = false;
    if (m_TrailRenderer) m_TrailRenderer->Clear();
}

// A launched ball flies through the origin, so the angle toward its target is also the target's
// own angle on the circle; turning it and keeping the radius gives the new target. A ball bound
// for (-10, 0) heads at 180 degrees and leaves for (0, 10) or (0, -10).
void Ball::CalculateTargetAfterHit() {
    m_Speed *= 2;
    const engine::Vector3 at = GetTransform().Position();
    const float turn = engine::Random::Value() < 0.5f ? -90.f : 90.f;
    const float angle = (Mathematics::LookAt2D(at, m_TargetMov) + turn) * Deg2Rad;
    const float radius = engine::Vector2(m_TargetMov.x, m_TargetMov.y).Magnitude();
    m_TargetMov = {std::cos(angle) * radius, std::sin(angle) * radius, 0};
}

void Ball::Action() {
    Zell::AudioController::PlaySound("golf hit", Zell::StreamGroup::FX, 1, false);
}

void Ball::Update() {
    ActionItemBase::Update();
    if (!m_IsMove) return;
    engine::Transform& t = GetTransform();
    // MoveTowards does not overshoot, so a fast ball in a long frame still ends within m_Accuracy
    // and is released for the next launch.
    engine::Vector3 p = engine::Vector3::MoveTowards(t.Position(), m_TargetMov, m_Speed * engine::Time::Delta());
    p.z = 0;
    t.SetPosition(p);
    if (engine::Vector3::Distance(p, m_TargetMov) <= m_Accuracy) m_IsMove = false;
}

// ---- the hit flash ----

void Slash::Fields(engine::FieldVisitor& v) {
    v("m_Image", m_Image);
}

// Calls during the 0.25 s flash do nothing, so it is not restarted midway.
void Slash::Play() {
    if (m_IsPlaying || !m_Image) return;
    m_Image->GetSceneObject().SetActive(true);
    m_IsPlaying = true;
    engine::Ref<Slash> self(this);
    m_Sequence = tw::NewSequence();
    m_Sequence.Append(tw::Scale(m_Image->GetTransform(), 1.2f, 0.25f)).AppendCallback([self] {
        if (!self) return;
        if (self->m_Image) self->m_Image->GetSceneObject().SetActive(false);
        self->m_IsPlaying = false;
    });
}

// ---- the game ----

void Golf::Fields(engine::FieldVisitor& v) {
    ComboGame::Fields(v);
    v("m_Speed", m_Speed);
    v("m_Balls", m_Balls);
    v("m_SpawnRadius", m_SpawnRadius);
    v("m_Rate", m_Rate);
    v("m_HitParticles", m_HitParticles);
    v("m_Trails", m_Trails);
}

void Golf::Mission() {
    StartRound({"ts_dz-119", "ts_dz-120"}, kRoundSeconds);
    // Launches do not wait for the intro voices, while the 40 s start only after them, so hits
    // made during the intro count too.
    StartLaunches(m_Rate);
    if (auto dad = Characters::Dad::Instance; dad && dad->AnimationEventHandler) {
        engine::Ref<Golf> self(this);
        auto& events = *dad->AnimationEventHandler;
        // Dad's handler keeps these callbacks, so they check self before use. The key test keeps a
        // repeated Mission from adding them twice.
        if (!events.HasEventWithKey("Trail_start"))
            events.AddEvent("Trail_start", [self] {
                if (!self) return;
                self->ShowTrails(true);
                Zell::AudioController::PlaySound("golf swipe", Zell::StreamGroup::VOICE, 1, false);
            });
        if (!events.HasEventWithKey("Trail_stop"))
            events.AddEvent("Trail_stop", [self] {
                if (self) self->ShowTrails(false);
            });
    }
}

void Golf::ShowTrails(bool on) {
    for (const auto& trail : m_Trails)
        if (trail) trail->GetSceneObject().SetActive(on);
}

// The angles are radians: 3.5342917 is 202.5 degrees, and the second range runs from 337.5 to 360.
// Each range is drawn half of the time, so the narrow strip below the right horizon gets as many
// balls as the wide arc.
void Golf::SpawnBall() {
    auto ball = FirstFree(m_Balls, [](const Ball& b) { return b.IsMove(); });
    if (!ball) return;
    // From the right, above or the left; at most 22.5 degrees below the horizon.
    const float a = engine::Random::Value() < 0.5f ? engine::Random::Range(0.f, 3.5342917f)
                                                    : engine::Random::Range(5.8904862f, 6.2831855f);
    const engine::Vector3 from{std::cos(a) * m_SpawnRadius, std::sin(a) * m_SpawnRadius, 0};
    ball->GetTransform().SetPosition(from);
    // With the default radius 10 and speed 1 an untouched ball needs about 20 s to cross, and it
    // cannot be launched again until then.
    ball->SetParams(m_Speed, -from.x, -from.y);
}

void Golf::OnItemClick(const engine::Ref<ActionItemBase>& item) {
    if (!item || !m_InGame) return;
    // Every tappable item of the scene is a ball; any other is ignored.
    auto ball = item.As<Ball>();
    if (!ball) return;
    ball->CalculateTargetAfterHit();
    const engine::Vector3 at = ball->GetTransform().Position();
    // All bursts busy: none plays.
    if (auto burst = FirstFree(m_HitParticles, [](const engine::ParticleSystem& p) { return p.IsPlaying(); })) {
        burst->GetTransform().SetPosition(at);
        burst->Play();
    }
    // Counts the hit toward the combo payout and feeds the bar; the plain point is added
    // separately below. A hit inside a combo thus earns one point now and a multiplied share
    // later.
    ScoreHit();
    if (auto dad = Characters::Dad::Instance) dad->Punch();
    ++m_Score;
    m_OnScoreUpdate.Invoke(m_Score);
    if (m_AchievementsController) m_AchievementsController->PlusOne(at);
}

void Golf::LevelUpVoice(int level) {
    // Beside the intro voice, whose end starts the timer.
    const char* line = level == 1   ? "ts_dz-121"
                       : level == 2 ? "ts_dz-122"
                                    : (engine::Random::Value() < 0.5f ? "ts_dz-123" : "ts_dz-124");
    Zell::AudioController::PlayVoice(line, 1, false);
}

}  // namespace Dreams::Dad

/*
 * Moves rockets in two ways: a cut scene nests the launch sequence of each rocket in one timeline,
 * and the game sends pooled rockets across a circle from a repeating coroutine. A rocket keeps its
 * flight in m_FlyTween and its climb, spin or burst in m_RocketTween, so a new effect can replace
 * the old one without halting the crossing. Active() is true from FlyTo until arrival or until the
 * burst picture is fully grown, and that is how a pooled rocket becomes available again. The wick
 * sound is shared by name between rockets, so stopping it silences it for all of them.
 */
#include "game/dreams/tap/fireworks.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/color_target.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/dreams/sorter/sorter.h"
#include "game/frame/mathematics.h"

ENGINE_COMPONENT(Dreams::Tap::Rocket, "Dreams::Tap::Rocket");
ENGINE_COMPONENT(Dreams::Tap::FireworksCutScene, "Dreams::Tap::FireworksCutScene");
ENGINE_COMPONENT(Dreams::Tap::TapFireworks, "Dreams::Tap::TapFireworks");
ENGINE_METHOD(Dreams::Tap::Rocket, Activate);

namespace Dreams::Tap {

namespace tw = engine::tween;

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180;
constexpr float kClimb = 15;
constexpr float kCrossing = 5;

engine::Vector3 Unwrapped(engine::Vector3 euler) {
    return {Mathematics::UnwrapAngle(euler.x), Mathematics::UnwrapAngle(euler.y), Mathematics::UnwrapAngle(euler.z)};
}

void StopWick() {
    if (Zell::AudioController::IsSoundPlaying(Rocket::kWickSound))
        Zell::AudioController::StopSound(Rocket::kWickSound);
}

// Returns null for an empty list, so a caller that keeps the handle has to check it.
Zell::Audio::PlayingSoundPtr PlayOneOf(const std::vector<std::string>& clips) {
    if (clips.empty()) return nullptr;
    return Zell::AudioController::PlaySound(Zell::Utils::GetRandomElement(clips), Zell::StreamGroup::FX, 1, false);
}
}  // namespace

// ---- rocket ----

void Rocket::Fields(engine::FieldVisitor& v) {
    TapItem::Fields(v);
    v("m_WickBone", m_WickBone);
    v("m_Sparks", m_Sparks);
    v("m_Rocket", m_Rocket);
    v("m_FireworkSpriteRenderer", m_FireworkSpriteRenderer);
    v("m_FireworkSprites", m_FireworkSprites);
    v("m_FlyingSparks", m_FlyingSparks);
}

void Rocket::OnEnable() {
    TapItem::OnEnable();
    // The object is switched off and on as the rocket is reused, and only the first enabling may
    // record the placement. Later ones would store wherever the last flight left it.
    if (m_Recorded) return;
    m_Recorded = true;
    const auto& t = GetTransform();
    m_TransformContainer = TransformContainer(t.Position(), Unwrapped(t.EulerAngles()), t.LocalScale());
}

void Rocket::Activate() {
    m_RocketTween.Kill();
    if (m_Rocket) m_Rocket->SetActive(true);
    if (m_FireworkSpriteRenderer) m_FireworkSpriteRenderer->GetSceneObject().SetActive(false);
    if (m_WickBone) m_WickBone->SetLocalScale({1, 1, 1});
    auto& t = GetTransform();
    t.SetPosition(m_TransformContainer.Position);
    t.SetEulerAngles(m_TransformContainer.Rotation);
    t.SetLocalScale(m_TransformContainer.Scale);
}

// Builds a sequence of 2.6 s, 1 s of wick and 1.6 s of climb, and hands it to the caller, who may
// play it or nest it. The position and angle are read here, not when the wick ends, so the rocket
// must already be in place.
tw::Sequence Rocket::Launch(bool cutScene) {
    auto& t = GetTransform();
    // The nose points up at zero rotation, hence the 90 degrees: z = 0 gives a target 15 units
    // straight up, z = 90 gives one 15 units to the left.
    const float a = Mathematics::UnwrapAngle(std::fmod(t.EulerAngles().z, 360.f) + 90) * kDegToRad;
    const engine::Vector3 p = t.Position();
    const engine::Vector3 target{p.x + kClimb * std::cos(a), p.y + kClimb * std::sin(a), 0};
    engine::Ref<Rocket> self(this);
    tw::Sequence launch = tw::NewSequence();
    launch.AppendCallback([self] {
        if (!self) return;
        if (self->m_Sparks) self->m_Sparks->Play();
        if (!Zell::AudioController::IsSoundPlaying(kWickSound))
            Zell::AudioController::PlaySound(kWickSound, Zell::StreamGroup::FX, 1, true);
    });
    if (m_WickBone)
        launch.Append(tw::Scale(*m_WickBone, 0.f, 1).SetEase(tw::Ease::Linear));
    else
        launch.AppendInterval(1);
    launch.AppendCallback([self, target, cutScene] {
        if (!self) return;
        if (self->m_Sparks) self->m_Sparks->Stop();
        if (!cutScene) self->SetClick(true);
        PlayOneOf(self->m_FireworkSounds);
        // The climb is a tween of its own, outside the sequence, so that OnTap can stop it. The
        // interval below must match its 1.6 s, or the rocket would hide early or linger.
        self->m_RocketTween = tw::Move(self->GetTransform(), target, 1.6f).SetEase(tw::Ease::InSine);
        if (self->m_FlyingSparks) self->m_FlyingSparks->Play();
    });
    launch.AppendInterval(1.6f);
    launch.AppendCallback([self] {
        if (!self) return;
        if (self->m_FlyingSparks) self->m_FlyingSparks->Stop();
        self->GetSceneObject().SetActive(false);
    });
    // A launch that is killed while the wick burns would otherwise leave the looped sound running.
    launch.OnKill([] { StopWick(); });
    return launch;
}

void Rocket::FlyTo(engine::Vector3 target, float duration) {
    GetSceneObject().SetActive(true);
    if (m_FlyingSparks) m_FlyingSparks->Play();
    SetClick(true);
    // A rocket sent again needs its full taps and stops an earlier spin.
    ClearTapCounter();
    m_RocketTween.Kill();
    if (m_Rocket) m_Rocket->SetActive(true);
    if (m_WickBone) m_WickBone->GetSceneObject().SetActive(false);
    m_Active = true;
    m_FlySound = PlayOneOf(m_FireworkSounds);
    auto& t = GetTransform();
    // Takes off the same 90 degrees that Launch adds: a heading of 0, to the right, needs a
    // rotation of -90. The rocket must stand at its starting point before this call.
    t.SetEulerAngles({0, 0, Mathematics::LookAt2D(t.Position(), target) - 90});
    engine::Ref<Rocket> self(this);
    m_FlyTween.Kill();
    // Arrival frees the rocket. When the last tap kills this tween first, Explosion frees it
    // instead.
    m_FlyTween = tw::Move(t, target, duration).SetEase(tw::Ease::Linear).OnComplete([self] {
        if (self) self->m_Active = false;
    });
}

void Rocket::OnTap(int tapsLeft) {
    // Drawn once and kept, so later taps and later flights of this rocket spin the same way.
    if (!m_Direction) m_Direction = engine::Random::Value() > 0.5f ? 1 : -1;
    // A spin loops without end, so it has to go before a faster one starts. With three taps
    // needed, the first starts a turn per second, the second a turn per half second, and the third
    // bursts the rocket.
    m_RocketTween.Kill();
    if (tapsLeft == 2) {
        m_RocketTween = SetRotation(1, *m_Direction);
    } else if (tapsLeft == 1) {
        m_RocketTween = SetRotation(0.5f, *m_Direction);
    } else if (tapsLeft <= 0) {
        m_FlyTween.Kill();
        if (m_FlyingSparks) m_FlyingSparks->Stop();
        Explosion();
    }
}

// The turn is relative and each loop adds to the last, so the rocket keeps going round instead of
// snapping back. The current angle is added to the full turn: an unwrapped z of 90 with direction
// -1 gives -450 degrees per `duration`.
tw::Tween Rocket::SetRotation(float duration, int direction) {
    const engine::Vector3 e = Unwrapped(GetTransform().EulerAngles());
    const float d = static_cast<float>(direction);
    return tw::Rotate(GetTransform(), {d * e.x, d * e.y, d * (e.z + 360)}, duration, tw::RotateMode::Exact)
        .SetRelative()
        .SetEase(tw::Ease::Linear)
        .SetLoops(-1, tw::LoopType::Incremental);
}

void Rocket::Explosion() {
    // A hidden body means the burst has already happened, so a repeated call plays no second sound
    // and restarts nothing.
    if (!m_Rocket || !m_Rocket->ActiveSelf()) return;
    m_Rocket->SetActive(false);
    if (m_FlySound) m_FlySound->Stop();
    Dreams::Sorter::PlayFx("explosion");
    Dreams::Sorter::PlayFx("scores");
    if (!m_FireworkSpriteRenderer) {
        m_Active = false;
        return;
    }
    auto& burst = *m_FireworkSpriteRenderer;
    burst.GetSceneObject().SetActive(true);
    if (!m_FireworkSprites.empty()) burst.SetSprite(Zell::Utils::GetRandomElement(m_FireworkSprites));
    // The previous burst faded to zero alpha and ended at full scale; both are reset or the
    // picture would stay invisible or skip its growth.
    burst.SetColor(engine::Color::White());
    burst.GetTransform().SetLocalScale({0, 0, 0});
    engine::Ref<Rocket> self(this);
    tw::Sequence show = tw::NewSequence();
    show.Append(tw::Scale(burst.GetTransform(), 1.f, 0.5f).SetEase(tw::Ease::OutQuint));
    // The rocket turns free after 0.5 s, when the picture is full size; the fade takes another 0.5
    // s.
    show.AppendCallback([self] {
        if (self) self->m_Active = false;
    });
    show.Append(tw::detail::AlphaOf(burst, 0, 0.5f));
    m_RocketTween = show;
}

// ---- cut scene ----

void FireworksCutScene::Fields(engine::FieldVisitor& v) {
    v("m_Rockets", m_Rockets);
    v("m_Camera", m_Camera);
}

void FireworksCutScene::Mission() {
    m_PlayingSound = Dreams::Sorter::PlayVoices({"ts_dz-189", "ts_dz-190"}, {1.0f, 0.5f});
    m_CutSceneSequence.Kill();
    m_CutSceneSequence = tw::NewSequence();
    m_CutSceneSequence.AppendInterval(1);
    const size_t n = m_Rockets.size();
    for (size_t i = 0; i < n; ++i)
        if (m_Rockets[i]) m_CutSceneSequence.Insert(1 + 0.5f * static_cast<float>(i), m_Rockets[i]->Launch(true));
    // This is when the last wick burns out. With three rockets the launches start at 1, 1.5 and 2
    // s, and the last one burns until 3 s, which is 1 + 0.5 * 4.
    m_CutSceneSequence.InsertCallback(1 + 0.5f * static_cast<float>(n + 1), [] { StopWick(); });
    if (m_Camera)
        m_CutSceneSequence.Append(tw::Move(m_Camera->GetTransform(), {0, 10.8f, -10}, 2));
    engine::Ref<FireworksCutScene> self(this);
    m_CutSceneSequence.AppendCallback([self] {
        if (self) self->End();
    });
}

// ---- game ----

void TapFireworks::TapFireworksSettings::Fields(engine::FieldVisitor& v) {
    v("Interval", Interval);
    v("SpawnPoint", SpawnPoint);
    v("Radius", Radius);
    v("SpawnCounter", SpawnCounter);
    v("TimerRange", TimerRange);
}

void TapFireworks::Fields(engine::FieldVisitor& v) {
    TapGame::Fields(v);
    v("m_RocketPool", m_RocketPool);
    v("m_FireworksSettings", m_FireworksSettings);
}

void TapFireworks::Mission() {
    StartRoundTimerOnce();
    // A second call must not leave two routines spawning side by side.
    if (!m_GameCoroutine.IsNone()) StopCoroutine(m_GameCoroutine);
    m_GameCoroutine = StartCoroutine(RocketRoutine());
}

engine::Routine TapFireworks::RocketRoutine() {
    // Has no exit of its own and runs until the coroutine is stopped. The first rocket leaves at
    // once, before any wait.
    while (true) {
        SpawnRocket();
        co_yield engine::WaitForSeconds{m_FireworksSettings.Interval};
    }
}

void TapFireworks::SpawnRocket() {
    Rocket* rocket = FirstFree(m_RocketPool);
    // A skipped spawn leaves the counter alone, so the bonus falls on every TimerRange-th rocket
    // that really flies. At the default 0.5 s interval and a 5 s crossing, about ten rockets are
    // in the air when none is tapped.
    if (!rocket) return;
    auto& s = m_FireworksSettings;
    ++s.SpawnCounter;
    rocket->SetDropTimer(Dreams::Sorter::IsMultipleOf(s.SpawnCounter, s.TimerRange));
    // The angle lies in the lower part of the circle, and the target is the opposite point. With
    // radius 15 and 270 degrees, the rocket starts 15 below the centre and ends 15 above it, 30
    // units in 5 s.
    const float b = static_cast<float>(engine::Random::Range(200, 340)) * kDegToRad;
    const engine::Vector3 c = s.SpawnPoint ? s.SpawnPoint->Position() : engine::Vector3{};
    const engine::Vector3 offset{s.Radius * std::cos(b), s.Radius * std::sin(b), 0};
    rocket->GetTransform().SetPosition({c.x + offset.x, c.y + offset.y, 0});
    rocket->FlyTo({c.x - offset.x, c.y - offset.y, 0}, kCrossing);
}

void TapFireworks::MissionComplete() {
    TapGame::MissionComplete();
    if (!m_GameCoroutine.IsNone()) StopCoroutine(m_GameCoroutine);
    m_GameCoroutine = {};
}

}  // namespace Dreams::Tap

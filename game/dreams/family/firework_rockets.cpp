/*
 * Flies firework rockets and keeps a background show of them going. A rocket climbs either through
 * Launch, which burns the wick first, or through FlyTo, which starts at once; neither bursts it,
 * so the caller follows up with Explosion. That clears the body sprite, and SelectRocket must set
 * one before the next flight. The generator runs this as a circle over a pool: it takes the front
 * rocket, flies and bursts it, returns it to the back and gives it a new body.
 */
#include "game/dreams/family/firework_rockets.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/color_target.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/playing_sound.h"
#include "framework/core/utils.h"
#include "game/frame/mathematics.h"
#include "game/widgets/room_props.h"

ENGINE_COMPONENT(RocketFirework, "RocketFirework");
ENGINE_COMPONENT(BackgroundRocketsGenerator, "BackgroundRocketsGenerator");
ENGINE_COMPONENT(InitFireworkMission, "InitFireworkMission");
ENGINE_METHOD(BackgroundRocketsGenerator, StartEmission);
ENGINE_METHOD(BackgroundRocketsGenerator, StopEmission);

namespace tw = engine::tween;

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180;

float RandomSign() { return engine::Random::Value() > 0.5f ? 1.f : -1.f; }
}  // namespace

// ---- a rocket ----

void RocketFirework::Fields(engine::FieldVisitor& v) {
    v("m_WickBone", m_WickBone);
    v("m_Sparks", m_Sparks);
    v("m_TrailSparks", m_TrailSparks);
    v("m_Rocket", m_Rocket);
    v("m_Stick", m_Stick);
    v("m_FireworkSpriteRenderer", m_FireworkSpriteRenderer);
    v("m_FireworkSprites", m_FireworkSprites);
    v("m_FireworkSounds", m_FireworkSounds);
}

void RocketFirework::SelectRocket(const engine::Ref<engine::Sprite>& body) {
    if (m_Rocket) m_Rocket->SetSprite(body);
    // FlyTo switches the wick off; here it comes back at full size. A wick that is still on keeps
    // its scale, so a new body does not reset one that is burning.
    if (m_WickBone && !m_WickBone->GetSceneObject().ActiveSelf()) {
        m_WickBone->GetSceneObject().SetActive(true);
        m_WickBone->SetLocalScale({1, 1, 1});
    }
}

void RocketFirework::SelectStick(const engine::Ref<engine::Sprite>& stick) {
    if (m_Stick) m_Stick->SetSprite(stick);
}

void RocketFirework::SelectFirework(const engine::Ref<engine::Sprite>& burst) {
    if (!m_FireworkSpriteRenderer) return;
    // The burst stays hidden until Explosion shows it. No sprite given means a random one from the
    // list, and with an empty list the renderer is cleared.
    m_FireworkSpriteRenderer->GetSceneObject().SetActive(false);
    auto renderer = m_FireworkSpriteRenderer->SpriteRenderer();
    if (!renderer) return;
    if (burst)
        renderer->SetSprite(burst);
    else if (!m_FireworkSprites.empty())
        renderer->SetSprite(Zell::Utils::GetRandomElement(m_FireworkSprites));
    else
        renderer->SetSprite(nullptr);
}

engine::Vector3 RocketFirework::ClimbTarget() const {
    const auto& t = GetTransform();
    // The rocket points up at z 0, so 90 is added to get its heading: z 0 climbs straight up by
    // kClimb, z 90 goes straight left.
    const float a = Mathematics::UnwrapAngle(std::fmod(t.EulerAngles().z, 360.f) + 90) * kDegToRad;
    const auto p = t.Position();
    return {p.x + kClimb * std::cos(a), p.y + kClimb * std::sin(a), 0};
}

engine::tween::Sequence RocketFirework::Launch() {
    engine::Ref<RocketFirework> self(this);
    // Fixed when Launch is called: turning or moving the rocket while the wick burns does not
    // change where it goes.
    const auto target = ClimbTarget();
    auto sequence = tw::NewSequence();
    sequence.AppendCallback([self] {
        if (!self) return;
        if (self->m_Sparks) self->m_Sparks->Play();
        if (!Zell::AudioController::IsSoundPlaying(kWickSound))
            Zell::AudioController::PlaySound(kWickSound, Zell::StreamGroup::FX, 1, true);
    });
    if (m_WickBone)
        sequence.Append(tw::Scale(*m_WickBone, 0.f, 1).SetEase(tw::Ease::Linear));
    else
        sequence.AppendInterval(1);
    sequence.AppendCallback([self, target] {
        if (!self) return;
        if (!self->m_FireworkSounds.empty())
            self->m_FlyingSound = Zell::AudioController::PlaySound(
                Zell::Utils::GetRandomElement(self->m_FireworkSounds), Zell::StreamGroup::FX, 1, false);
        if (self->m_Sparks) self->m_Sparks->Stop();
        if (self->m_TrailSparks) self->m_TrailSparks->Play();
        self->m_RocketTween = tw::Move(self->GetTransform(), target, 1.6f).SetEase(tw::Ease::InSine);
    });
    // The climb is a tween of its own, outside the sequence. This interval keeps the sequence open
    // for the same 1.6 s, 2.6 s in all with the wick, so both numbers must change together.
    sequence.AppendInterval(1.6f);
    // The loop is shared by every burning wick: the first to finish silences it.
    sequence.OnKill([] {
        if (Zell::AudioController::IsSoundPlaying(kWickSound)) Zell::AudioController::StopSound(kWickSound);
    });
    return sequence;
}

engine::tween::Tweener<engine::Vector3> RocketFirework::FlyTo(engine::Vector3 target, float duration) {
    if (m_TrailSparks && !m_TrailSparks->IsPlaying()) m_TrailSparks->Play();
    GetSceneObject().SetActive(true);
    if (m_Rocket) m_Rocket->GetSceneObject().SetActive(true);
    if (m_WickBone) m_WickBone->GetSceneObject().SetActive(false);
    auto& t = GetTransform();
    // Takes off the 90 that ClimbTarget adds: a heading of 90 degrees, straight up, gives z 0.
    t.SetEulerAngles({0, 0, Mathematics::LookAt2D(t.Position(), target) - 90});
    auto fly = tw::Move(t, target, duration).SetEase(tw::Ease::Linear);
    m_FlyTween = fly;
    return fly;
}

void RocketFirework::Explosion() {
    if (!m_Rocket || !m_Rocket->GetSceneObject().ActiveInHierarchy()) return;
    if (m_FlyingSound) m_FlyingSound->Stop();
    Zell::AudioController::PlaySound("explosion", Zell::StreamGroup::FX, 1, false);
    if (m_TrailSparks) m_TrailSparks->Stop();
    m_Rocket->SetSprite(nullptr);
    if (!m_FireworkSpriteRenderer) return;
    auto& burst = *m_FireworkSpriteRenderer;
    burst.GetSceneObject().SetActive(true);
    // White also restores the alpha that the fade below took to 0 the last time.
    burst.SetColor(engine::Color::White());
    burst.GetTransform().SetLocalScale({0, 0, 0});
    engine::Ref<RocketFirework> self(this);
    // Half a second of growth and half a second of fading make one second, the delay Emit waits
    // before putting the rocket away.
    m_RocketTween = tw::Scale(burst.GetTransform(), 1.f, 0.5f).SetEase(tw::Ease::OutQuint).OnComplete([self] {
        if (!self || !self->m_FireworkSpriteRenderer) return;
        tw::detail::AlphaOf(*self->m_FireworkSpriteRenderer, 0, 0.5f);
        if (self->m_Stick) self->m_Stick->SetSprite(nullptr);
    });
}

// ---- the background show ----

void BackgroundRocketsGenerator::Fields(engine::FieldVisitor& v) {
    v("m_RocketTemplate", m_RocketTemplate);
    v("m_RocketSprites", m_RocketSprites);
    v("m_CountRocketInPool", m_CountRocketInPool);
}

void BackgroundRocketsGenerator::RandomBody(RocketFirework& rocket) {
    if (!m_RocketSprites.empty()) rocket.SelectRocket(Zell::Utils::GetRandomElement(m_RocketSprites));
}

void BackgroundRocketsGenerator::Awake() {
    if (!m_RocketTemplate) return;
    for (int i = 0; i < m_CountRocketInPool; ++i) {
        engine::Ref<RocketFirework> copy = engine::Instantiate(*m_RocketTemplate, &GetTransform());
        if (!copy) continue;
        copy->GetSceneObject().SetActive(false);
        RandomBody(*copy);
        m_PoolRockets.push_back(copy);
    }
}

void BackgroundRocketsGenerator::StartEmission() {
    // Stopping first keeps a second call from running two loops at once.
    StopEmission();
    m_GenerationCoroutine = StartCoroutine(Show());
}

void BackgroundRocketsGenerator::StopEmission() {
    // Only new launches stop; rockets already in the air finish their flight and burst.
    if (!m_GenerationCoroutine.IsNone()) StopCoroutine(m_GenerationCoroutine);
    m_GenerationCoroutine = {};
}

engine::Routine BackgroundRocketsGenerator::Show() {
    for (;;) {
        Emit();
        co_yield engine::WaitForSeconds{0.5f};
    }
}

void BackgroundRocketsGenerator::Emit() {
    if (m_PoolRockets.empty()) return;
    auto rocket = m_PoolRockets.front();
    // A rocket is out of the pool while it flies, so it is not picked again in mid-air. When none
    // is left, this round launches nothing.
    m_PoolRockets.erase(m_PoolRockets.begin());
    if (!rocket) return;
    auto& t = rocket->GetTransform();
    const float y = GetTransform().LocalPosition().y + engine::Random::Range(-4.f, 4.f);
    t.SetLocalPosition({13 * RandomSign(), y, 0});
    rocket->GetSceneObject().SetActive(true);
    t.SetParent(nullptr, true);
    // The target's side is drawn apart from the starting side, so a rocket may cross the middle:
    // from x 13, draws of -1, 4 and 5 send it to x -4, five units above its start.
    const engine::Vector3 target{RandomSign() * engine::Random::Range(0.f, 5.f),
                                 t.Position().y + engine::Random::Range(3.f, 7.f), 0};
    engine::Ref<BackgroundRocketsGenerator> self(this);
    rocket->FlyTo(target, engine::Random::Range(0.8f, 1.2f)).OnComplete([self, rocket] {
        if (!self || !rocket) return;
        rocket->Explosion();
        // With a launch every half second and at most 1.2 s of flight plus the 1 s below, a pool
        // of five lets each rocket be put away before its next turn.
        self->m_PoolRockets.push_back(rocket);
        tw::DelayedCall(1, [self, rocket] {
            if (!self || !rocket) return;
            // The rocket is hidden before it gets a new body, which would otherwise appear where
            // it burst.
            rocket->GetSceneObject().SetActive(false);
            rocket->GetTransform().SetParent(&self->GetTransform(), true);
            self->RandomBody(*rocket);
        });
    });
}

// ---- the first step ----

void InitFireworkMission::Fields(engine::FieldVisitor& v) {
    v("m_BackgroundRocketsGenerator", m_BackgroundRocketsGenerator);
}

void InitFireworkMission::Mission() {
    // The show runs as the generator's own coroutine, so it goes on after this step, which ends at
    // once.
    if (m_BackgroundRocketsGenerator) m_BackgroundRocketsGenerator->StartEmission();
    End();
}

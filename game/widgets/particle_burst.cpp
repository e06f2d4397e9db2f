/*
 * Fires bursts of sprite particles from pools built once in Awake, one pool per template. Play,
 * called directly or through the OnPlayCustomParticle event, picks a pool at random, moves idle
 * copies to the matching active list and sends each off at its own angle. Each particle then
 * flies, shrinks and hides by itself, but only the burst's delayed call puts it back in the idle
 * list. The idle and active lists share the template's index, so they must stay the same length
 * and order.
 */
#include "game/widgets/particle_burst.h"

#include <algorithm>
#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/utils.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/layer_controller.h"

ENGINE_COMPONENT(Particles, "Particles");
ENGINE_COMPONENT(CustomParticleSystem, "CustomParticleSystem");
ENGINE_METHOD(CustomParticleSystem, Play);

engine::Ref<CustomParticleSystem> CustomParticleSystem::instance;
ENGINE_STATIC_RESET([] { CustomParticleSystem::instance.Reset(); });

// ---- particle ----

void Particles::Fields(engine::FieldVisitor& v) {
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_Sprites", m_Sprites);
    v("m_SoundFX", m_SoundFX);
    v("m_Speed", m_Speed);
    v("m_Lifetime", m_Lifetime);
}

// Fills in the home parent only when none was set, since Activate detaches the particle and
// Deactivate needs somewhere to return it.
void Particles::Awake() {
    if (!m_Parent.IsSet() && GetTransform().Parent())
        m_Parent = engine::Ref<engine::Transform>(GetTransform().Parent());
}

void Particles::Activate(float LifeTime) {
    m_Lifetime = LifeTime;
    // Shuffling and taking the front gives a random sprite for each flight.
    m_Sprites = Zell::Utils::Shuffle(m_Sprites);
    if (m_SpriteRenderer && !m_Sprites.empty()) m_SpriteRenderer->SetSprite(m_Sprites.front());
    m_IsActive = true;
    GetSceneObject().SetActive(true);
    // Detached so that the emitter's later movement does not carry the particle along.
    GetTransform().SetParent(nullptr, true);
    // The flight direction comes from the z rotation, so the caller must set it before Activate.
    // An angle of -90 becomes 270 and gives the direction (0, -1).
    float a = std::fmod(GetTransform().EulerAngles().z, 360.0f);
    if (a < 0) a += 360;
    const float rad = a * 3.14159265358979f / 180.0f;
    m_TargetMove = {std::cos(rad), std::sin(rad), 0};
    // Overwrites the m_Speed read from the fields on every flight.
    m_Speed = engine::Random::Range(1.5f, 5.0f);
    m_Deactivate = StartCoroutine(Lifetime(this));
}

engine::Routine Particles::Lifetime(Particles* self) {
    // The lifetime includes the 0.5 s shrink: 1.5 s means 1 s at full size, then 0.5 s of
    // shrinking.
    co_yield engine::WaitForSeconds{self->m_Lifetime - 0.5f};
    self->m_ScaleTween = engine::tween::Scale(self->GetTransform(), 0.0f, 0.5f);
    co_yield engine::WaitForSeconds{0.5f};
    self->Deactivate();
}

void Particles::Deactivate() {
    // A tap can end the flight early, and the routine must not go on to shrink or hide the
    // particle in a later flight.
    StopCoroutine(m_Deactivate);
    m_Deactivate = {};
    if (m_Parent) GetTransform().SetParent(m_Parent.Get(), false);
    // Killed before the scale is reset, or the tween would go on shrinking the restored particle.
    m_ScaleTween.Kill();
    GetTransform().SetLocalScale({1, 1, 1});
    m_IsActive = false;
    GetSceneObject().SetActive(false);
    GetTransform().SetLocalPosition({0, 0, 0});
}

void Particles::Update() {
    if (!m_IsActive) return;
    GetTransform().SetPosition(GetTransform().Position() + m_TargetMove * (m_Speed * engine::Time::Delta()));
}

// The tapped particle vanishes at once but stays in the active list until its burst's time is
// over.
void Particles::OnColliderPointerDown() {
    EventAggregator::Invoke(EventsContainer::OnTapPatricles{});
    Deactivate();
}

// ---- burst ----

void CustomParticleSystem::Fields(engine::FieldVisitor& v) {
    v("m_Particles", m_Particles);
    v("m_MinimumAngle", m_MinimumAngle);
    v("m_MaximumAngle", m_MaximumAngle);
    v("m_CountParticles", m_CountParticles);
    v("m_CountParticlesSystem", m_CountParticlesSystem);
    v("m_LifeTimeParticles", m_LifeTimeParticles);
    v("m_SortedOrder", m_SortedOrder);
}

void CustomParticleSystem::Awake() {
    instance = engine::Ref<CustomParticleSystem>(this);
    m_ParticlesPool.clear();
    m_ActiveParticles.clear();
    for (auto& tpl : m_Particles) {
        // Added even for an empty template, so list indexes keep matching m_Particles.
        m_ParticlesPool.emplace_back();
        m_ActiveParticles.emplace_back();
        if (!tpl) continue;
        // With the defaults this makes 20 * 2 = 40 copies per template, enough for two overlapping
        // bursts of the same kind.
        for (int i = 0; i < m_CountParticles * m_CountParticlesSystem; ++i) {
            auto copy = engine::Instantiate(*tpl, &GetTransform());
            // Set before Deactivate, which moves the copy back under this parent.
            copy->m_Parent = engine::Ref<engine::Transform>(&GetTransform());
            LayerController::SetOrderInLayer(copy->GetSceneObject(), m_SortedOrder,
                                             LayerController::LayerDirection::Min);
            copy->Deactivate();
            m_ParticlesPool.back().push_back(copy);
        }
    }
}

void CustomParticleSystem::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnPlayCustomParticle>(
        this, [this](const EventsContainer::OnPlayCustomParticle&) { Play(); });
}

void CustomParticleSystem::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPlayCustomParticle>(this);
}

// Needs at least one pool, because at() throws on an index outside the vector.
void CustomParticleSystem::Play() {
    const int k = engine::Random::Range(0, static_cast<int>(m_ParticlesPool.size()));
    auto& idle = m_ParticlesPool.at(static_cast<size_t>(k));
    auto& active = m_ActiveParticles.at(static_cast<size_t>(k));
    // Played once per burst, not once per particle, using the sound of the first idle copy.
    if (!idle.empty() && !idle.front()->SoundFX().empty())
        Zell::AudioController::PlaySound(idle.front()->SoundFX(), Zell::StreamGroup::FX, 1, false);
    engine::Ref<CustomParticleSystem> self(this);
    for (int i = 0; i < m_CountParticles && !idle.empty(); ++i) {
        const float angle = engine::Random::Range(m_MinimumAngle, m_MaximumAngle);
        engine::Ref<Particles> p = idle.front();
        // Brings the copy back to the emitter's origin at full scale before its new angle is set
        // and the flight starts.
        p->Deactivate();
        p->GetTransform().SetEulerAngles({0, 0, angle});
        p->Activate(m_LifeTimeParticles);
        // Copies leave at the front and return at the back, so the one idle longest flies first.
        idle.erase(idle.begin());
        active.push_back(p);
        engine::tween::DelayedCall(m_LifeTimeParticles, [self, k, p] {
            if (!self) return;
            auto& from = self->m_ActiveParticles[static_cast<size_t>(k)];
            auto it = std::find(from.begin(), from.end(), p);
            // A copy no longer in the active list is not returned, which keeps it from entering
            // the idle list twice.
            if (it == from.end()) return;
            from.erase(it);
            self->m_ParticlesPool[static_cast<size_t>(k)].push_back(p);
        });
    }
}

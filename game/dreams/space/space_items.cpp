/*
 * Moves the rocket and the items that drift against it, and turns their contacts into events. The
 * rocket advances in Update and the items in FixedUpdate, in opposite directions when their speeds
 * are positive. Crystals, fuel and obstacles only announce a hit; the mission's listeners change
 * score and time, hide the object and may call CollisionWithObtacle in return. OnGameOver reaches
 * the rocket and the items through listeners that live from OnEnable to OnDisable.
 */
#include "game/dreams/space/space_items.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"

ENGINE_COMPONENT(Rocket, "Rocket");
ENGINE_COMPONENT(MovingItem, "MovingItem");
ENGINE_COMPONENT(Crystal, "Crystal");
ENGINE_COMPONENT(Fuel, "Fuel");
ENGINE_COMPONENT(CosmounautObstacle, "CosmounautObstacle");
ENGINE_COMPONENT(Planet, "Planet");

namespace {
bool IsRocket(engine::physics2d::Collider& other) {
    return static_cast<bool>(other.GetSceneObject().GetComponent<Rocket>());
}
}  // namespace

// ---- rocket ----

void Rocket::Fields(engine::FieldVisitor& v) {
    v("m_SpeedX", m_SpeedX);
    v("m_SpeedY", m_SpeedY);
    v("m_SpeedRotation", m_SpeedRotation);
    v("m_MaxAngleRotation", m_MaxAngleRotation);
    v("m_InGame", m_InGame);
}

void Rocket::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnGameOver>(
        this, [this](const EventsContainer::OnGameOver&) { StopGame(); });
}

void Rocket::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnGameOver>(this);
}

void Rocket::Update() {
    // During a knock-back the tween drives the position, so steering has to keep off it.
    if (!m_InGame || m_Collision) return;
    // With no finger down, or no main camera, the target stays 0 and the rocket returns to that
    // height.
    float target = 0;
    if (engine::Input::TouchCount() > 0) {
        if (auto camera = engine::Camera::Main()) {
            const engine::Vector2 screen = engine::Input::GetTouch(0).Position();
            target = camera->ScreenToWorldPoint(engine::Vector3(screen.x, screen.y, 0)).y;
        }
    }
    Steer(target, engine::Time::Delta());
}

void Rocket::Steer(float target, float dt) {
    auto& t = GetTransform();
    engine::Vector3 p = t.Position();
    const float dy = p.y - target;
    // k sets the climbing speed and s the direction and strength of the tilt. At y 0 with a target
    // of 2.5, k is 2.5 and s is 1; only 0.5 below the target k stays at its minimum of 2 while s
    // drops to 0.5, so the tilt fades out on arrival. MoveTowards stops at the target, so the
    // minimum speed can't overshoot it.
    const float k = std::clamp(std::abs(dy), 2.0f, 3.0f);
    const float s = std::clamp(-dy, -1.0f, 1.0f);
    p = engine::Vector3::MoveTowards(p, engine::Vector3(p.x, target, 0), k * m_SpeedY * dt);
    p.x += m_SpeedX * dt;
    p.z = 0;
    t.SetPosition(p);
    // The tilt scales with the frame time: an absolute angle, set anew each frame.
    t.SetEulerAngles(engine::Vector3(0, 0, dt * m_SpeedRotation * k * s * m_MaxAngleRotation));
}

void Rocket::CollisionWithObtacle() {
    m_Collision = true;
    engine::Ref<Rocket> self(this);
    auto& t = GetTransform();
    // The rocket slides back two local units within a second, and steering resumes only when the
    // tween completes.
    engine::tween::LocalMoveX(t, t.LocalPosition().x - 2, 1).OnComplete([self] {
        if (self) self->m_Collision = false;
    });
}

// ---- moving items ----

void MovingItem::Fields(engine::FieldVisitor& v) {
    v("m_Speed", m_Speed);
    v("m_InGame", m_InGame);
}

void MovingItem::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnGameOver>(
        this, [this](const EventsContainer::OnGameOver&) { StopGame(); });
}

void MovingItem::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnGameOver>(this);
}

void MovingItem::Initialize() {
    GetSceneObject().SetActive(true);
    // FixedUpdate stands still without this flag, so a reused item needs it set again.
    m_InGame = true;
}

void MovingItem::FixedUpdate() {
    if (!m_InGame) return;
    auto& t = GetTransform();
    engine::Vector3 p = t.Position();
    const float step = m_Speed * engine::Time::FixedDelta();
    // One step is capped at 1 unit: at 0.02 seconds a step, a speed of 3 moves 0.06, while a speed
    // of 100 would give 2 and is cut to 1.
    p.x -= std::min(step, 1.0f);
    p.z = 0;
    t.SetPosition(p);
}

void Crystal::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsRocket(other)) return;
    EventAggregator::Invoke(EventsContainer::OnCollectCrystal{engine::Ref<Crystal>(this)});
}

void Fuel::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsRocket(other)) return;
    EventAggregator::Invoke(EventsContainer::OnCollectFuel{engine::Ref<Fuel>(this)});
}

// ---- explosion ----

void CosmounautObstacle::Fields(engine::FieldVisitor& v) {
    MovingItem::Fields(v);
    v("m_ExplosionEffect", m_ExplosionEffect);
    v("m_IsThrowAway", m_IsThrowAway);
}

void CosmounautObstacle::Awake() {
    m_StartScale = GetTransform().LocalScale();
}

void CosmounautObstacle::OnEnable() {
    // The base call adds the game-over listener. The scale is reset because a hit shrinks the
    // obstacle to zero, and it would otherwise come back with no size.
    MovingItem::OnEnable();
    GetTransform().SetLocalScale(m_StartScale);
}

void CosmounautObstacle::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsRocket(other)) return;
    Zell::AudioController::PlaySound("space explosion", Zell::StreamGroup::FX);
    if (m_ExplosionEffect) m_ExplosionEffect->Play();
    EventAggregator::Invoke(EventsContainer::OnTriggerObstacle{engine::Ref<CosmounautObstacle>(this)});
}

// ---- planet ----

void Planet::Fields(engine::FieldVisitor& v) {
    MovingItem::Fields(v);
    v("m_ScatterSpeed", m_ScatterSpeed);
}

void Planet::Awake() {
    // Only x is read, and Initialize writes one value to all three axes, so the planet's scale is
    // expected to be uniform.
    m_StartScale = GetTransform().LocalScale().x;
}

void Planet::Initialize() {
    MovingItem::Initialize();
    const float d = engine::Random::Range(-m_ScatterSpeed, m_ScatterSpeed);
    m_Speed += d;
    // The same random d sets the size, in the opposite direction: from a start scale of 1, a d of
    // 0.3 gives 0.7 and a d of -0.3 gives 1.3.
    const float scale = m_StartScale - d;
    GetTransform().SetLocalScale(engine::Vector3(scale, scale, scale));
}

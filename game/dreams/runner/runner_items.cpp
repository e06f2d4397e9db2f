/*
 * Turns trigger contacts with a character into event bus records and moves the walking obstacles.
 * Plain obstacles and pickups hide after reporting, so each counts once until its chunk turns it
 * on again. Balloons stay in place.
 */
#include "game/dreams/runner/runner_items.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/physics2d/collider.h"
#include "game/frame/character.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"

ENGINE_COMPONENT(Obstacle, "Obstacle");
ENGINE_COMPONENT(BalloonObstacle, "BalloonObstacle");
ENGINE_COMPONENT(MovableObstacle, "MovableObstacle");
ENGINE_COMPONENT(KitesurfObstacle, "KitesurfObstacle");
ENGINE_COMPONENT(CollectedItem, "CollectedItem");
ENGINE_METHOD(BalloonObstacle, SetActiveBalloon);

namespace {
bool IsCharacter(engine::physics2d::Collider& other) {
    return static_cast<bool>(other.GetSceneObject().GetComponent<Character>());
}
}  // namespace

void Obstacle::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsCharacter(other)) return;
    EventAggregator::Invoke<EventsContainer::OnCollisionObstacle>();
    GetSceneObject().SetActive(false);
}

void BalloonObstacle::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
}

// Runs at each enabling, so a balloon switched off and on again starts in its active state.
void BalloonObstacle::OnEnable() {
    SetActiveBalloon(true);
}

void BalloonObstacle::SetActiveBalloon(bool value) {
    if (m_Animator) m_Animator->SetBool("Active", value);
}

// Replaces Obstacle's reaction entirely: no OnCollisionObstacle is sent from here, and the record
// carries this balloon so that the listener can compare positions.
void BalloonObstacle::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsCharacter(other)) return;
    EventAggregator::Invoke(EventsContainer::OnCollisionBalloonObstacle{engine::Ref<BalloonObstacle>(this)});
}

void MovableObstacle::Fields(engine::FieldVisitor& v) {
    v("m_Speed", m_Speed);
    v("m_IsMove", m_IsMove);
}

// The position is local to the chunk, so it stays valid wherever the chunk is laid. Before Awake
// it is zero, and SetStartPosition would use the chunk's origin.
void MovableObstacle::Awake() {
    m_StartPosition = engine::Vector2(GetTransform().LocalPosition());
}

MovableObstacle& MovableObstacle::SetStartPosition() {
    GetTransform().SetLocalPosition({m_StartPosition.x, m_StartPosition.y, 0});
    return *this;
}

void MovableObstacle::Update() {
    if (!m_IsMove) return;
    auto& t = GetTransform();
    const engine::Vector3 p = t.Position();
    // The target lies one unit to the left in world space. Speed 5 and a 0.02 s frame give a step
    // of 0.1; a step cannot exceed 1, however long the frame.
    engine::Vector3 next = engine::Vector3::MoveTowards(p, {p.x - 1, p.y, p.z}, m_Speed * engine::Time::Delta());
    next.z = 0;
    t.SetPosition(next);
}

void CollectedItem::OnTriggerEnter(engine::physics2d::Collider& other) {
    if (!IsCharacter(other)) return;
    EventAggregator::Invoke<EventsContainer::OnCollectItem>();
    GetSceneObject().SetActive(false);
}

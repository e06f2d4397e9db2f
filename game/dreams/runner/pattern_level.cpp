/*
 * Lays level chunks on a given point and makes them ready for reuse. SetPosition brings a chunk
 * into play with its moving obstacles shown but still, and the runner entering the root trigger
 * sets them walking. ResetPatter undoes a lap. A missing start or end point falls back to the
 * root's position.
 */
#include "game/dreams/runner/pattern_level.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/physics2d/collider.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/runner_items.h"

ENGINE_COMPONENT(RunnerPatternLevel, "RunnerPatternLevel");

void PatternLevel::Fields(engine::FieldVisitor& v) {
    v("m_StartPattern", m_StartPattern);
    v("m_EndPattern", m_EndPattern);
    v("m_Index", m_Index);
}

engine::Vector2 PatternLevel::StartPatternPosition() const {
    if (!m_StartPattern) return engine::Vector2(GetTransform().Position());
    return engine::Vector2(m_StartPattern->Position());
}

engine::Vector2 PatternLevel::EndPatternPosition() const {
    if (!m_EndPattern) return engine::Vector2(GetTransform().Position());
    return engine::Vector2(m_EndPattern->Position());
}

void PatternLevel::SetPosition(engine::Vector2 point) {
    // Measured before the move. With the root at 0 and the start at -10, d is 10, so a point at 50
    // puts the root at 60 and the start on 50.
    const float d = engine::Vector2::Distance(engine::Vector2(GetTransform().Position()), StartPatternPosition());
    GetTransform().SetPosition({point.x + d, point.y, 0});
}

void RunnerPatternLevel::Fields(engine::FieldVisitor& v) {
    PatternLevel::Fields(v);
    v("m_InteractiveElements", m_InteractiveElements);
    v("m_MovableObstacles", m_MovableObstacles);
}

void RunnerPatternLevel::SetPosition(engine::Vector2 point) {
    PatternLevel::SetPosition(point);
    for (auto& obstacle : m_MovableObstacles) {
        if (!obstacle) continue;
        obstacle->GetSceneObject().SetActive(true);
        obstacle->SetStartPosition();
    }
}

// Moving obstacles are left inactive, unlike the other items; the next SetPosition turns them on.
void RunnerPatternLevel::ResetPatter() {
    for (auto& element : m_InteractiveElements)
        if (element) element->SetActive(true);
    for (auto& obstacle : m_MovableObstacles) {
        if (!obstacle) continue;
        obstacle->GetSceneObject().SetActive(false);
        obstacle->SetMove(false).SetStartPosition();
    }
}

void RunnerPatternLevel::OnTriggerEnter(engine::physics2d::Collider& other) {
    auto& object = other.GetSceneObject();
    if (object.GetComponent<CharacterRunner>()) {
        for (auto& obstacle : m_MovableObstacles)
            if (obstacle) obstacle->SetMove(true);
    }
    // An obstacle entering the trigger is put back and hidden, whichever chunk it belongs to:
    // m_MovableObstacles is not consulted.
    if (auto obstacle = object.GetComponent<MovableObstacle>()) {
        obstacle->SetMove(false).SetStartPosition();
        obstacle->GetSceneObject().SetActive(false);
    }
}

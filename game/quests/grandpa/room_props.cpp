/*
 * Animates two tappable props with tweens, from values that Awake reads off the scene: a pair of
 * end positions for the sliding one, the full flower sizes for the plant.
 */
#include "game/quests/grandpa/room_props.h"

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"

ENGINE_COMPONENT(MovableEnvironment, "MovableEnvironment");
ENGINE_COMPONENT(Plant, "Plant");

namespace tw = engine::tween;

void MovableEnvironment::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_MoveTransform", m_MoveTransform);
}

void MovableEnvironment::Awake() {
    m_StartPosition = GetTransform().Position();
    // Without a target both ends are the same place, so a tap moves nothing.
    m_MovePosition = m_MoveTransform ? m_MoveTransform->Position() : m_StartPosition;
}

// A tap during a slide starts another to the same end; each finished slide
// flips the flag.
void MovableEnvironment::Action() {
    engine::Ref<MovableEnvironment> self(this);
    tw::Move(GetTransform(), m_InStartPosition ? m_MovePosition : m_StartPosition, 1).OnComplete([self] {
        if (self) self->m_InStartPosition = !self->m_InStartPosition;
    });
}

void Plant::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_Flowers", m_Flowers);
    v("m_Duration", m_Duration);
}

void Plant::Awake() {
    m_FlowerStartScale.clear();
    // Sizes are saved before the flowers are shrunk to zero. A missing flower still gets an entry,
    // which keeps both lists on the same index.
    for (auto& flower : m_Flowers) m_FlowerStartScale.push_back(flower ? flower->LocalScale() : engine::Vector3{1, 1, 1});
    for (auto& flower : m_Flowers)
        if (flower) flower->SetLocalScale({0, 0, 0});
}

void Plant::Action() { StartCoroutine(Grow()); }

engine::Routine Plant::Grow() {
    for (std::size_t i = 0; i < m_Flowers.size(); ++i) {
        if (m_Flowers[i]) tw::Scale(*m_Flowers[i], m_FlowerStartScale[i], 1);
        // The wait is shorter than the growth of one second, so flowers overlap: with the default
        // 0.5, three of them start at 0, 0.5 and 1 and are full at 2 seconds.
        co_yield engine::WaitForSeconds{m_Duration};
    }
}

#pragma once
// GrandPa's room props that answer a tap at any time: one slides between two
// places, a plant grows its flowers one after another.
#include <vector>

#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "game/frame/items.h"

namespace engine {
class Transform;
}

class MovableEnvironment : public ActionItemBase {
public:
    void Action() override;
    bool InStartPosition() const { return m_InStartPosition; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::Transform> m_MoveTransform;
    engine::Vector3 m_StartPosition{};
    engine::Vector3 m_MovePosition{};
    bool m_InStartPosition = true;
};

class Plant : public ActionItemBase {
public:
    void Action() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Ref<engine::Transform>> m_Flowers;
    float m_Duration = 0.5f;
    std::vector<engine::Vector3> m_FlowerStartScale;

private:
    engine::Routine Grow();
};

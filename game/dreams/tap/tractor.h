#pragma once
// The fruit dream's tractor: each picked fruit drops a body of its kind into
// the trailer, where the 2D physics piles them up. The bodies are spread over
// layers that ignore each other, so a trailer holds many without jamming.
// At the end it drives to its target with turning wheels and a bounce.
#include <vector>

#include "engine/core/component.h"
#include "engine/data/layer_mask.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/fruits.h"

namespace engine {
class Transform;
namespace physics2d {
class Body;
}
}  // namespace engine

namespace Dreams::Tap {

class TractorFruit : public engine::Behaviour {
public:
    TapFruits::Category Category() const { return m_Category; }
    void Spawn(engine::Vector3 position, int layer, engine::Transform* parent);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    TapFruits::Category m_Category = TapFruits::Category::None;
    engine::Ref<engine::physics2d::Body> m_Rigidbody2D;
};

class Tractor : public engine::Behaviour {
public:
    // A full trailer of that kind adds nothing: the fruit still scored.
    void AddToTractor(TapFruits::Category category);
    engine::tween::Tween MoveToTarget();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    std::vector<engine::Ref<TractorFruit>> m_Templates;
    int m_ObjectNumber = 20;
    engine::Ref<engine::Transform> m_FruitSpawn;
    engine::Ref<engine::Transform> m_Parent;
    engine::Ref<engine::Transform> m_BigWheel;
    engine::Ref<engine::Transform> m_SmallWheel;
    engine::Ref<engine::Transform> m_Target;
    std::vector<engine::LayerMask> m_Layers;
    std::vector<engine::Ref<TractorFruit>> m_Pool;

private:
    void CreatePool();
};

// The layer a mask names, or -1 when it names none or several.
int SingleLayerOf(engine::LayerMask mask);

}  // namespace Dreams::Tap

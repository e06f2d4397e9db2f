#pragma once
// The runner's counters: the score counter with markers flying into it, the
// health icon punched on every hit, and plain number texts.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class RectTransform;
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

// Punches a transform to its start scale x multiplier and back, unless a
// punch is still playing.
void PunchScale(engine::Transform& target, engine::Vector3 startScale, float multiplier, float duration,
                engine::tween::Sequence& running);

class ItemIndication : public engine::Behaviour {
public:
    // With a marker, the number shows when the marker arrives; with every
    // marker in flight nothing is shown for this call.
    void CollectItem(int Count, bool ParticleActive);
    void AppendIndication(int Count);
    void SetSpawnTransform(engine::Transform* transform);
    void SetSpawnPosition(engine::Vector2 position);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::RectTransform> m_Item;
    engine::Ref<engine::ui::Text> m_Text;
    float m_ScaleMultiplier = 1.05f;
    float m_ScaleDuration = 0.5f;
    std::vector<engine::Ref<engine::RectTransform>> m_Particles;
    engine::Ref<engine::Transform> m_ParticleSpawnPos;
    engine::SceneEvent<> m_OnParticleFlyComplete;
    std::string m_SoundFX = "kometa";
    engine::Vector3 m_StartScale{1, 1, 1};

private:
    engine::tween::Sequence m_IndicationSequence;
};

class HealthIndication : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Ref<engine::Transform> m_Health;
    float m_ScaleMultiplier = 1.05f;
    float m_ScaleDuration = 0.5f;
    engine::Vector3 m_StartScale{1, 1, 1};

private:
    void Punch();
    engine::tween::Sequence m_IndicationSequence;
};

class UIManager : public engine::Behaviour {
public:
    void SetPoint(int value);
    void SetHealth(int value);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Text> m_CountPointText;
    engine::Ref<engine::ui::Text> m_CountHealthText;
};

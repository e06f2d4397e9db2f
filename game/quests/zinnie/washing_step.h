/*
 * Declares the washing step and the sponge it drives. The step moves from Foam to Watering once
 * the dirt mask is fully erased, and a tap on the crane then ends it. Sponge is a separate
 * component that follows the finger while SetMove(true) is in force; the step finds it through
 * Sponge::instance.
 */
#pragma once
// Foam on her head, a sponge under the finger rubbing the dirt away, then a
// rinse from the tap.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

class ZinnieMissionWashing : public MissionBase {
public:
    // Foam covers the rubbing, when crane taps are ignored; Watering accepts them.
    ENGINE_NESTED_ENUM(State, (Foam, 0), (Watering, 1))

    void Mission() override;
    void TapCrane(const EventsContainer::OnTapCrane& e);
    void CompletePainting();
    // Wired to the dirt mask's erase event: runs while the player rubs.
    void Washing();
    State CurrentState() const { return m_CurrentState; }
    // True from the start of a bubble burst until its delayed stop has run.
    bool BurstPending() const { return m_BubbleStop.IsActive(); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::anim::Animator> m_Foam;
    engine::Ref<engine::Transform> m_HeadBone;
    engine::Ref<engine::ParticleSystem> m_ParticleBubble;
    float m_TimeDelayForHelp = 5;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine HelpTimer();

    State m_CurrentState = State::Foam;
    engine::tween::Tween m_BubbleStop;
    // The action added to the mask in OnEnable, held for its removal in OnDisable.
    engine::Action<> m_OnMaskComplete;
};

class Sponge : public engine::Behaviour {
public:
    // Set in Awake, so it is empty until a sponge has woken; callers test it first.
    static engine::Ref<Sponge> instance;

    void SetMove(bool isMove);
    bool IsMoving() const { return m_IsMoving; }
    engine::Vector2 StartPosition() const { return m_StartPosition; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    engine::Ref<engine::SpriteRenderer> m_Sprite;
    int m_ActiveOrderInLayer = 100;

protected:
    void Awake() override;

private:
    bool m_IsMoving = false;
    // Sorting order read from the sprite in Awake; stays 0 if there is no sprite.
    int m_DefaulOrderInLayer = 0;
    engine::Vector2 m_StartPosition{};
};

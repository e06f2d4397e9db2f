#pragma once
// The washing machine and the third step of Mom's laundry: the mended shirt
// pops into the drum, the panel is set, and the drum spins up, turns and
// slows down while bubbles rise.
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "framework/audio/playing_sound.h"
#include "game/quests/laundry/laundry_step.h"

namespace engine {
class SceneObject;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine
class WashMinigame;

class WashMachine : public engine::Behaviour {
public:
    // Things in the drum turn with it.
    void AddToWashMachine(engine::Transform& thing);
    void StartWashing(engine::Action<> onComplete);
    engine::Routine Washing(engine::Action<> onComplete);
    // Degrees a second the drum turns now.
    float Speed() const { return m_speed; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_cylinder;
    float m_speedRotation = 250;
    float m_washingTime = 11;

protected:
    void Start() override;

private:
    engine::Ref<engine::anim::Animator> m_animator;
    engine::RoutineHandle m_wash;
    Zell::Audio::PlayingSoundPtr m_washingSound;
    float m_speed = 0;
};

class MotherMissionWashClothes : public LaundryStep {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<WashMinigame> m_washMinigame;
    engine::Ref<WashMachine> m_washMachine;
    engine::Ref<engine::SceneObject> m_tShirt;
    engine::Ref<engine::Transform> m_tShirtPosition;
    engine::Ref<engine::Transform> m_tShirtWashPosition;
    engine::Ref<engine::Transform> m_motherPosition;

private:
    void AtTheMachine();
};

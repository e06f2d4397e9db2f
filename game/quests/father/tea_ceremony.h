#pragma once
// The tea ceremony: the player picks green or black tea (coffee is refused),
// then uses the ceremony items in their order; each jumps to its place,
// plays its animation and goes back.
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/enum_info.h"
#include "game/frame/items.h"
#include "game/quests/father/father_step.h"

namespace engine {
class ParticleSystem;
namespace anim {
class Animator;
}
}  // namespace engine
class AnimationEventHandler;
class Cup;

class TeaCeremonyItem : public ActionItemBase {
public:
    ENGINE_NESTED_ENUM(Type, (GreenTea, 0), (BlackTea, 1), (Coffee, 2), (Sugar, 3), (Teapot, 4))

    void Action() override;
    void Activate();
    Type CurrentType() const { return m_Type; }
    engine::Ref<::AnimationEventHandler> AnimationEventHandler() const { return m_EventHandler; }

    void Fields(engine::FieldVisitor& v) override;

    Type m_Type = Type::GreenTea;
    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<::AnimationEventHandler> m_EventHandler;
};

class FatherMissionTeaCeremony : public FatherStep {
public:
    ENGINE_NESTED_ENUM(State, (Tea, 0), (Other, 1))

    void Mission() override;
    void TeaItemTap(TeaCeremonyItem& item);
    void NextVoiceHelp();
    void NextTeaItem();
    State CurrentState() const { return m_State; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<TeaCeremonyItem>> m_Teas;
    std::vector<engine::Ref<TeaCeremonyItem>> m_TeaCeremonyItems;
    engine::Ref<Cup> m_Cup;
    State m_State = State::Tea;
    engine::Ref<engine::Transform> m_ActivePosition;
    engine::Ref<engine::Transform> m_ActivePositionTeapot;
    engine::Ref<engine::ParticleSystem> m_Particle;
    float m_TimeDelayForHelp = 5;
    std::vector<std::string> m_VoiceHelp;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Shrinks the item, plays it at the place, brings it back, then runs the follow-up.
    void Use(TeaCeremonyItem& item, engine::Transform& place, std::function<void()> followUp);
    engine::Routine HelpRoutine();
    bool m_HelpStarted = false;
};

#pragma once
// The end of Dad's quest: he drinks the tea made in the ceremony, driven by
// his animation's events, then walks to the door and the player switches the
// light off.
#include "engine/reflect/enum_info.h"
#include "game/frame/items.h"
#include "game/quests/father/father_step.h"

class Cup;
class SwitchOffHelper;

// The cup as carried in Dad's hand; its rest placement is where it goes back.
class CupItem : public ActionItemBase {
public:
    float RotationInHand() const { return m_RotationInHand; }
    void Fields(engine::FieldVisitor& v) override;

    float m_RotationInHand = 40;
};

class FatherMissionTakeTea : public FatherStep {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Cup> m_Cup;
    engine::Ref<CupItem> m_CupItem;

private:
    void OnTakeCup();
    void OnStartDrink();
    void OnRotateCup();
    void OnEndDrink();
};

class FatherMissionEnd : public FatherStep {
public:
    ENGINE_NESTED_ENUM(State, (Exit, 0), (TurnOff, 1))

    void Mission() override;
    // Wired to the switch's tap in the scene.
    void LightOff();
    State CurrentState() const { return m_CurrentState; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_ExitPosition;
    State m_CurrentState = State::Exit;
    float m_TimeDelayForHelp = 5;
    engine::Ref<ActionItemBase> m_Switch;
    engine::Ref<SwitchOffHelper> m_SwitchOffHelper;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void EndQuest();
    engine::Routine SwitchHelp();
};

/*
 * Declares the bath tap and the mission step built round it. Crane is an action item that runs
 * water for a set time and holds the action to call at the end; the step starts in the Watering
 * state and takes tap events and picked items as its input. Crane also serves the washing step,
 * which activates it and ends itself through m_OnComplete.
 */
#pragma once
// Zinnie in the bath: the water tap fills it, then the bath things are handed
// to her one by one.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine::anim {
// Enough for the Ref member in Crane, so the animation header need not be included here.
class Animator;
}

class Crane : public ActionItemBase {
public:
    void Action() override;
    // Runs the water for m_WateringTime seconds of real time.
    Crane& Activate();
    // Returns the crane, as Activate does, so the calls can be chained.
    Crane& OnComplete(engine::Action<> action);
    bool IsRunning() const { return m_Running; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Action<> m_OnComplete;
    float m_WateringTime = 5;
    engine::Ref<engine::anim::Animator> m_Animator;

private:
    bool m_Running = false;
};

class ZinnieMissionSearchWashcloth : public MissionBase {
public:
    ENGINE_NESTED_ENUM(State, (Watering, 0), (Searching, 1))

    void Mission() override;
    void TapCrane(const EventsContainer::OnTapCrane& e);
    void PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e);
    State CurrentState() const { return m_CurrentState; }
    bool CanUse() const { return m_CanUse; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Bath;
    float m_TimeDelayForHelp = 5;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine TapHelpTimer();

    State m_CurrentState = State::Watering;
    engine::Vector2 m_BathPosition{};
    bool m_CanUse = true;
};

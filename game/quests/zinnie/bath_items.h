#pragma once
// Things handed to Zinnie one at a time in the bathroom, and the controller
// that knows which one is wanted now. The steps decide what a hand-over does.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/character.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

class InteractiveItem : public ActionItemBase {
public:
    void Action() override;
    void HelperCall(const EventsContainer::OnHelperCall<InteractiveItem>& e);
    void HelperDisable(const EventsContainer::OnHelperOff<InteractiveItem>& e);
    const std::string& PlayVoice() const { return m_NextPlayVoice; }

    void Fields(engine::FieldVisitor& v) override;

    float Angle = 0;
    Character::Limbs Limb = Character::Limbs::LeftHand;
    float ScaleInHand = 1;
    std::string m_NextPlayVoice;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Dragged instead of pulsing: picking it up shows where it goes, letting go
// anywhere hands it over.
class ZinnieInteractiveItem : public InteractiveItem {
public:
    void Action() override;
    void ShowSilhouette();
    DragItemBase* Drag() const { return _drag.Get(); }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> _silhouette;
    engine::Ref<DragItemBase> _drag;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    DragListeners m_DragListeners;
};

class InteractiveItemsController : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(Phase, (One, 0), (Two, 1), (Tree, 2))

    static engine::Ref<InteractiveItemsController> instance;

    // None once when a phase has just run out (the phase then moves on);
    // the next call answers the new phase's first item.
    engine::Ref<InteractiveItem> CurrentInteractiveItem();
    void RemoveCurrentInteractiveItem();
    int CountCurrentPhaseInteractiveItem() const;
    Phase CurrentPhase() const { return m_CurrentPhase; }

    void Fields(engine::FieldVisitor& v) override;

    Phase m_CurrentPhase = Phase::One;
    std::vector<engine::Ref<InteractiveItem>> m_InteractiveItemsPhaseOne;
    std::vector<engine::Ref<InteractiveItem>> m_InteractiveItemsPhaseTwo;
    std::vector<engine::Ref<InteractiveItem>> m_InteractiveItemsPhaseTree;

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<InteractiveItem>>& List(Phase phase);
    const std::vector<engine::Ref<InteractiveItem>>& List(Phase phase) const;
};

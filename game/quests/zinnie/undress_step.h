/*
 * Declares the three parts of the undressing step: a piece of clothing that can be tapped or
 * dragged, the controller that owns the list and count of pieces, and the mission that moves from
 * the Curtain state to the Clothes state. The mission asks the controller for the basket position
 * and the number left.
 */
#pragma once
// Behind the bath curtain Zinnie undresses; the player sends each piece of
// clothing into the laundry basket.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

class ZinnieClothes : public ActionItemBase {
public:
    // A tap or the end of a drag: to its silhouette, then reported.
    void Action() override;
    void ActivateSilhouette();
    // Allows both tapping and dragging; the mission has it called once the clothes phase is ready.
    void SetInteract();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<DragItemBase> _drag;
    engine::Ref<engine::SceneObject> _targetSilhouette;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    DragListeners m_DragListeners;
};

class ClothesController : public engine::Behaviour {
public:
    static engine::Ref<ClothesController> instance;

    void ScatterClothes();
    void SetInteractClothes();
    void DisableClothes(ZinnieClothes& piece);
    engine::Vector2 BasketPosition() const { return m_BasketPosition; }
    int ClothesTapLeft() const { return m_ClothesTapLeft; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<ZinnieClothes>> m_Clothes;
    engine::Ref<engine::Transform> m_Basket;
    std::vector<engine::Ref<engine::Transform>> m_NearBasket;

protected:
    void Awake() override;

private:
    engine::Routine Fly();

    engine::Vector2 m_BasketPosition{};
    // Filled from m_NearBasket in Awake, with matching indices.
    std::vector<engine::Vector3> m_NearBasketPosition;
    // Starts at the largest int, so the count can't read as finished before Awake sets it to the
    // list size.
    int m_ClothesTapLeft = 2147483647;
};

class ZinnieMissionUndress : public MissionBase {
public:
    ENGINE_NESTED_ENUM(State, (Curtain, 0), (Clothes, 1))

    void Mission() override;
    void TapCurtains(const EventsContainer::OnTapCurtains& e);
    void TapClothes(const EventsContainer::OnTapClothes& e);
    State CurrentState() const { return m_CurrentState; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Bath;
    engine::Ref<engine::Transform> m_NearBath;
    // Used as a queue: the front line is the current help, and a tap on the curtain removes it so
    // the next phase's line moves up.
    std::vector<std::string> m_VoiceHelp;
    float m_TimeDelayForHelp = 5;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine HelpTimer();

    engine::Vector2 m_BathPosition{};
    engine::Vector2 m_NearBathPosition{};
    State m_CurrentState = State::Curtain;
    // Cleared when the last piece has landed, so nothing more is accepted during the 2 seconds
    // before End.
    bool m_CanUse = true;
};

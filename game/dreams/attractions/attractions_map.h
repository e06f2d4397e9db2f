#pragma once
// The park map: the visitor (by the sleep scene left, else the buffered one),
// the ticket counter and the tappable rides. A tap spends a ticket and opens
// the ride scene 2 s later at that ride; without a ticket she shakes her head
// and her wish cloud shows until the "no" clip ends ("OnEndNoAnimation").
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "game/dreams/attractions/attraction_base.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"

namespace engine {
class Sprite;
namespace ui {
class Image;
}
}  // namespace engine

class AttractionOnMap : public ActionItemBase {
public:
    // Punches, then raises OnClickAttractionOnMap; a new tap completes a running punch first.
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    Enums::Attraction AttractionType = Enums::Attraction::Train;
    engine::tween::Tween m_Tween;
};

class TicketsController : public engine::Behaviour {
public:
    // Spends one ticket when the count shown is above 0.
    bool HasTicket();
    void AddTickets(int count);
    // A development command: one more ticket.
    void AddTicket() { AddTickets(1); }
    void UpdateTicketsCount(int newValue);
    int TicketsCount() const { return m_ticketsCount; }

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    int m_ticketsCount = 0;
    engine::Ref<engine::ui::Image> m_ticketsCountImage;
    // Element n shows the count n; larger counts show the last one.
    std::vector<engine::Ref<engine::Sprite>> m_numbers;

private:
    void ShowCount();
};

class AttractionsMap : public engine::Behaviour {
public:
    void SelectAttraction(const EventsContainer::OnClickAttractionOnMap& e);
    void NoHaveTickets();
    void DisableAttractionsOnMap();
    // For scene bindings.
    void LoadAttraction();
    void MoveCameraToCenter();

    engine::Ref<Character> GetAttractionCharacter() const { return AttractionCharacter; }
    bool IsAttractionSelected() const { return m_AttractionIsSelected; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    engine::Ref<AttractionCharacterSpawner> m_characterSpawner;
    engine::Ref<engine::Transform> m_characterPoint;
    bool m_AttractionIsSelected = false;
    std::vector<engine::Ref<AttractionOnMap>> m_attractionsOnMap;
    engine::Ref<TicketsController> m_ticketsController;
    engine::Ref<Character> AttractionCharacter;

private:
    engine::tween::Tween m_switchCall;
};

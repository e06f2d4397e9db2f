/*
 * Carries a visit to the park map from the visitor's arrival to the switch to the ride scene. A
 * tapped ride plays its punch and then raises an event through EventAggregator, which the map
 * hears only while enabled and answers by spending a ticket, storing the ride and starting the
 * delayed switch. Tickets live in DataManager: the counter keeps a copy for its test and its
 * picture, refreshed by the change event. The buffer is the only link to the next scene, so
 * visitor and ride must both be written before the switch.
 */
#include "game/dreams/attractions/attractions_map.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "framework/core/buffer_manager.h"
#include "framework/scenes/scene_loader.h"
#include "framework/scenes/scene_loader_base.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/transform_utils.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(AttractionOnMap, "AttractionOnMap");
ENGINE_COMPONENT(TicketsController, "TicketsController");
ENGINE_COMPONENT(AttractionsMap, "AttractionsMap");
ENGINE_METHOD(TicketsController, AddTicket);
ENGINE_METHOD(TicketsController, AddTickets);
ENGINE_METHOD(AttractionsMap, LoadAttraction);
ENGINE_METHOD(AttractionsMap, MoveCameraToCenter);
ENGINE_METHOD(AttractionsMap, NoHaveTickets);

namespace tw = engine::tween;
using Game::Scripts::DataManager::DataManager;

// ---- ride on the map ----

void AttractionOnMap::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("AttractionType", AttractionType);
}

// The event is raised from the punch's completion, not from the tap, so the map reacts 0.3 s
// later. The callback holds a Ref and tests it, so a ride destroyed meanwhile raises nothing.
void AttractionOnMap::Action() {
    if (m_Tween.IsActive()) m_Tween.Complete();
    engine::Ref<AttractionOnMap> self(this);
    m_Tween = TransformUtils::PunchScale(*this, 0.3f).OnComplete([self] {
        if (self) EventAggregator::Invoke(EventsContainer::OnClickAttractionOnMap{self});
    });
}

void AttractionOnMap::OnDestroy() {
    m_Tween.Kill();
}

// ---- ticket counter ----

void TicketsController::Fields(engine::FieldVisitor& v) {
    v("m_ticketsCountImage", m_ticketsCountImage);
    v("m_numbers", m_numbers);
}

// Changes made while the counter was disabled went unheard, so the current value is read right
// after subscribing.
void TicketsController::OnEnable() {
    DataManager::OnTicketsValueChanged.Add(engine::Action<int>(this, &TicketsController::UpdateTicketsCount));
    UpdateTicketsCount(DataManager::Tickets());
}

void TicketsController::OnDisable() {
    DataManager::OnTicketsValueChanged.Remove(
        engine::Action<int>(this, &TicketsController::UpdateTicketsCount));
}

// This is a purchase as well as a test: each call that returns true has taken a ticket, so call it
// once per ride. The test reads the local copy, while the spending goes to DataManager, whose
// change event brings the copy up to date.
bool TicketsController::HasTicket() {
    if (m_ticketsCount <= 0) return false;
    DataManager::AddTickets(-1);
    return true;
}

void TicketsController::AddTickets(int count) {
    DataManager::AddTickets(count);
}

void TicketsController::UpdateTicketsCount(int newValue) {
    m_ticketsCount = newValue;
    ShowCount();
}

void TicketsController::ShowCount() {
    if (!m_ticketsCountImage || m_numbers.empty()) return;
    // Rewards can bring more tickets than there are digit pictures.
    const int last = static_cast<int>(m_numbers.size()) - 1;
    // The empty check above also protects this line: without pictures last would be -1, and
    // std::clamp needs its low bound not to exceed its high one. With 6 pictures a count of 9
    // shows element 5; m_ticketsCount itself stays 9.
    m_ticketsCountImage->SetSprite(m_numbers[std::clamp(m_ticketsCount, 0, last)]);
}

// ---- the map ----

void AttractionsMap::Fields(engine::FieldVisitor& v) {
    v("m_characterSpawner", m_characterSpawner);
    v("m_characterPoint", m_characterPoint);
    v("m_attractionsOnMap", m_attractionsOnMap);
    v("m_ticketsController", m_ticketsController);
}

void AttractionsMap::Start() {
    const std::string previous = Zell::SceneManagement::SceneLoaderBase::GetPreviousSceneName();
    Enums::Characters visitor;
    if (previous == "TibbySleep")
        visitor = Enums::Characters::TibbyStar;
    else if (previous == "ZinnieSleep")
        visitor = Enums::Characters::Zinnie;
    else
        visitor = Zell::BufferManager::GetVar<Enums::Characters>(AttractionBuffer::kCharacter,
                                                                 Enums::Characters::TibbyStar);
    // Written back even when it came from a sleep scene. On a later return from a ride the
    // previous scene is no longer a sleep scene, and the buffer is what keeps the same visitor.
    Zell::BufferManager::SetVar(AttractionBuffer::kCharacter, visitor);

    if (!m_characterSpawner) {
        engine::Log::Error("AttractionsMap on '" + Name() + "' has no character spawner");
        return;
    }
    AttractionCharacter = m_characterSpawner->SpawnCharacter(visitor);
    if (!AttractionCharacter) return;
    if (auto& events = AttractionCharacter->AnimationEventHandler)
        events->AddEvent("OnEndNoAnimation", engine::Action<>([] {
                             if (WishCloud::instance) WishCloud::instance->Hide();
                         }));
    engine::Transform& t = AttractionCharacter->GetTransform();
    if (m_characterPoint) t.SetPosition(m_characterPoint->Position());
    t.SetLocalScale({0.65f, 0.65f, 0.65f});
}

void AttractionsMap::OnEnable() {
    EventAggregator::AddListener<EventsContainer::OnClickAttractionOnMap>(
        this, engine::Action<const EventsContainer::OnClickAttractionOnMap&>(
                  this, &AttractionsMap::SelectAttraction));
}

void AttractionsMap::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnClickAttractionOnMap>(this);
    if (AttractionCharacter && AttractionCharacter->AnimationEventHandler)
        AttractionCharacter->AnimationEventHandler->RemoveEvent("OnEndNoAnimation");
}

// The delayed switch captures nothing of the map and so has no check of its own; killing it here
// is what stops it from changing scene after the map is gone.
void AttractionsMap::OnDestroy() {
    m_switchCall.Kill();
}

void AttractionsMap::SelectAttraction(const EventsContainer::OnClickAttractionOnMap& e) {
    // Must come before the ticket test, because that test spends. If two rides are tapped within
    // one punch, both events arrive, and the second is dropped here without costing a ticket.
    if (m_AttractionIsSelected) return;
    if (!m_ticketsController) {
        engine::Log::Error("AttractionsMap on '" + Name() + "' has no ticket counter");
        return;
    }
    // A refusal leaves the selected flag unset and the rides tappable, so the player can try again
    // once tickets arrive.
    if (!m_ticketsController->HasTicket()) {
        NoHaveTickets();
        return;
    }
    if (WishCloud::instance && WishCloud::instance->IsActive()) WishCloud::instance->Hide();
    DisableAttractionsOnMap();
    m_AttractionIsSelected = true;
    if (e.Value) Zell::BufferManager::SetVar(AttractionBuffer::kAttraction, e.Value->AttractionType);
    if (AttractionCharacter) AttractionCharacter->YesAnim();
    m_switchCall = tw::DelayedCall(
        2,
        [] {
            engine::Log::Info("Animation complete!");
            Zell::SceneLoader::SwitchToScene(Zell::Scenes::TibbyAttractions, -1);
        },
        true);
}

void AttractionsMap::NoHaveTickets() {
    if (AttractionCharacter) AttractionCharacter->NoAnim();
    if (WishCloud::instance) WishCloud::instance->Show();
}

void AttractionsMap::DisableAttractionsOnMap() {
    for (auto& item : m_attractionsOnMap)
        if (item) item->SetClick(false);
}

// Unlike SelectAttraction, this spends no ticket and stores no ride, so the buffer keeps whatever
// ride it already held.
void AttractionsMap::LoadAttraction() {
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::TibbyAttractions, -1);
}

void AttractionsMap::MoveCameraToCenter() {
    auto camera = engine::Camera::Main();
    if (!camera) return;
    tw::MoveY(camera->GetTransform(), 0, 6).SetEase(tw::Ease::InOutCubic);
}

/*
 * Hides the thread, lets the player look for it and hands the find over to the sewing minigame.
 * Start lays out the room, and Mission unlocks the lockers and walks Mom over; her arrival leads
 * to Searching, which subscribes to the pick event and makes the thread tappable. A tap travels
 * from PickableItem through EventAggregator back into Pick, whose chain of callbacks flies the
 * item, shuts the doors, seats Mom and starts the sewing. The action given to the minigame patches
 * the shirt and ends the step. The lockers are reached through the static TabController::instance,
 * which Awake sets.
 */
#include "game/quests/laundry/thread_search.h"

#include <string>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller_base.h"
#include "game/frame/characters.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/tab.h"
#include "game/quests/laundry/sewing.h"
#include "game/quests/laundry/shirts.h"
#include "game/tutorials/hints.h"
#include "game/widgets/small_widgets.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(PickableItem, "PickableItem");
ENGINE_COMPONENT(PropsGenerator, "PropsGenerator");
ENGINE_COMPONENT(TabController, "TabController");
ENGINE_COMPONENT(MotherMissionSearchItems, "MotherMissionSearchItems");
ENGINE_METHOD(MotherMissionSearchItems, GenerateItemsPosition);
ENGINE_METHOD(MotherMissionSearchItems, MomSeat);
ENGINE_METHOD(MotherMissionSearchItems, MomStandUp);
ENGINE_METHOD(TabController, EnableAllTabs);
ENGINE_METHOD(TabController, DisableAllTabs);
ENGINE_METHOD(TabController, CloseAllTabs);

Ref<TabController> TabController::instance;
// A static outlives the controller it points to, so the reset hook empties it.
ENGINE_STATIC_RESET([] { TabController::instance.Reset(); });

// ---- the thread ----

void PickableItem::Action() {
    // The item knows nothing of the step; it sends a reference to itself, so the listener can work
    // on whichever item was tapped.
    EventAggregator::Invoke(EventsContainer::OnPickItem{Ref<PickableItem>(this)});
}

engine::tween::Tween PickableItem::MoveToPosition(engine::Vector3 position, float duration) {
    return tw::Move(GetTransform(), position, duration);
}

void PickableItem::SetParent(engine::Transform* parent) {
    GetTransform().SetParent(parent);
}

// ---- props ----

void PropsGenerator::Fields(engine::FieldVisitor& v) {
    v("m_propsTemplates", m_propsTemplates);
    v("m_propsSpawnPoints", m_propsSpawnPoints);
}

void PropsGenerator::SpawnProps(engine::Transform* pointToRemove) {
    // Places are matched by address and erased from the member list for good, so a later
    // SpawnProps() leaves this one out too.
    std::erase_if(m_propsSpawnPoints, [pointToRemove](const Ref<engine::Transform>& p) { return p.Get() == pointToRemove; });
    SpawnProps();
}

void PropsGenerator::SpawnProps() {
    for (auto& point : m_propsSpawnPoints) {
        if (!point) continue;
        if (m_propsTemplates.empty()) {
            engine::Log::Error("PropsGenerator: fewer props than places; the places left stay empty.");
            return;
        }
        // Draws without putting back: the upper bound is exclusive, so three props give an index
        // from 0 to 2, and after the erase the next place draws from two. The empty check above
        // keeps the range from being empty.
        const int i = engine::Random::Range(0, static_cast<int>(m_propsTemplates.size()));
        auto prop = m_propsTemplates[i];
        m_propsTemplates.erase(m_propsTemplates.begin() + i);
        // The listed object itself is moved to the place, not a copy of it. An empty entry still
        // uses up its place, which then stays bare.
        if (prop) prop->GetTransform().SetPosition(point->Position());
    }
}

// ---- lockers ----

void TabController::Fields(engine::FieldVisitor& v) {
    v("m_tabs", m_tabs);
}

void TabController::Awake() {
    instance = Ref<TabController>(this);
    // The lockers start locked; the step's Mission unlocks them.
    DisableAllTabs();
}

void TabController::DisableAllTabs() {
    for (auto& tab : m_tabs)
        if (tab) tab->DisableTab();
}

void TabController::EnableAllTabs() {
    for (auto& tab : m_tabs)
        if (tab) tab->EnableTab();
}

void TabController::CloseAllTabs() {
    // Closing goes through OpenTab, so the TabIsOpen check matters: a tab that is already shut has
    // to be left alone.
    for (auto& tab : m_tabs)
        if (tab && tab->TabIsOpen()) tab->OpenTab();
}

// ---- the step ----

void MotherMissionSearchItems::Fields(engine::FieldVisitor& v) {
    v("m_propsGenerator", m_propsGenerator);
    v("m_shirt", m_shirt);
    v("m_sewMinigame", m_sewMinigame);
    v("m_motherPosition", m_motherPosition);
    v("m_lockers", m_lockers);
    v("m_threads", m_threads);
    v("m_threadsPosition", m_threadsPosition);
    v("m_chair", m_chair);
    v("m_prepareToSitPos", m_prepareToSitPos);
}

void MotherMissionSearchItems::Mission() {
    // Hands over the index as it stands now; it is -1 if no shirt was chosen.
    if (m_sewMinigame && m_shirt) m_sewMinigame->Init(m_shirt->m_activeShirtIndex);
    if (TabController::instance) TabController::instance->EnableAllTabs();
    // The walk takes time, so the callback holds the step weakly and does nothing if the step is
    // gone when Mom arrives.
    WalkMom(m_motherPosition.Get(), [weak = Kitchen::Weak(*this)] {
        if (auto self = Kitchen::Lock(weak)) self->Searching();
    });
}

void MotherMissionSearchItems::Searching() {
    Zell::Audio::AudioControllerBase::PlayVoice("ts_dz-61", 1, false);
    if (m_threads)
        HelperTutorial::Show(5, HelperType::Tap, std::string("ts_dz-62"), std::nullopt, std::string(),
                             {m_threads->GetTransform().Position()});
    Kitchen::CloudShow(0, 0);
    // Subscribes before the thread becomes tappable below, so the first tap finds a listener. The
    // lambda captures a bare this, so the subscription must not outlive the step; OnDisable
    // removes it by the same key.
    EventAggregator::AddListener<EventsContainer::OnPickItem>(
        this, [this](const EventsContainer::OnPickItem& record) { Pick(record); });
    ChairClick(true);
    if (m_threads) m_threads->SetClick(true);
}

void MotherMissionSearchItems::Start() {
    GenerateItemsPosition();
    // Opens the gate in MomSeat, which ignores calls until the layout is done.
    m_searchItems = true;
}

void MotherMissionSearchItems::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnPickItem>(this);
}

void MotherMissionSearchItems::GenerateItemsPosition() {
    // Without places the thread stays where it stands and props go to the full list of spawn
    // points.
    if (!m_lockers || m_lockers->ChildCount() == 0) {
        engine::Log::Error("MotherMissionSearchItems: the lockers hold no place for the thread.");
        if (m_propsGenerator) m_propsGenerator->SpawnProps();
        return;
    }
    // With four children the index runs from 0 to 3. The chosen child is excluded from the props
    // by address, so the spawn points must list the same transforms as the children of m_lockers,
    // or a prop may land on the thread.
    auto& place = m_lockers->GetChild(engine::Random::Range(0, m_lockers->ChildCount()));
    if (m_propsGenerator) m_propsGenerator->SpawnProps(&place);
    if (m_threads) m_threads->GetTransform().SetPosition(place.Position());
}

void MotherMissionSearchItems::ChairClick(bool allowed) {
    if (!m_chair) return;
    if (auto chair = m_chair->GetSceneObject().GetComponent<InteractableObject>()) chair->clickAllowed = allowed;
}

void MotherMissionSearchItems::Pick(const EventsContainer::OnPickItem& record) {
    HelperTutorial::Stop();
    auto item = record.Value;
    if (!item) return;
    engine::Log::Info("MotherMissionSearchItems: picked " + item->Name());
    Kitchen::CloudHide();
    LayerController::SetOrderInLayer(item->GetSceneObject(), 100, LayerController::LayerDirection::Min);
    // With no target set the item pops on the spot, and the callback that carries the step on
    // still runs.
    const engine::Vector3 target = m_threadsPosition ? m_threadsPosition->Position() : item->GetTransform().Position();
    Ref<MotherMissionSearchItems> self(this);
    Laundry::PopTo(item->GetTransform(), target, {0.2f, 0.5f, false}, [self, item] {
        // The step may have ended or gone during the flight, so both are checked again before
        // going on.
        if (!self || self->IsEnd()) return;
        engine::Log::Info("MiniGame!");
        if (TabController::instance) TabController::instance->CloseAllTabs();
        // If Mom already sits, 1.2 seconds are enough; otherwise she is sent to the chair now and
        // gets 0.7 seconds more before the minigame starts.
        float delay = 1.2f;
        if (!self->m_momIsSeat) {
            self->MomSeat();
            delay = 1.9f;
        }
        Kitchen::AfterRealtime(*self, delay, [self, item] {
            if (!self) return;
            // The minigame keeps this action: it holds the step weakly.
            auto sewn = [weak = Kitchen::Weak(*self), item] {
                auto self = Kitchen::Lock(weak);
                if (!self || self->IsEnd()) return;
                // The item is hidden, Mom stands up and the patch appears before EndOnce, so the
                // step's results are in place when it ends.
                if (item) item->GetSceneObject().SetActive(false);
                self->MomStandUp();
                if (auto shirt = self->m_shirt ? self->m_shirt->GetShirt() : Ref<Shirt>()) shirt->EnablePatch();
                self->EndOnce();
            };
            // Without a minigame the sewing counts as done at once, so the step can still end.
            if (self->m_sewMinigame)
                self->m_sewMinigame->StartMinigame(sewn);
            else
                sewn();
        });
    });
}

void MotherMissionSearchItems::MomSeat() {
    if (!m_searchItems || m_momIsSeat) return;
    // Set when the walk begins, not on arrival, so a second tap on the chair, or Pick coming in
    // meanwhile, does not start another walk.
    m_momIsSeat = true;
    ChairClick(false);
    WalkMom(m_prepareToSitPos.Get(), [] {
        if (auto mom = Characters::Mother::instance) mom->SitDown();
    });
}

// Leaves m_momIsSeat true, so MomSeat does not send her back to the chair after the sewing.
void MotherMissionSearchItems::MomStandUp() {
    if (auto mom = Characters::Mother::instance) mom->StandUp();
}

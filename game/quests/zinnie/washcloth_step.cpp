/*
 * Runs the washcloth step in two phases, watering and then searching. A tapped Crane just raises
 * an event; the mission decides whether to accept it, starts the water and enters the search when
 * the crane reports completion. Picked items then move one after another to a point by the bath,
 * and the next one is enabled on arrival. When no further item is wanted, the last one tilts, goes
 * home and the step ends.
 */
#include "game/quests/zinnie/washcloth_step.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/quests/zinnie/bath_common.h"
#include "game/quests/zinnie/bath_items.h"
#include "game/widgets/wish_cloud.h"

ENGINE_COMPONENT(Crane, "Crane");
ENGINE_COMPONENT(ZinnieMissionSearchWashcloth, "ZinnieMissionSearchWashcloth");

namespace tw = engine::tween;

// ---- the water tap ----

void Crane::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_WateringTime", m_WateringTime);
    v("m_Animator", m_Animator);
}

// Announces the tap without starting the water, so a tap in the wrong phase has no effect on the
// crane.
void Crane::Action() { EventAggregator::Invoke(EventsContainer::OnTapCrane{engine::Ref<Crane>(this)}); }

Crane& Crane::OnComplete(engine::Action<> action) {
    m_OnComplete = std::move(action);
    return *this;
}

// Runs the water for m_WateringTime and then calls m_OnComplete. That action is looked up when the
// time is over, so it can be assigned after this call, as TapCrane does. m_Running isn't tested
// here; repeated taps are held off by the mission's m_CanUse.
Crane& Crane::Activate() {
    ZinnieBath::Effect("water sink");
    if (m_Animator) m_Animator->SetBool("Run", true);
    m_Running = true;
    engine::Ref<Crane> self(this);
    tw::DelayedCall(
        m_WateringTime,
        [self] {
            if (!self) return;
            if (self->m_Animator) self->m_Animator->SetBool("Run", false);
            self->m_Running = false;
            if (self->m_OnComplete) self->m_OnComplete();
        },
        true);
    return *this;
}

// ---- the step ----

void ZinnieMissionSearchWashcloth::Fields(engine::FieldVisitor& v) {
    v("m_Bath", m_Bath);
    v("m_TimeDelayForHelp", m_TimeDelayForHelp);
}

void ZinnieMissionSearchWashcloth::Awake() {
    // The drop point lies beside the bath: a bath at (1, -2) gives (3.5, -1).
    if (m_Bath) m_BathPosition = {m_Bath->Position().x + 2.5f, m_Bath->Position().y + 1};
}

void ZinnieMissionSearchWashcloth::OnEnable() {
    MissionBase::OnEnable();
    engine::Ref<ZinnieMissionSearchWashcloth> self(this);
    EventAggregator::AddListener<EventsContainer::OnTapCrane>(this, [self](const auto& e) {
        if (self) self->TapCrane(e);
    });
    EventAggregator::AddListener<EventsContainer::OnPickInteractiveItem>(this, [self](const auto& e) {
        if (self) self->PickInteractiveItem(e);
    });
}

void ZinnieMissionSearchWashcloth::OnDisable() {
    EventAggregator::RemoveListener<EventsContainer::OnTapCrane>(this);
    EventAggregator::RemoveListener<EventsContainer::OnPickInteractiveItem>(this);
}

void ZinnieMissionSearchWashcloth::Mission() {
    if (auto cloud = WishCloud::instance) {
        cloud->Show();
        cloud->ShowElement(2, 0);
    }
    ZinnieBath::SayLine(m_Voice, "ts_dz-42");
    ReloadCoroutine(TapHelpTimer());
}

// Speaks once per load; TapCrane stops it when the water is turned on in time.
engine::Routine ZinnieMissionSearchWashcloth::TapHelpTimer() {
    co_yield engine::WaitForSeconds{m_TimeDelayForHelp};
    ZinnieBath::SayLine(m_Voice, "ts_dz-43");
}

void ZinnieMissionSearchWashcloth::TapCrane(const EventsContainer::OnTapCrane& e) {
    if (!m_CanUse || m_CurrentState != State::Watering || !e.Value) return;
    DisableHelperCoroutine();
    if (auto cloud = WishCloud::instance) cloud->Hide();
    // Stays false while the water runs, so a second tap can't restart it. The completion callback
    // frees it together with the change to Searching, which from then on shuts out further crane
    // taps.
    m_CanUse = false;
    engine::Ref<ZinnieMissionSearchWashcloth> self(this);
    e.Value->Activate();
    e.Value->m_OnComplete = engine::Action<>([self] {
        if (!self) return;
        self->m_CanUse = true;
        self->m_CurrentState = State::Searching;
        if (auto cloud = WishCloud::instance) {
            cloud->ShowNextElement(2);
            cloud->Show();
        }
        if (auto controller = InteractiveItemsController::instance) {
            auto first = controller->CurrentInteractiveItem();
            if (!first) first = controller->CurrentInteractiveItem();
            if (first) first->SetEnabled(true);
        }
        ZinnieBath::SayLine(self->m_Voice, "ts_dz-44");
        self->ReloadCoroutine(ZinnieBath::HintWantedItem(self->m_TimeDelayForHelp));
    });
}

void ZinnieMissionSearchWashcloth::PickInteractiveItem(const EventsContainer::OnPickInteractiveItem& e) {
    if (!m_CanUse || m_CurrentState != State::Searching || !e.Value) return;
    if (!ZinnieBath::IsWanted(e.Value)) return;
    engine::Ref<InteractiveItem> item = e.Value;
    // Locks picking for the 1 second move, so two items can't be on their way at once.
    m_CanUse = false;
    ZinnieBath::HandOver(*this, item, m_TimeDelayForHelp);
    engine::Ref<ZinnieMissionSearchWashcloth> self(this);
    tw::Move(item->GetTransform(), {m_BathPosition.x, m_BathPosition.y, 0}, 1).OnComplete([self, item] {
        auto controller = InteractiveItemsController::instance;
        if (!self || !item || !controller) return;
        self->m_CanUse = true;
        // Asked for after the hand-over: a result means the search goes on and the picked item
        // stays by the bath, while null means this was the last one.
        if (auto next = controller->CurrentInteractiveItem()) {
            if (!item->PlayVoice().empty()) ZinnieBath::SayLine(self->m_Voice, item->PlayVoice());
            next->SetEnabled(true);
            if (auto cloud = WishCloud::instance) cloud->ShowNextElement(2);
            return;
        }
        tw::Rotate(item->GetTransform(), {0, 0, 45}, 2).OnComplete([self, item] {
            if (!item) return;
            if (auto cloud = WishCloud::instance) cloud->Hide();
            // Turning back and moving home run side by side for 1 second, after the 2 second tilt
            // to 45 degrees.
            tw::Rotate(item->GetTransform(), item->StartRotation, 1);
            tw::Move(item->GetTransform(), item->DefaultPosition, 1).OnComplete([item] {
                if (item) LayerController::SetInitialParams(item->GetSceneObject());
            });
            // Called as the return starts, without waiting for it. That is why the move's callback
            // above holds just the item and can restore its layers without the mission.
            if (self) self->End();
        });
    });
}

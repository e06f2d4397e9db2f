/*
 * Runs the one-at-a-time hand-over of items through events. An item reports that it was picked, by
 * a tap or by the end of a drag, and leaves the outcome to whoever listens. The controller keeps
 * one ordered list per phase, and the front entry of the current list is the wanted item. Taking
 * an item and moving to the next phase are separate calls, so the order in which the controller is
 * asked matters.
 */
#include "game/quests/zinnie/bath_items.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "game/frame/event_aggregator.h"

ENGINE_COMPONENT(InteractiveItem, "InteractiveItem");
ENGINE_COMPONENT(ZinnieInteractiveItem, "ZinnieInteractiveItem");
ENGINE_COMPONENT(InteractiveItemsController, "InteractiveItemsController");
ENGINE_METHOD(ZinnieInteractiveItem, ShowSilhouette);

engine::Ref<InteractiveItemsController> InteractiveItemsController::instance;
ENGINE_STATIC_RESET([] { InteractiveItemsController::instance.Reset(); });

using HelperCallRecord = EventsContainer::OnHelperCall<InteractiveItem>;
using HelperOffRecord = EventsContainer::OnHelperOff<InteractiveItem>;

// ---- tappable item ----

void InteractiveItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("Angle", Angle);
    v("Limb", Limb);
    v("ScaleInHand", ScaleInHand);
    v("m_NextPlayVoice", m_NextPlayVoice);
}

void InteractiveItem::Awake() {
    DefaultPosition = GetTransform().Position();
    StartScale = GetTransform().LocalScale();
}

void InteractiveItem::OnEnable() {
    // The listeners hold a Ref and test it, so a call that arrives after the item is destroyed
    // does nothing.
    engine::Ref<InteractiveItem> self(this);
    EventAggregator::AddListener<HelperCallRecord>(this, [self](const HelperCallRecord& e) {
        if (self) self->HelperCall(e);
    });
    EventAggregator::AddListener<HelperOffRecord>(this, [self](const HelperOffRecord& e) {
        if (self) self->HelperDisable(e);
    });
}

void InteractiveItem::OnDisable() {
    EventAggregator::RemoveListener<HelperCallRecord>(this);
    EventAggregator::RemoveListener<HelperOffRecord>(this);
}

void InteractiveItem::Action() {
    EventAggregator::Invoke(EventsContainer::OnPickInteractiveItem{engine::Ref<InteractiveItem>(this)});
}

void InteractiveItem::HelperCall(const HelperCallRecord& e) {
    // The record reaches every listening item, so each compares it with itself; an empty record
    // matches none.
    if (e.Value.Get() == this) EnableHelper(1.2f);
}

void InteractiveItem::HelperDisable(const HelperOffRecord& e) {
    if (e.Value) DisableHelper(e.Value->GetTransform());
}

// ---- dragged item ----

void ZinnieInteractiveItem::Fields(engine::FieldVisitor& v) {
    InteractiveItem::Fields(v);
    v("_silhouette", _silhouette);
    v("_drag", _drag);
}

void ZinnieInteractiveItem::OnEnable() {
    // The base OnEnable is not called, so this item does not listen for hint records. Without a
    // drag handle there is nothing to set up.
    if (!_drag) return;
    engine::Ref<ZinnieInteractiveItem> self(this);
    m_DragListeners.Add(
        *_drag,
        engine::Action<>([self] {
            if (self) self->ShowSilhouette();
        }),
        engine::Action<>([self] {
            // Action disables the component, so this test keeps a second drag end from reporting
            // the same item again.
            if (self && self->Enabled()) self->Action();
        }));
    // Action switches dragging off; enabling the item again makes it draggable once more.
    _drag->m_CanDrag = true;
}

void ZinnieInteractiveItem::OnDisable() {
    m_DragListeners.Remove(_drag);
}

void ZinnieInteractiveItem::ShowSilhouette() {
    if (_silhouette) _silhouette->SetActive(true);
}

void ZinnieInteractiveItem::Action() {
    if (_drag) _drag->m_CanDrag = false;
    if (_silhouette) _silhouette->SetActive(false);
    InteractiveItem::Action();
    // Disabling comes after the pick is reported, so the item ends up disabled even if a listener
    // enabled it during that call.
    SetEnabled(false);
}

// ---- controller ----

void InteractiveItemsController::Fields(engine::FieldVisitor& v) {
    v("m_CurrentPhase", m_CurrentPhase);
    v("m_InteractiveItemsPhaseOne", m_InteractiveItemsPhaseOne);
    v("m_InteractiveItemsPhaseTwo", m_InteractiveItemsPhaseTwo);
    v("m_InteractiveItemsPhaseTree", m_InteractiveItemsPhaseTree);
}

void InteractiveItemsController::Awake() { instance = engine::Ref<InteractiveItemsController>(this); }

std::vector<engine::Ref<InteractiveItem>>& InteractiveItemsController::List(Phase phase) {
    switch (phase) {
        case Phase::One: return m_InteractiveItemsPhaseOne;
        case Phase::Two: return m_InteractiveItemsPhaseTwo;
        default: return m_InteractiveItemsPhaseTree;
    }
}

const std::vector<engine::Ref<InteractiveItem>>& InteractiveItemsController::List(Phase phase) const {
    // The cast only reuses the switch above, which picks a list and writes nothing.
    return const_cast<InteractiveItemsController*>(this)->List(phase);
}

// Asking can change the phase, one step per call. With One and Two empty and item A in Tree, the
// first call answers none and moves to Two, the second answers none and moves to Tree, and the
// third answers A. An empty Tree keeps answering none.
engine::Ref<InteractiveItem> InteractiveItemsController::CurrentInteractiveItem() {
    auto& list = List(m_CurrentPhase);
    if (!list.empty()) return list.front();
    if (m_CurrentPhase == Phase::One) m_CurrentPhase = Phase::Two;
    else if (m_CurrentPhase == Phase::Two) m_CurrentPhase = Phase::Tree;
    return {};
}

void InteractiveItemsController::RemoveCurrentInteractiveItem() {
    auto& list = List(m_CurrentPhase);
    // Taking the last item leaves the phase as it is. The count then reads 0, and IsWanted refuses
    // every item, until CurrentInteractiveItem is called and moves the phase on.
    if (!list.empty()) list.erase(list.begin());
}

int InteractiveItemsController::CountCurrentPhaseInteractiveItem() const {
    return static_cast<int>(List(m_CurrentPhase).size());
}

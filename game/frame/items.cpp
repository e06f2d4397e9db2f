/*
 * Turns pointer input into clicks and drags on world colliders. A button remembers a press on
 * itself and clicks when the release is close enough; a tappable item then filters the click,
 * announces it and runs Action, which SpriteChangedItem uses to step through its states. Drag
 * items share one static lock: StartDrag takes it, Update moves the item while the drag lasts, and
 * a release, disabling or destruction gives it back.
 */
#include "game/frame/items.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/physics2d/physics.h"
#include "engine/render/camera.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/extensions.h"
#include "game/frame/tween_extensions.h"

ENGINE_COMPONENT(ActionItemBase, "ActionItemBase");
ENGINE_COMPONENT(DragItemBase, "DragItemBase");
ENGINE_COMPONENT(SpriteChangedItem, "SpriteChangedItem");
ENGINE_METHOD(ActionItemBase, SetClick);
ENGINE_METHOD(ActionItemBase, ClearClick);
ENGINE_METHOD(DragItemBase, StartDrag);
ENGINE_METHOD(DragItemBase, DisableDrag);

engine::Ref<DragItemBase> DragItemBase::m_DraggedItem;
ENGINE_STATIC_RESET([] { DragItemBase::m_DraggedItem.Reset(); });

// ---- press and release ----

void WorldSpaceButton::Fields(engine::FieldVisitor& v) {
    v("differenceMousePos", differenceMousePos);
    v("OnMouseDown", OnMouseDown);
    v("raycastAll", raycastAll);
}

// A press elsewhere leaves isClicked as it was: a later release here near the
// old press still clicks.
void WorldSpaceButton::Update() {
    const auto& pointer = engine::Input::PrimaryPointer();
    if (pointer.down && Extensions::IsHit<WorldSpaceButton>(this, raycastAll)) {
        MousePos = pointer.position;
        isClicked = true;
        // Press mode clicks at once and clears isClicked first, so the later release does not
        // click again.
        if (OnMouseDown) {
            isClicked = false;
            OnClick();
        }
        return;
    }
    // The distance test is strict: with the default 70, a release 69 pixels from the press clicks
    // and one at 70 does not.
    if (pointer.up && Extensions::IsHit<WorldSpaceButton>(this, raycastAll) && isClicked &&
        engine::Vector2::Distance(MousePos, pointer.position) < differenceMousePos) {
        isClicked = false;
        OnClick();
    }
}

// ---- tappable item ----

void ActionItemBase::Fields(engine::FieldVisitor& v) {
    WorldSpaceButton::Fields(v);
    v("once", once);
    v("clickAllowed", clickAllowed);
    v("m_ButtonClickSound", m_ButtonClickSound);
    v("WhenClick", WhenClick);
}

void ActionItemBase::Start() {
    engine::Transform& t = GetTransform();
    DefaultPosition = t.Position();
    StartScale = t.LocalScale();
    StartRotation = t.EulerAngles();
}

void ActionItemBase::OnClick() {
    if (!clickAllowed || (once && clicked)) return;
    if (m_ButtonClickSound) Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false);
    // Set before the handlers run, so a once-item already counts as used if one of them leads back
    // here. The bus comes first, then WhenClick, then Action, so listeners see the item before its
    // own reaction.
    clicked = true;
    EventAggregator::Invoke(EventsContainer::OnItemClick<ActionItemBase>{engine::Ref<ActionItemBase>(this)});
    WhenClick.Invoke();
    Action();
}

void ActionItemBase::StartPulse(float multiplier) {
    HelperTween = TweenExtensions::Pulse(GetTransform(), multiplier, 0.5f).SetEase(engine::tween::Ease::InBack);
}

void ActionItemBase::EnableHelper(float multiplier) {
    if (!HelperTween.IsActive()) {
        StartPulse(multiplier);
        return;
    }
    // The copied handle ties the callback to the pulse running now. Odd loop counts return; at 2
    // that pulse is killed and one with the new multiplier starts, which carries no such callback,
    // so the swap happens once.
    const engine::tween::Tween pulse = HelperTween;
    HelperTween.OnStepComplete([this, pulse, multiplier] {
        if (pulse.CompletedLoops() % 2 != 0) return;
        pulse.Kill();
        StartPulse(multiplier);
    });
}

void ActionItemBase::DisableHelper(engine::Transform& transform) {
    TweenExtensions::StopPulse(HelperTween, GetTransform(), StartScale, &transform == &GetTransform());
}

// ---- draggable item ----

namespace {
bool PointerWorld(engine::Vector3& out) {
    auto camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    out = camera->ScreenToWorldPoint({p.x, p.y, 0});
    return true;
}

engine::SceneObject* ObjectUnderPointer() {
    engine::Vector3 world;
    if (!PointerWorld(world)) return nullptr;
    auto hit = engine::physics2d::Physics::Raycast({world.x, world.y}, engine::Vector2::Zero(), 0);
    if (!hit || !hit.collider) return nullptr;
    return &hit.collider->GetSceneObject();
}
}  // namespace

void DragItemBase::DragEvents::Fields(engine::FieldVisitor& v) {
    v("OnStartDrag", OnStartDrag);
    v("OnEndDrag", OnEndDrag);
}

void DragItemBase::Fields(engine::FieldVisitor& v) {
    v("m_CanDrag", m_CanDrag);
    v("Events", Events);
}

// A new scene starts with nothing dragged.
void DragItemBase::Awake() {
    m_DraggedItem.Reset();
}

void DragItemBase::Update() {
    if (!m_CanDrag) return;
    // Leaves before the press is read, so of two overlapping items the first to update takes the
    // drag.
    if (m_DraggedItem && m_DraggedItem.Get() != this) return;
    const auto& pointer = engine::Input::PrimaryPointer();
    // Testing all colliders lets an item be picked up from beneath another.
    if (pointer.down && Extensions::IsHit<DragItemBase>(this, true)) StartDrag();
    if (!m_IsDraged) return;
    engine::Vector3 world;
    if (PointerWorld(world)) {
        engine::Transform& t = GetTransform();
        t.SetPosition({world.x, world.y, t.Position().z});
    }
    OnDrag(ObjectUnderPointer());
    // Checked after OnDrag, so the release frame still moves the item and reports what is under
    // the pointer before the drag ends.
    if (pointer.up) DisableDrag();
}

void DragItemBase::StartDrag() {
    if (m_DraggedItem && m_DraggedItem.Get() != this) return;
    m_DraggedItem = engine::Ref<DragItemBase>(this);
    OnStartDrag(&GetSceneObject());
    Events.OnStartDrag.Invoke();
    m_IsDraged = true;
}

void DragItemBase::DisableDrag() {
    // The lock and flag are cleared before the callbacks, so an end handler can start another
    // item's drag.
    m_DraggedItem.Reset();
    m_IsDraged = false;
    OnEndDrag(ObjectUnderPointer());
    Events.OnEndDrag.Invoke();
}

// An item gone mid-drag would otherwise hold the lock for the rest of the run.
void DragItemBase::ReleaseLock() {
    // Compared with this item, so disabling an idle one leaves another's drag alone. No end events
    // are sent on this path.
    if (m_DraggedItem.Get() == this) m_DraggedItem.Reset();
    m_IsDraged = false;
}

void DragItemBase::OnDisable() {
    ReleaseLock();
}

void DragItemBase::OnDestroy() {
    ReleaseLock();
}

void DragListeners::Add(DragItemBase& drag, engine::Action<> onStart, engine::Action<> onEnd) {
    OnStart = std::move(onStart);
    OnEnd = std::move(onEnd);
    drag.Events.OnStartDrag.AddListener(OnStart);
    drag.Events.OnEndDrag.AddListener(OnEnd);
}

void DragListeners::Remove(const engine::Ref<DragItemBase>& drag) {
    if (!drag.IsSet()) return;
    drag->Events.OnStartDrag.RemoveListener(OnStart);
    drag->Events.OnEndDrag.RemoveListener(OnEnd);
    OnStart = {};
    OnEnd = {};
}

// ---- states ----

void SpriteChangedItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("m_States", m_States);
    v("m_StateIndex", m_StateIndex);
}

void SpriteChangedItem::Action() {
    if (m_States.empty()) return;
    const int last = static_cast<int>(m_States.size()) - 1;
    // With three states, index 1 goes to 2 and 2 wraps to 0; a stored index of -5 becomes -4,
    // which the next line raises to 0.
    m_StateIndex = Extensions::IncrementIndexRange(m_StateIndex, 0, last);
    if (m_StateIndex < 0) m_StateIndex = 0;
    const auto shown = m_States[static_cast<size_t>(m_StateIndex)];
    // Compares objects rather than slots, because a list may name one object twice: for A, B, A at
    // index 0, a slot test would switch A on and then off again at slot 2.
    const auto first = std::find(m_States.begin(), m_States.end(), shown);
    for (auto it = m_States.begin(); it != m_States.end(); ++it) {
        if (!*it) continue;
        const bool isShown = std::find(m_States.begin(), m_States.end(), *it) == first;
        (*it)->SetActive(isShown);
    }
}

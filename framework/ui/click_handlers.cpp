/*
 * Turns clicks and toggles on UI objects into calls on the handler components. PointerClickBase
 * receives pointer events itself and filters them by the state of a Selectable, while
 * ButtonClickHandler and ToggleButton subscribe to a Button or Toggle in Awake and unsubscribe in
 * OnDestroy. The pause buttons only supply their own OnButtonClick, which passes the request to
 * PauseManager. LayoutRectUtils moves a pivot to the centre without moving the element on screen.
 */
#include "framework/ui/click_handlers.h"

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/selectable.h"
#include "framework/core/pause_manager.h"

namespace Zell {

namespace {
// Unscaled time lets the element's animation go on when the time scale is zero. The object may
// lack an Animator, and CenterPivot accepts a null rect.
void PrepareElement(engine::Behaviour& self, engine::RectTransform*& rect, bool centerPivot) {
    rect = self.GetSceneObject().GetRectTransform();
    if (auto animator = self.GetSceneObject().GetComponent<engine::anim::Animator>())
        animator->SetUpdateMode(engine::anim::AnimatorUpdateMode::UnscaledTime);
    if (centerPivot) LayoutRectUtils::CenterPivot(rect);
}
}  // namespace

// ---- pointer clicks ----

void PointerClickBase::Awake() {
    selectable = GetSceneObject().GetComponent<engine::ui::Selectable>();
}

void PointerClickBase::OnPointerClick(engine::ui::PointerEvent& e) {
    // An object without a Selectable has nothing to block it, so its clicks always pass.
    if (selectable && !selectable->IsInteractable()) return;
    Click(&e);
}

PointerClickHandler& PointerClickHandler::OnClick(ClickEvent::Listener action) {
    click.AddListener(std::move(action));
    return *this;
}

void PointerClickHandler::Click(engine::ui::PointerEvent* eventData) {
    if (click.ListenerCount() > 0 || click.PersistentCount() > 0) click.Invoke(eventData);
}

void PointerClickHandler::Fields(engine::FieldVisitor& v) {
    v("click", click);
}

// ---- button ----

void ButtonClickHandler::Fields(engine::FieldVisitor& v) {
    v("center_pivot", center_pivot);
    v("button", button);
}

void ButtonClickHandler::Awake() {
    // A button set through Fields is kept; the search on the own object is only the fallback.
    if (!button) button = GetSceneObject().GetComponent<engine::ui::Button>();
    if (button) {
        button->OnClick().AddListener(engine::Action<>(this, &ButtonClickHandler::OnButtonClick));
        m_Listening = true;
    } else {
        engine::Log::Error(Name() + ": a button click handler needs a Button on its object");
    }
    PrepareElement(*this, rectTransform, center_pivot);
}

void ButtonClickHandler::OnDestroy() {
    // Removal builds a new Action from the same object and method as Awake did, so the two must be
    // changed together. The flag skips it when Awake never subscribed.
    if (m_Listening && button)
        button->OnClick().RemoveListener(engine::Action<>(this, &ButtonClickHandler::OnButtonClick));
    m_Listening = false;
}

// ---- toggle ----

void ToggleButton::Fields(engine::FieldVisitor& v) {
    v("toggle", toggle);
    v("center_pivot", center_pivot);
}

void ToggleButton::Awake() {
    if (!toggle) toggle = GetSceneObject().GetComponent<engine::ui::Toggle>();
    if (toggle) {
        toggle->OnValueChanged().AddListener(engine::Action<bool>(this, &ToggleButton::OnValueChanged));
        m_Listening = true;
    } else {
        engine::Log::Error(Name() + ": a toggle button needs a Toggle on its object");
    }
    // Runs even without a Toggle, so rectTransform and the pivot are set up in either case.
    PrepareElement(*this, rectTransform, center_pivot);
}

void ToggleButton::OnDestroy() {
    if (m_Listening && toggle)
        toggle->OnValueChanged().RemoveListener(engine::Action<bool>(this, &ToggleButton::OnValueChanged));
    m_Listening = false;
}

void ToggleButton::SetToggle(bool param) {
    if (toggle) toggle->SetIsOn(param);
}

// ---- pause buttons ----

void PauseButton::Fields(engine::FieldVisitor& v) {
    // The base fields go first; without this call center_pivot and button would not be visited for
    // a PauseButton.
    ButtonClickHandler::Fields(v);
    v("pause", pause);
}

void PauseButton::OnButtonClick() {
    PauseManager::SetPause(pause);
}

void PauseToggleButton::OnButtonClick() {
    PauseManager::TogglePause();
}

// ---- layout ----

void LayoutRectUtils::CenterPivot(engine::RectTransform* rt) {
    if (!rt) return;
    engine::Vector2 p = rt->Pivot();
    engine::Vector3 scale = rt->LocalScale();
    // Must be worked out before SetPivot, as it needs the old pivot. With pivot (0, 0), size 200
    // by 100 and scale 2 the shift is (200, 100), which makes up for the pivot's move. A pivot
    // already at the centre gives zero, so repeating the call changes nothing.
    engine::Vector2 shift = MultiplyV2({{0.5f - p.x, 0.5f - p.y}, rt->SizeDelta(), {scale.x, scale.y}});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition(rt->AnchoredPosition() + shift);
}

// Multiplies x and y separately, starting from (1, 1), which is also the result for an empty list.
engine::Vector2 LayoutRectUtils::MultiplyV2(const std::vector<engine::Vector2>& vectors) {
    engine::Vector2 out{1, 1};
    for (auto& v : vectors) out = {out.x * v.x, out.y * v.y};
    return out;
}

ENGINE_COMPONENT(PointerClickHandler, "Zell::PointerClickHandler");
ENGINE_COMPONENT(PauseButton, "Zell::PauseButton");
ENGINE_COMPONENT(PauseToggleButton, "Zell::PauseToggleButton");

}  // namespace Zell

/*
 * Turns pointer, select and submit events into tints, clicks and value changes for the interactive
 * controls. Pointer handlers set hover and press flags, and ApplyState then recomputes the state
 * and tints the target graphic. A toggle and its group hold pointers to each other, made and
 * broken through Register and Unregister, so a toggle switched on can turn the others off. Sliders
 * and scrollbars turn the pointer into a fraction of a track, clamp and store the value, redraw
 * through anchors and raise their event last.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

void ColorBlock::Fields(FieldVisitor& v) {
    v("m_NormalColor", m_NormalColor);
    v("m_HighlightedColor", m_HighlightedColor);
    v("m_PressedColor", m_PressedColor);
    v("m_DisabledColor", m_DisabledColor);
    v("m_ColorMultiplier", m_ColorMultiplier);
    v("m_FadeDuration", m_FadeDuration);
}

// ---- selectable ----

void Selectable::SetInteractable(bool value) {
    m_Interactable = value;
    ApplyState();
}

// Without a scene object there is no canvas group to ask, so the control's own flag decides.
bool Selectable::IsInteractable() const {
    if (!m_Interactable) return false;
    SceneObject* o = SceneObjectOrNull();
    return !o || CanvasGroup::InteractableOf(*o);
}

void Selectable::SetTargetGraphic(Ref<Graphic> g) {
    m_TargetGraphic = std::move(g);
    ApplyState();
}

void Selectable::SetColors(const ColorBlock& c) {
    m_Colors = c;
    ApplyState();
}

// The order of the tests is the priority. A pressed control whose pointer slides off stays Pressed
// until OnPointerUp, since OnPointerExit clears only the hover flag.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_PointerDown) return State::Pressed;
    if (m_Hovered) return State::Highlighted;
    return State::Normal;
}

// Works from the current flags, so callers change a flag first and then call this. Without a
// target graphic, or with another transition, the tint is left as it was.
void Selectable::ApplyState() {
    if (m_Transition != Transition::ColorTint || !m_TargetGraphic) return;
    engine::Color c;
    switch (CurrentState()) {
        case State::Normal:
            c = m_Colors.m_NormalColor;
            break;
        case State::Highlighted:
            c = m_Colors.m_HighlightedColor;
            break;
        case State::Pressed:
            c = m_Colors.m_PressedColor;
            break;
        case State::Disabled:
            c = m_Colors.m_DisabledColor;
            break;
    }
    m_TargetGraphic->SetTintColor(c * m_Colors.m_ColorMultiplier);
}

void Selectable::OnPointerDown(PointerEvent&) {
    m_PointerDown = true;
    ApplyState();
}
void Selectable::OnPointerUp(PointerEvent&) {
    m_PointerDown = false;
    ApplyState();
}
void Selectable::OnPointerEnter(PointerEvent&) {
    m_Hovered = true;
    ApplyState();
}
void Selectable::OnPointerExit(PointerEvent&) {
    m_Hovered = false;
    ApplyState();
}
void Selectable::OnSelect(PointerEvent&) {
    m_Selected = true;
}
void Selectable::OnDeselect(PointerEvent&) {
    m_Selected = false;
}

void Selectable::Fields(FieldVisitor& v) {
    v("m_Interactable", m_Interactable);
    v("m_TargetGraphic", m_TargetGraphic);
    v("m_Transition", m_Transition);
    v("m_Colors", m_Colors);
}

void Selectable::Awake() {
    if (!m_TargetGraphic.IsSet()) m_TargetGraphic = GetSceneObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyState();
}

void Selectable::OnDisable() {
    // Both flags are dropped so that a control disabled in mid-press does not come back pressed or
    // highlighted.
    m_Hovered = m_PointerDown = false;
    ApplyState();
}

// ---- button ----

void Button::Press() {
    // Pointer clicks and submits also come through here, so this test covers them as well as calls
    // from code.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Guarded([this] { m_OnClick.Invoke(); });
}

void Button::OnPointerClick(PointerEvent& e) {
    if (e.Button() != 0) return;
    Press();
}

void Button::OnSubmit(PointerEvent&) {
    Press();
}

void Button::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_OnClick", m_OnClick);
}

// ---- toggle ----

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnSilently(bool on) {
    Set(on, false);
}

// m_IsOn changes before the group is told. With notify set, the toggles switched off by the group
// raise their events before this one raises its own. Those nested calls pass false, which skips
// the group step, so the chain ends there.
void Toggle::Set(bool on, bool notify) {
    if (on == m_IsOn) return;
    m_IsOn = on;
    if (on && m_Registered) m_Registered->NotifyToggleOn(*this, notify);
    ApplyGraphic();
    if (notify) Guarded([this, on] { m_OnValueChanged.Invoke(on); });
}

void Toggle::SetGraphic(Ref<engine::ui::Graphic> g) {
    m_Graphic = std::move(g);
    ApplyGraphic();
}

void Toggle::ApplyGraphic() {
    if (m_Graphic) m_Graphic->SetFadeAlpha(m_IsOn ? 1.0f : 0.0f);
}

void Toggle::SetGroup(Ref<ToggleGroup> group) {
    // The old group must forget this toggle before m_Group is replaced. A toggle that is not
    // enabled only stores the new group and joins it in OnEnable.
    if (m_Registered) m_Registered->Unregister(*this);
    m_Group = std::move(group);
    if (IsHookEnabled() && m_Group) {
        m_Group->Register(*this);
        if (m_IsOn) m_Group->NotifyToggleOn(*this, true);
    }
}

void Toggle::TapToggle() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // Only taps and submits are held to this rule; SetIsOn(false) and SetAllTogglesOff can still
    // switch the last one off.
    if (m_IsOn && m_Registered && !m_Registered->AllowSwitchOff()) return;  // the last one on stays on
    SetIsOn(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEvent& e) {
    if (e.Button() != 0) return;
    TapToggle();
}

void Toggle::OnSubmit(PointerEvent&) {
    TapToggle();
}

void Toggle::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_IsOn", m_IsOn);
    v("graphic", m_Graphic);
    v("m_Group", m_Group);
    v("onValueChanged", m_OnValueChanged);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Registration comes first because the next line tests m_Registered. If two toggles of a group
    // are both on, enabling them in turn keeps the later one on and switches the earlier one off.
    if (m_Group) m_Group->Register(*this);
    if (m_Registered && m_IsOn) m_Registered->NotifyToggleOn(*this, true);
    ApplyGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Takes the raw pointer out of the group's list. m_Group keeps its value, so OnEnable can join
    // again.
    if (m_Registered) m_Registered->Unregister(*this);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](Toggle* t) { return t->IsOn(); });
}

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> out;
    for (Toggle* t : m_Toggles)
        if (t->IsOn()) out.push_back(Ref<Toggle>(t));
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    // A copy is walked because listeners may register or unregister toggles, which would
    // invalidate iterators into m_Toggles.
    std::vector<Toggle*> list = m_Toggles;
    for (Toggle* t : list) t->Set(false, sendCallback);
}

void ToggleGroup::Register(Toggle& t) {
    // Joining twice does nothing, which keeps duplicates out of the list. Leaving the previous
    // group first keeps a toggle in at most one list.
    if (t.m_Registered == this) return;
    if (t.m_Registered) t.m_Registered->Unregister(t);
    m_Toggles.push_back(&t);
    t.m_Registered = this;
}

void ToggleGroup::Unregister(Toggle& t) {
    m_Toggles.erase(std::remove(m_Toggles.begin(), m_Toggles.end(), &t), m_Toggles.end());
    if (t.m_Registered == this) t.m_Registered = nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
    // Walks a copy for the same reason as SetAllTogglesOff. m_Registered is tested again for each
    // entry because an earlier listener may have moved that toggle to another group.
    std::vector<Toggle*> list = m_Toggles;
    for (Toggle* t : list)
        if (t != &on && t->IsOn() && t->m_Registered == this) t->Set(false, notify);
}

void ToggleGroup::Fields(FieldVisitor& v) {
    v("m_AllowSwitchOff", m_AllowSwitchOff);
}

void ToggleGroup::OnDestroy() {
    // Unregister erases from m_Toggles, hence the copy. It also clears each m_Registered, which
    // would otherwise point at a destroyed group.
    std::vector<Toggle*> list = m_Toggles;
    for (Toggle* t : list) Unregister(*t);
}

// ---- axis helpers ----

namespace {

int AxisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

// Normalised position of the pointer along the direction within `rect`.
float PointerFraction(const RectTransform& rect, SliderDirection d, Vector2 screen) {
    // The local origin need not be a corner, so the rect's own start is subtracted. With r.x -100,
    // width 200 and local.x -50 the fraction is 0.25, or 0.75 when reversed.
    Vector2 local = CanvasSpace::ScreenToLocal(rect, screen);
    Rect r = rect.GetRect();
    int axis = AxisOf(d);
    float size = axis == 0 ? r.width : r.height;
    if (!(size > 0)) return 0;
    float t = math::Clamp01(((axis == 0 ? local.x - r.x : local.y - r.y)) / size);
    return Reversed(d) ? 1 - t : t;
}

// Anchors are relative to the parent's rect, so the pointer is measured against the parent of the
// moving part. Otherwise the control's own rect serves, and callers test the result for null.
RectTransform* ContainerOf(const Ref<RectTransform>& inner, Component& self) {
    if (inner) {
        if (Transform* p = inner->Parent(); p && p->IsRect()) return static_cast<RectTransform*>(p);
    }
    return self.GetSceneObject().GetRectTransform();
}

// Stores an already clamped value and redraws; listeners hear only of a change.
template <class Event, class Redraw>
void StoreValue(float& stored, float v, bool notify, Event& changed, Redraw&& redraw) {
    // Redraws even when the value is unchanged, as a new range can move the handle while the
    // number stays. The event comes last, so listeners find the value stored and the visuals
    // updated.
    const bool same = v == stored;
    if (!same) stored = v;
    redraw();
    if (notify && !same) Guarded([&changed, v] { changed.Invoke(v); });
}

}  // namespace

void SetAxisAnchors(RectTransform& rect, SliderDirection direction, float from, float to) {
    int axis = AxisOf(direction);
    Vector2 mn = rect.AnchorMin(), mx = rect.AnchorMax();
    if (Reversed(direction)) {
        // Both ends are computed before either is overwritten. Mirroring swaps them: 0 to 0.3
        // becomes 0.7 to 1.
        float f = 1 - to, t = 1 - from;
        from = f;
        to = t;
    }
    mn[axis] = from;
    mx[axis] = to;
    mn[1 - axis] = 0;
    mx[1 - axis] = 1;
    rect.SetAnchorMin(mn);
    rect.SetAnchorMax(mx);
}

// ---- slider ----

float Slider::Clamp(float v) const {
    // The ends are sorted, so a minimum above the maximum still gives a usable range. NaN compares
    // false with everything, so it is replaced before clamping.
    float lo = std::min(m_MinValue, m_MaxValue), hi = std::max(m_MinValue, m_MaxValue);
    if (std::isnan(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    if (m_WholeNumbers) v = math::Round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    StoreValue(m_Value, Clamp(v), notify, m_OnValueChanged, [this] { UpdateVisuals(); });
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    m_MinValue = v;
    // Passes the current value through Set again, so a new range can change it and raise the
    // event: value 2 in 0 to 10 becomes 5 when the minimum becomes 5.
    Set(m_Value, true);
}
void Slider::SetMaxValue(float v) {
    m_MaxValue = v;
    Set(m_Value, true);
}
void Slider::SetWholeNumbers(bool on) {
    m_WholeNumbers = on;
    Set(m_Value, true);
}

float Slider::NormalizedValue() const {
    if (m_MinValue == m_MaxValue) return 0;
    return math::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::SetNormalizedValue(float n) {
    SetValue(math::Lerp(m_MinValue, m_MaxValue, n));
}

void Slider::SetFillRect(Ref<RectTransform> r) {
    m_FillRect = std::move(r);
    UpdateVisuals();
}
void Slider::SetHandleRect(Ref<RectTransform> r) {
    m_HandleRect = std::move(r);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    // The fill stretches from the start to n. The handle's two anchors meet at n, so it follows
    // the value without being stretched along the axis.
    if (m_FillRect) SetAxisAnchors(*m_FillRect, m_Direction, 0, n);
    if (m_HandleRect) SetAxisAnchors(*m_HandleRect, m_Direction, n, n);
}

void Slider::FollowPointer(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // The handle's track is preferred, the fill's serves when there is no handle. PointerFraction
    // has already clamped t and applied the direction, so the unclamped lerp stays in range.
    RectTransform* area = ContainerOf(m_HandleRect ? m_HandleRect : m_FillRect, *this);
    if (!area) return;
    float t = PointerFraction(*area, m_Direction, e.Position());
    SetValue(math::LerpUnclamped(m_MinValue, m_MaxValue, t));
}

void Slider::OnPointerDown(PointerEvent& e) {
    Selectable::OnPointerDown(e);
    FollowPointer(e);
}

void Slider::OnDrag(PointerEvent& e) {
    FollowPointer(e);
}

void Slider::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_MinValue", m_MinValue);
    v("m_MaxValue", m_MaxValue);
    v("m_WholeNumbers", m_WholeNumbers);
    v("m_Value", m_Value);
    v("m_Direction", m_Direction);
    v("m_FillRect", m_FillRect);
    v("m_HandleRect", m_HandleRect);
    v("m_OnValueChanged", m_OnValueChanged);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // The field can be filled without going through a setter, so it is clamped here, without an
    // event.
    m_Value = Clamp(m_Value);
    UpdateVisuals();
}

// ---- scrollbar ----

void Scrollbar::Set(float v, bool notify) {
    // With 5 steps the values are multiples of 0.25: 0.6 * 4 = 2.4 rounds to 2 and gives 0.5. One
    // step or fewer means continuous, which also keeps the divisor above zero.
    v = math::Clamp01(std::isnan(v) ? 0.0f : v);
    if (m_NumberOfSteps > 1)
        v = math::Round(v * static_cast<float>(m_NumberOfSteps - 1)) /
            static_cast<float>(m_NumberOfSteps - 1);
    StoreValue(m_Value, v, notify, m_OnValueChanged, [this] { UpdateVisuals(); });
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::SetSize(float s) {
    m_Size = math::Clamp01(std::isnan(s) ? 0.0f : s);
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(Ref<RectTransform> r) {
    m_HandleRect = std::move(r);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    if (!m_HandleRect) return;
    // The value moves the handle through the free part of the track. With size 0.2, value 0.5
    // spans 0.4 to 0.6 and value 1 spans 0.8 to 1.
    float from = m_Value * (1 - m_Size);
    SetAxisAnchors(*m_HandleRect, m_Direction, from, from + m_Size);
}

void Scrollbar::FollowPointer(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    RectTransform* area = ContainerOf(m_HandleRect, *this);
    if (!area) return;
    float t = PointerFraction(*area, m_Direction, e.Position());
    // Inverts UpdateVisuals so that the handle's centre lands on the pointer: size 0.2 and t 0.7
    // give (0.7 - 0.1) / 0.8 = 0.75. Near the ends the result can leave 0 to 1, and Set clamps it.
    // A handle that fills the track has no travel, so 0 is used.
    float range = 1 - m_Size;
    SetValue(range > 0 ? (t - m_Size * 0.5f) / range : 0);
}

void Scrollbar::OnPointerDown(PointerEvent& e) {
    Selectable::OnPointerDown(e);
    FollowPointer(e);
}

void Scrollbar::OnDrag(PointerEvent& e) {
    FollowPointer(e);
}

void Scrollbar::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("m_Direction", m_Direction);
    v("m_Value", m_Value);
    v("m_Size", m_Size);
    v("m_NumberOfSteps", m_NumberOfSteps);
    v("m_HandleRect", m_HandleRect);
    v("m_OnValueChanged", m_OnValueChanged);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

ENGINE_COMPONENT(Selectable, "engine::ui::Selectable");
ENGINE_COMPONENT(Button, "engine::ui::Button");
ENGINE_COMPONENT(Toggle, "engine::ui::Toggle");
ENGINE_COMPONENT(ToggleGroup, "engine::ui::ToggleGroup");
ENGINE_COMPONENT(Slider, "engine::ui::Slider");
ENGINE_COMPONENT(Scrollbar, "engine::ui::Scrollbar");
ENGINE_METHOD(Selectable, SetInteractable);
ENGINE_METHOD(Button, Press);
ENGINE_METHOD(Toggle, SetIsOn);
ENGINE_METHOD(Toggle, SetIsOnSilently);
ENGINE_METHOD(Slider, SetValue);

}  // namespace engine::ui

/*
 * Gives the controls a common base that holds the interactable, hover and press flags and derives
 * a visual state from them; each control adds its own value or event on top. Value setters clamp
 * or compare, store, refresh the visuals and raise the event on a change unless asked to stay
 * silent. The data fields are public and visited by Fields, but writing one directly skips those
 * steps. Toggle and ToggleGroup are friends because registration changes private state on both
 * sides.
 */
#pragma once
// Interactive controls: the selectable base with its colour-tint transition,
// buttons, toggles and toggle groups, sliders and scrollbars.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/color.h"
#include "engine/ui/event_system.h"

namespace engine {
class RectTransform;
}

namespace engine::ui {

class Graphic;
class ToggleGroup;

// The default greys are 245 and 200 out of 255, and the disabled colour is the pressed grey at
// about half opacity (128 / 255). The colour picked for the state is multiplied by
// m_ColorMultiplier.
struct ColorBlock {
    engine::Color m_NormalColor = engine::Color::White();
    engine::Color m_HighlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    engine::Color m_PressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    engine::Color m_DisabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float m_ColorMultiplier = 1;
    float m_FadeDuration = 0.1f;

    void Fields(FieldVisitor& v);
};

// With None, state changes leave the target graphic's tint alone.
enum class Transition { None = 0, ColorTint = 1 };

class Selectable : public Behaviour,
                   public IPointerDown,
                   public IPointerUp,
                   public IPointerEnter,
                   public IPointerExit,
                   public ISelect {
public:
    // Computed on demand by CurrentState and not stored, so it cannot fall out of step with the
    // flags.
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value);
    // Own flag and every enclosing canvas group's Interactable.
    bool IsInteractable() const;
    Ref<Graphic> TargetGraphic() const { return m_TargetGraphic; }
    void SetTargetGraphic(Ref<Graphic> g);
    const ColorBlock& Colors() const { return m_Colors; }
    void SetColors(const ColorBlock& c);
    State CurrentState() const;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnSelect(PointerEvent& e) override;
    void OnDeselect(PointerEvent& e) override;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool m_Interactable = true;
    // May be left unset: Awake then looks for a Graphic on the same object, and if there is none
    // no tint is applied.
    Ref<Graphic> m_TargetGraphic;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;

protected:
    // Must be called after a change to the flags below or to the colours, because the tint is
    // pushed to the graphic.
    void ApplyState();
    bool m_Hovered = false;
    bool m_PointerDown = false;
    // Follows the select events and takes no part in CurrentState.
    bool m_Selected = false;
};

class Button : public Selectable, public IPointerClick, public ISubmit {
public:
    SceneEvent<>& OnClick() { return m_OnClick; }
    void OnPointerClick(PointerEvent& e) override;
    void OnSubmit(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;

    // A click from code (a scene call, the back key): refused like a tap while
    // the button is inactive or not interactable.
    void Press();

    SceneEvent<> m_OnClick;
};

class Toggle : public Selectable, public IPointerClick, public ISubmit {
public:
    bool IsOn() const { return m_IsOn; }
    // Raises OnValueChanged only on a real change (group members turned off raise too).
    void SetIsOn(bool on);
    // Also silent for the toggles it switches off, because the group passes the same notify flag
    // on.
    void SetIsOnSilently(bool on);
    // The type is qualified because inside this class the plain name Graphic means this accessor.
    Ref<engine::ui::Graphic> Graphic() const { return m_Graphic; }
    void SetGraphic(Ref<engine::ui::Graphic> g);
    Ref<ToggleGroup> Group() const { return m_Group; }
    void SetGroup(Ref<ToggleGroup> group);
    SceneEvent<bool>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerClick(PointerEvent& e) override;
    void OnSubmit(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    bool m_IsOn = true;
    Ref<engine::ui::Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;
    SceneEvent<bool> m_OnValueChanged;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void TapToggle();
    void ApplyGraphic();
    // The group whose list holds this toggle now, or null. m_Group is the assigned group and stays
    // set while the toggle is disabled and unregistered. Not owned; ToggleGroup::OnDestroy clears
    // it.
    ToggleGroup* m_Registered = nullptr;
};

class ToggleGroup : public Behaviour {
public:
    bool AllowSwitchOff() const { return m_AllowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { m_AllowSwitchOff = allow; }
    bool AnyTogglesOn() const;
    std::vector<Ref<Toggle>> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

    void Fields(FieldVisitor& v) override;
    void OnDestroy() override;

    // When false, tapping a registered toggle that is on does nothing. Calls from code are not
    // bound by it.
    bool m_AllowSwitchOff = false;

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    void NotifyToggleOn(Toggle& t, bool notify);
    // Non-owning and free of duplicates. Toggles leave on disable, so a disabled one is not
    // counted by AnyTogglesOn or ActiveToggles.
    std::vector<Toggle*> m_Toggles;
};

// The first two run along x, the last two along y. RightToLeft and TopToBottom mirror the
// fraction, so 0 sits at the right or the top.
enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDrag {
public:
    float MinValue() const { return m_MinValue; }
    void SetMinValue(float v);
    float MaxValue() const { return m_MaxValue; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool on);
    float Value() const { return m_Value; }
    // Clamped to the range (rounded with WholeNumbers); raises on a real change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    // Maps a fraction onto the range and goes through SetValue: 0.25 on 0 to 10 gives 2.5 before
    // any rounding.
    void SetNormalizedValue(float n);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection d) { m_Direction = d; }
    Ref<RectTransform> FillRect() const { return m_FillRect; }
    void SetFillRect(Ref<RectTransform> r);
    Ref<RectTransform> HandleRect() const { return m_HandleRect; }
    void SetHandleRect(Ref<RectTransform> r);
    SceneEvent<float>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerDown(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    float m_MinValue = 0;
    float m_MaxValue = 1;
    bool m_WholeNumbers = false;
    float m_Value = 0;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    // Both parts are optional. The parent of the handle, or else of the fill, is the track for
    // pointer input.
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    SceneEvent<float> m_OnValueChanged;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& e);
};

class Scrollbar : public Selectable, public IDrag {
public:
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection d) { m_Direction = d; }
    float Value() const { return m_Value; }
    // Clamped to [0, 1] (stepped with NumberOfSteps > 1); raises on a real change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float Size() const { return m_Size; }
    void SetSize(float s);
    int NumberOfSteps() const { return m_NumberOfSteps; }
    void SetNumberOfSteps(int n) { m_NumberOfSteps = n; }
    Ref<RectTransform> HandleRect() const { return m_HandleRect; }
    void SetHandleRect(Ref<RectTransform> r);
    SceneEvent<float>& OnValueChanged() { return m_OnValueChanged; }

    void OnPointerDown(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;

    SliderDirection m_Direction = SliderDirection::LeftToRight;
    float m_Value = 0;
    // Share of the track the handle covers. The default leaves 0.8 for travel; 1 leaves none, and
    // dragging then yields 0.
    float m_Size = 0.2f;
    // 0 or 1 means continuous. A larger n gives n stops, so 3 allows 0, 0.5 and 1.
    int m_NumberOfSteps = 0;
    Ref<RectTransform> m_HandleRect;
    SceneEvent<float> m_OnValueChanged;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& e);
};

// Sets anchors of `rect` to span [from, to] along the direction's axis (full on the other axis).
void SetAxisAnchors(RectTransform& rect, SliderDirection direction, float from, float to);

}  // namespace engine::ui

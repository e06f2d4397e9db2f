#pragma once
// A scrollable view: dragging moves the content inside the viewport, with
// bounds, inertia and scrollbars. Every late update compares the normalised
// position with the last frame's and raises OnValueChanged on a difference,
// whoever moved the content.
#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/ui/event_system.h"

namespace engine {
class RectTransform;
}

namespace engine::ui {

class Scrollbar;

enum class BoundsMode { Free = 0, Elastic = 1, Clamped = 2 };
enum class ScrollbarVisibility { AlwaysShown = 0, HideWhenFits = 1 };

class ScrollView : public Behaviour, public IBeginDrag, public IDrag, public IEndDrag, public IPointerDown {
public:
    Ref<RectTransform> Content() const { return m_Content; }
    void SetContent(Ref<RectTransform> c);
    // Unset: the view's own rect.
    Ref<RectTransform> Viewport() const { return m_Viewport; }
    void SetViewport(Ref<RectTransform> v) { m_Viewport = std::move(v); }
    bool Horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool on) { m_Horizontal = on; }
    bool Vertical() const { return m_Vertical; }
    void SetVertical(bool on) { m_Vertical = on; }
    engine::ui::BoundsMode BoundsMode() const { return m_MovementType; }
    void SetBoundsMode(engine::ui::BoundsMode m) { m_MovementType = m; }
    float Elasticity() const { return m_Elasticity; }
    void SetElasticity(float e) { m_Elasticity = e; }
    bool Inertia() const { return m_Inertia; }
    void SetInertia(bool on) { m_Inertia = on; }
    // Fraction of the velocity left after one second.
    float VelocityDecay() const { return m_DecelerationRate; }
    void SetVelocityDecay(float d) { m_DecelerationRate = d; }
    Vector2 Velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }

    // 0 is left/bottom, 1 right/top; setting it moves the content.
    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalized(0, x); }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalized(1, y); }

    Ref<Scrollbar> HorizontalScrollbar() const { return m_HorizontalScrollbar; }
    void SetHorizontalScrollbar(Ref<Scrollbar> s);
    Ref<Scrollbar> VerticalScrollbar() const { return m_VerticalScrollbar; }
    void SetVerticalScrollbar(Ref<Scrollbar> s);
    ScrollbarVisibility HorizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility v) { m_HorizontalScrollbarVisibility = v; }
    ScrollbarVisibility VerticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility v) { m_VerticalScrollbarVisibility = v; }
    SceneEvent<Vector2>& OnValueChanged() { return m_OnValueChanged; }

    // The viewport's rect and the content's bounds, both in the viewport's local space.
    Rect ViewBounds() const;
    Rect ContentBounds() const;
    bool IsDragging() const { return m_Dragging; }

    void OnPointerDown(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    engine::ui::BoundsMode m_MovementType = engine::ui::BoundsMode::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::AlwaysShown;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::AlwaysShown;
    SceneEvent<Vector2> m_OnValueChanged;

private:
    RectTransform* ViewRect() const;
    void SetNormalized(int axis, float value);
    // How far the content must move (viewport units) to be back inside the bounds.
    Vector2 Offset(Vector2 delta) const;
    void MoveContent(Vector2 anchoredPosition);
    void UpdateScrollbars();
    void Bind(const Ref<Scrollbar>& bar, int axis);

    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PointerStart;
    Vector2 m_ContentStart;
    Vector2 m_PrevPosition;
    Vector2 m_PrevNormalized;
    bool m_HasPrev = false;
    bool m_SettingFromBar = false;
};

}  // namespace engine::ui

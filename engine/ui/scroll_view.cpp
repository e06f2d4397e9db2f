/*
 * Scrolls a content rect inside a view rect by dragging, gliding, scrollbars or a normalized
 * position. Bounds are compared in the view's local space, and Offset gives the correction that
 * brings the content back inside. The drag events place the content directly; LateUpdate then
 * springs or glides it when no drag is on, samples the velocity during one, updates the scrollbars
 * and raises the change event. Scrollbar listeners live from OnEnable to OnDisable, and the
 * scrollbar setters swap them in between.
 */
#include "engine/ui/scroll_view.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/selectable.h"

namespace engine::ui {
namespace {

// Moves like a critically damped spring. The caller must keep `velocity` from frame to frame; `e`
// is a cheap approximation of exp(-x), which keeps long steps stable.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or passed the target from either side: it then lands on the
    // target and stops, so there is no swing back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Damps a pull past the edge: 100 in a view of 200 shows as about 43, and the result stays below
// the view size however far the pull goes. The negated test also turns away a NaN size.
float RubberDelta(float overStretch, float viewSize) {
    if (!(viewSize > 0)) return 0;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * math::Sign(overStretch);
}

}  // namespace

// Without a viewport the object's own rect serves as the view.
RectTransform* ScrollView::ViewRect() const {
    if (m_Viewport) return m_Viewport.Get();
    SceneObject* o = SceneObjectOrNull();
    return o ? o->GetRectTransform() : nullptr;
}

Rect ScrollView::ViewBounds() const {
    RectTransform* v = ViewRect();
    return v ? v->GetRect() : Rect();
}

Rect ScrollView::ContentBounds() const {
    RectTransform* v = ViewRect();
    if (!m_Content || !v) return {};
    // Goes through the world corners so that the content's scale and rotation count; the result is
    // the upright box around them in view space.
    Vector3 corners[4];
    m_Content->GetWorldCorners(corners);
    Vector2 mn{math::Infinity, math::Infinity}, mx{-math::Infinity, -math::Infinity};
    for (auto& c : corners) {
        Vector2 p(v->InverseTransformPoint(c));
        mn = Vector2::Min(mn, p);
        mx = Vector2::Max(mx, p);
    }
    return Rect::MinMax(mn.x, mn.y, mx.x, mx.y);
}

void ScrollView::SetContent(Ref<RectTransform> c) {
    m_Content = std::move(c);
    // A new content is the starting point, not a move.
    m_PrevNormalized = NormalizedPosition();
    if (m_Content) m_PrevPosition = m_Content->AnchoredPosition();
}

// 0 means the lower edges meet, 1 the upper ones. A view of 0..100 over content of -50..250 gives
// 50 / 200 = 0.25. Overstretched content gives values outside 0..1. Content that fits has nothing
// to divide by and reports just 0 or 1.
Vector2 ScrollView::NormalizedPosition() const {
    Rect view = ViewBounds(), content = ContentBounds();
    Vector2 out;
    for (int a = 0; a < 2; ++a) {
        float cs = content.Size()[a], vs = view.Size()[a];
        float cmin = content.Min()[a], vmin = view.Min()[a];
        if (cs <= vs + 1e-4f)
            out[a] = vmin > cmin + 1e-4f ? 1.0f : 0.0f;
        else
            out[a] = (vmin - cmin) / (cs - vs);
    }
    return out;
}

void ScrollView::SetNormalizedPosition(Vector2 p) {
    SetNormalized(0, p.x);
    SetNormalized(1, p.y);
}

// An axis that is switched off keeps its current position.
void ScrollView::MoveContent(Vector2 anchored) {
    if (!m_Content) return;
    Vector2 current = m_Content->AnchoredPosition();
    if (!m_Horizontal) anchored.x = current.x;
    if (!m_Vertical) anchored.y = current.y;
    if (!(anchored == current)) m_Content->SetAnchoredPosition(anchored);
}

// The inverse of NormalizedPosition, for one axis. With a view of 0..100 and content 300 long,
// 0.25 puts the content's lower edge at 0 - 0.25 * 200 = -50. The value isn't clamped, and the
// axis switches are not consulted. NaN is refused, as it would spread into the position.
void ScrollView::SetNormalized(int axis, float value) {
    RectTransform* v = ViewRect();
    if (!m_Content || !v || std::isnan(value)) return;
    Rect view = ViewBounds(), content = ContentBounds();
    float hidden = content.Size()[axis] - view.Size()[axis];
    float desiredMin = view.Min()[axis] - value * hidden;
    float deltaView = desiredMin - content.Min()[axis];
    Vector3 d;
    d[axis] = deltaView;
    // The shift is measured in view space but the anchored position in the parent's, so it is
    // converted by way of world space.
    Vector3 world = v->TransformVector(d);
    Transform* parent = m_Content->Parent();
    Vector3 local = parent ? parent->InverseTransformVector(world) : world;
    Vector2 ap = m_Content->AnchoredPosition();
    ap[axis] += local[axis];
    if (std::fabs(local[axis]) > 1e-6f) m_Content->SetAnchoredPosition(ap);
}

// How far the content would have to move to be in bounds after `delta`: zero when it covers the
// view, on a locked axis, or in Free mode. With a view of 0..100, content ending at 80 gives 20.
Vector2 ScrollView::Offset(Vector2 delta) const {
    Vector2 offset;
    if (m_MovementType == engine::ui::BoundsMode::Free || !m_Content) return offset;
    Rect view = ViewBounds(), content = ContentBounds();
    Vector2 pivot = m_Content->Pivot();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !m_Horizontal) || (a == 1 && !m_Vertical)) continue;
        float mn = content.Min()[a] + delta[a], mx = content.Max()[a] + delta[a];
        float diff = view.Size()[a] - (mx - mn);
        if (diff > 0) {  // content smaller than the view: it counts as the view's size around its pivot
            // The pivot decides where small content rests: 60 long in a view of 0..100 with pivot
            // 1, it stays at 40..100 with no correction.
            mn -= diff * pivot[a];
            mx += diff * (1 - pivot[a]);
        }
        if (mn > view.Min()[a])
            offset[a] = view.Min()[a] - mn;
        else if (mx < view.Max()[a])
            offset[a] = view.Max()[a] - mx;
    }
    return offset;
}

void ScrollView::OnPointerDown(PointerEvent&) {
    m_Velocity = {};
}

void ScrollView::OnBeginDrag(PointerEvent& e) {
    RectTransform* v = ViewRect();
    if (!v || !m_Content || !IsActiveAndEnabled()) return;
    // Starts from the press position, so pointer travel before the drag began counts too.
    m_PointerStart = CanvasSpace::ScreenToLocal(*v, e.PressPosition());
    m_ContentStart = m_Content->AnchoredPosition();
    m_Dragging = true;
}

void ScrollView::OnDrag(PointerEvent& e) {
    RectTransform* v = ViewRect();
    if (!m_Dragging || !v || !m_Content) return;
    Vector2 local = CanvasSpace::ScreenToLocal(*v, e.Position());
    // Measured from the start of the drag, not from the last event, so corrections at the edge
    // don't add up and the content follows the pointer back.
    Vector2 position = m_ContentStart + (local - m_PointerStart);
    Vector2 offset = Offset(position - m_Content->AnchoredPosition());
    if (m_MovementType == engine::ui::BoundsMode::Elastic) {
        Vector2 viewSize = ViewBounds().Size();
        // Adding the offset puts the content on the edge; subtracting the damped part lets it
        // stick out a little. A pull 100 too far in a view of 200 ends about 43 past the edge.
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) position[a] = position[a] + offset[a] - RubberDelta(offset[a], viewSize[a]);
    } else if (m_MovementType == engine::ui::BoundsMode::Clamped) {
        position = position + offset;
    }
    MoveContent(position);
}

// Leaves the velocity alone, so LateUpdate can carry on the movement.
void ScrollView::OnEndDrag(PointerEvent&) {
    m_Dragging = false;
}

void ScrollView::LateUpdate() {
    if (!m_Content) return;
    // Unscaled time keeps scrolling independent of the game's time scale.
    float dt = Time::UnscaledDelta();
    Vector2 offset = Offset({});
    if (!m_Dragging && dt > 0 && (offset.SqrMagnitude() > 0 || m_Velocity.SqrMagnitude() > 0)) {
        Vector2 position = m_Content->AnchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // Out of bounds, the spring replaces the glide on that axis. Speeds under 1 unit per
            // second are cut to zero so that the movement ends.
            if (m_MovementType == engine::ui::BoundsMode::Elastic && offset[a] != 0) {
                float speed = m_Velocity[a];
                position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, m_Elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                m_Velocity[a] = speed;
            } else if (m_Inertia) {
                // The rate is what remains after one second, whatever the frame rate: with 0.1, a
                // speed of 1000 drops to 100.
                m_Velocity[a] *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(m_Velocity[a]) < 1) m_Velocity[a] = 0;
                position[a] += m_Velocity[a] * dt;
            } else {
                m_Velocity[a] = 0;
            }
        }
        if (m_MovementType == engine::ui::BoundsMode::Clamped)
            position = position + Offset(position - m_Content->AnchoredPosition());
        MoveContent(position);
    }
    if (m_Dragging && m_Inertia && dt > 0) {
        Vector2 now = m_Content->AnchoredPosition();
        // Sampled from the content's real movement, after any edge damping, and blended to smooth
        // out jitter: a frame of 0.02 s moves the velocity 20% towards the new sample.
        Vector2 v = (now - m_PrevPosition) / dt;
        m_Velocity = Vector2::Lerp(m_Velocity, v, dt * 10);
    }
    // Stored outside drags as well, so the first sample of a drag doesn't include older movement.
    m_PrevPosition = m_Content->AnchoredPosition();
    UpdateScrollbars();
    Vector2 n = NormalizedPosition();
    if (m_HasPrev && !(n == m_PrevNormalized)) {
        m_PrevNormalized = n;
        Guarded([this, n] { m_OnValueChanged.Invoke(n); });
    }
    // `n` was read before the listeners ran, so a move made by a listener is reported in the next
    // frame.
    m_PrevNormalized = n;
    m_HasPrev = true;
}

void ScrollView::UpdateScrollbars() {
    Rect view = ViewBounds(), content = ContentBounds();
    Vector2 n = NormalizedPosition();
    const Ref<Scrollbar>* bars[2] = {&m_HorizontalScrollbar, &m_VerticalScrollbar};
    ScrollbarVisibility vis[2] = {m_HorizontalScrollbarVisibility, m_VerticalScrollbarVisibility};
    // While this is set, the listeners from Bind ignore the bars, so writing to a bar doesn't
    // scroll the content.
    m_SettingFromBar = true;
    for (int a = 0; a < 2; ++a) {
        const Ref<Scrollbar>& bar = *bars[a];
        if (!bar) continue;
        float cs = content.Size()[a], vs = view.Size()[a];
        bool fits = cs <= vs + 0.01f;
        if (vis[a] == ScrollbarVisibility::HideWhenFits) {
            SceneObject& o = bar->GetSceneObject();
            if (o.ActiveSelf() == fits) o.SetActive(!fits);
        }
        // Tested again because SetActive may run code that clears the reference.
        if (!bar) continue;
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25, and
        // empty content a full bar.
        bar->SetSize(cs > 0 ? math::Clamp01(vs / cs) : 1);
        bar->SetValueWithoutNotify(n[a]);
    }
    m_SettingFromBar = false;
}

// The key of this view and "h" or "v" identifies the listener, which is why it can be removed
// later with an empty action. The listener captures `this`, so it must be gone before the view is.
void ScrollView::Bind(const Ref<Scrollbar>& bar, int axis) {
    if (!bar) return;
    bar->OnValueChanged().AddListener(
        Action<float>(ActionKey{this, axis == 0 ? "h" : "v"}, [this, axis](float v) {
            if (!m_SettingFromBar) SetNormalized(axis, v);
        }));
}

void ScrollView::SetHorizontalScrollbar(Ref<Scrollbar> s) {
    // The old bar is unbound before its reference is replaced. On a disabled view the new bar
    // waits for OnEnable to bind it.
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->OnValueChanged().RemoveListener(
            Action<float>(ActionKey{this, "h"}, [](float) {}));
    m_HorizontalScrollbar = std::move(s);
    if (IsHookEnabled()) Bind(m_HorizontalScrollbar, 0);
}

void ScrollView::SetVerticalScrollbar(Ref<Scrollbar> s) {
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->OnValueChanged().RemoveListener(
            Action<float>(ActionKey{this, "v"}, [](float) {}));
    m_VerticalScrollbar = std::move(s);
    if (IsHookEnabled()) Bind(m_VerticalScrollbar, 1);
}

void ScrollView::Fields(FieldVisitor& v) {
    v("m_Content", m_Content);
    v("m_Viewport", m_Viewport);
    v("m_Horizontal", m_Horizontal);
    v("m_Vertical", m_Vertical);
    v("m_MovementType", m_MovementType);
    v("m_Elasticity", m_Elasticity);
    v("m_Inertia", m_Inertia);
    v("m_DecelerationRate", m_DecelerationRate);
    v("m_HorizontalScrollbar", m_HorizontalScrollbar);
    v("m_VerticalScrollbar", m_VerticalScrollbar);
    v("m_HorizontalScrollbarVisibility", m_HorizontalScrollbarVisibility);
    v("m_VerticalScrollbarVisibility", m_VerticalScrollbarVisibility);
    v("m_OnValueChanged", m_OnValueChanged);
}

void ScrollView::OnEnable() {
    Bind(m_HorizontalScrollbar, 0);
    Bind(m_VerticalScrollbar, 1);
    // Takes the current state as the baseline, so changes made while disabled are not reported as
    // a scroll.
    m_PrevNormalized = NormalizedPosition();
    m_HasPrev = true;
    if (m_Content) m_PrevPosition = m_Content->AnchoredPosition();
}

void ScrollView::OnDisable() {
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->OnValueChanged().RemoveListener(
            Action<float>(ActionKey{this, "h"}, [](float) {}));
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->OnValueChanged().RemoveListener(
            Action<float>(ActionKey{this, "v"}, [](float) {}));
    // Ends the drag and the glide, so the view is at rest when enabled again.
    m_Dragging = false;
    m_Velocity = {};
}

ENGINE_COMPONENT(ScrollView, "engine::ui::ScrollView");

}  // namespace engine::ui

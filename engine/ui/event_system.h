#pragma once
// Pointer events for the UI: hit tests over the canvases, then dispatch to
// the nearest object up the parents that carries the handler. The dispatch
// stops there, so a tap on a button never also reaches an ancestor's handler.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class EventSystem;
class Graphic;

struct Hit {
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    Vector3 worldPosition;
    Vector2 screenPosition;
};

class PointerEvent {
public:
    PointerEvent() = default;
    explicit PointerEvent(EventSystem& system) : m_System(&system) {}

    EventSystem* System() const { return m_System; }
    Vector2 Position() const { return m_Position; }
    void SetPosition(Vector2 p) { m_Position = p; }
    Vector2 PressPosition() const { return m_PressPosition; }
    void SetPressPosition(Vector2 p) { m_PressPosition = p; }
    Vector2 Delta() const { return m_Delta; }
    void SetDelta(Vector2 d) { m_Delta = d; }
    int Button() const { return m_Button; }
    void SetButton(int b) { m_Button = b; }
    int ClickCount() const { return m_ClickCount; }
    void SetClickCount(int n) { m_ClickCount = n; }
    const Ref<SceneObject>& PressTarget() const { return m_PressTarget; }
    void SetPressTarget(Ref<SceneObject> o) { m_PressTarget = std::move(o); }
    const Ref<SceneObject>& HoverTarget() const { return m_HoverTarget; }
    void SetHoverTarget(Ref<SceneObject> o) { m_HoverTarget = std::move(o); }
    const Hit& CurrentHit() const { return m_CurrentHit; }
    void SetCurrentHit(Hit h) { m_CurrentHit = std::move(h); }
    bool Consumed() const { return m_Consumed; }
    void SetConsumed(bool c) { m_Consumed = c; }
    void Use() { m_Consumed = true; }

private:
    EventSystem* m_System = nullptr;
    Vector2 m_Position;
    Vector2 m_PressPosition;
    Vector2 m_Delta;
    int m_Button = 0;
    int m_ClickCount = 0;
    Ref<SceneObject> m_PressTarget;
    Ref<SceneObject> m_HoverTarget;
    Hit m_CurrentHit;
    bool m_Consumed = false;
};

struct IPointerDown {
    virtual ~IPointerDown() = default;
    virtual void OnPointerDown(PointerEvent& e) = 0;
};
struct IPointerUp {
    virtual ~IPointerUp() = default;
    virtual void OnPointerUp(PointerEvent& e) = 0;
};
struct IPointerClick {
    virtual ~IPointerClick() = default;
    virtual void OnPointerClick(PointerEvent& e) = 0;
};
struct IPointerEnter {
    virtual ~IPointerEnter() = default;
    virtual void OnPointerEnter(PointerEvent& e) = 0;
};
struct IPointerExit {
    virtual ~IPointerExit() = default;
    virtual void OnPointerExit(PointerEvent& e) = 0;
};
struct IBeginDrag {
    virtual ~IBeginDrag() = default;
    virtual void OnBeginDrag(PointerEvent& e) = 0;
};
struct IDrag {
    virtual ~IDrag() = default;
    virtual void OnDrag(PointerEvent& e) = 0;
};
struct IEndDrag {
    virtual ~IEndDrag() = default;
    virtual void OnEndDrag(PointerEvent& e) = 0;
};
struct ISubmit {
    virtual ~ISubmit() = default;
    virtual void OnSubmit(PointerEvent& e) = 0;
};
// Selection changes (selectables, input fields).
struct ISelect {
    virtual ~ISelect() = default;
    virtual void OnSelect(PointerEvent& e) = 0;
    virtual void OnDeselect(PointerEvent& e) = 0;
};

class EventSystem : public Behaviour {
public:
    // The most recently enabled event system on an active object; unset when none.
    static Ref<EventSystem> Current();

    // Graphics under the screen point, topmost first; nothing unless this
    // system is enabled on an active object.
    std::vector<Hit> RaycastAll(Vector2 screenPoint) const;
    // The hit test without an event system (used by the dispatch and tools).
    static std::vector<Hit> RaycastGraphics(Vector2 screenPoint);
    // True when the primary pointer is over a raycast target.
    bool IsPointerOverUI() const;
    const Ref<SceneObject>& CurrentSelected() const { return m_Selected; }
    void SetSelected(SceneObject* object);
    // ISubmit on the object's components (a button runs its click listeners).
    void Submit(SceneObject& object);
    int DragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(int pixels) { m_DragThreshold = pixels; }

    // One frame of pointer and key dispatch (the input phase calls it).
    void Process();
    // True when this frame's pointer hit a UI element (collider callbacks skip then).
    bool PointerHitUIThisFrame() const { return m_HitUI; }

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    int m_DragThreshold = 10;

private:
    void UpdateHover(SceneObject* top, PointerEvent& e);

    Ref<SceneObject> m_Selected;
    std::vector<Ref<SceneObject>> m_Hovered;  // the hovered object and its ancestors
    bool m_Pressed = false;
    bool m_Dragging = false;
    bool m_HitUI = false;
    Vector2 m_PressPosition;
    Ref<SceneObject> m_PressRaw;
    Ref<SceneObject> m_DownCarrier;
    Ref<SceneObject> m_ClickCarrier;
    Ref<SceneObject> m_DragCarrier;
};

// Pointer, touch and key input for the event system on its object.
class InputModule : public Behaviour {};

// The nearest object at or above `start` with an enabled component implementing H.
template <class H>
SceneObject* FindCarrier(SceneObject* start);

namespace detail {
bool CarriesHandler(const SceneObject& object, bool (*matches)(Component&));
SceneObject* ParentOf(SceneObject* object);
}  // namespace detail

template <class H>
SceneObject* FindCarrier(SceneObject* start) {
    for (SceneObject* o = start; o; o = detail::ParentOf(o))
        if (detail::CarriesHandler(*o, [](Component& c) { return dynamic_cast<H*>(&c) != nullptr; }))
            return o;
    return nullptr;
}

}  // namespace engine::ui

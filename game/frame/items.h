#pragma once
// Sprites in the world that the player taps or drags. A press and release
// over an item's collider makes a click; tappable items add the click rules,
// the bus record, a scene event and a pulsing hint; draggable items follow
// the finger, one at a time in the whole game.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class WorldSpaceButton : public engine::Behaviour {
public:
    // A subclass with its own per-frame work calls this first.
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    bool isClicked = false;
    // The release must land closer than this to the press, in screen pixels.
    float differenceMousePos = 70;
    bool OnMouseDown = false;
    bool raycastAll = false;
    engine::Vector2 MousePos{};

protected:
    WorldSpaceButton() = default;
    virtual void OnClick() = 0;
};

class ActionItemBase : public WorldSpaceButton {
public:
    virtual void Action() {}
    virtual void SetClick(bool state) { clickAllowed = state; }
    // A once-item can be clicked again.
    void ClearClick() { clicked = false; }
    void SetDefaultPosition(engine::Vector3 position) { DefaultPosition = position; }
    void SetTarget(engine::Vector3 target) { Target = target; }

    void Fields(engine::FieldVisitor& v) override;

    bool once = false;
    bool clicked = false;
    bool clickAllowed = false;
    bool m_ButtonClickSound = false;
    engine::Vector3 DefaultPosition{};
    engine::Vector3 Target{};
    engine::Vector3 StartScale{1, 1, 1};
    engine::Vector3 StartRotation{};
    engine::tween::Tween HelperTween;
    engine::SceneEvent<> WhenClick;

protected:
    // Records the rest placement; subclasses with their own start call it first.
    void Start() override;
    void OnClick() override;
    // A running pulse takes the new multiplier at its next even loop end.
    virtual void EnableHelper(float multiplier = 1.2f);
    // The item's own transform stops the pulse now; another one at the next even loop end.
    virtual void DisableHelper(engine::Transform& transform);

private:
    void StartPulse(float multiplier);
};

class DragItemBase : public engine::Behaviour {
public:
    struct DragEvents {
        engine::SceneEvent<> OnStartDrag;
        engine::SceneEvent<> OnEndDrag;
        void Fields(engine::FieldVisitor& v);
    };

    // The one item being dragged in the whole game, or none.
    static engine::Ref<DragItemBase> m_DraggedItem;

    // Nothing while another item is dragged.
    void StartDrag();
    // Ends the drag from inside or outside the item.
    void DisableDrag();

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool m_CanDrag = false;
    bool m_IsDraged = false;
    DragEvents Events;

protected:
    // The item's own object.
    virtual void OnStartDrag(engine::SceneObject* /*obj*/) {}
    // The object under the pointer, or none.
    virtual void OnDrag(engine::SceneObject* /*obj*/) {}
    virtual void OnEndDrag(engine::SceneObject* /*obj*/) {}

private:
    void ReleaseLock();
};

// An item's own calls on its drag's start and end.
struct DragListeners {
    void Add(DragItemBase& drag, engine::Action<> onStart, engine::Action<> onEnd);
    // Also drops the actions: they hold their item, and a drag destroyed with
    // it reads as unset. Nothing for an unset drag.
    void Remove(const engine::Ref<DragItemBase>& drag);

    engine::Action<> OnStart;
    engine::Action<> OnEnd;
};

// A tappable item that shows its states in turn.
class SpriteChangedItem : public ActionItemBase {
public:
    void Action() override;
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::SceneObject>> m_States;
    int m_StateIndex = 0;
};

#pragma once
// A camera the player scrolls by swiping inside a border sprite, gliding on
// after a quick swipe, and that scripts can steer toward a target. It steps
// after every frame's updates.
#include <optional>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class SpriteRenderer;
class Transform;
}  // namespace engine

class CameraObserve : public engine::Behaviour {
public:
    static engine::Ref<CameraObserve> instance;

    engine::Event<> OnStartSwipe;
    engine::Event<> OnCompleteSwipe;

    // Enabling forgets a press in progress.
    void EnableDisable(bool _enable);
    // Starts steering toward the target; a new press ends it.
    CameraObserve& SetTarget(engine::Transform* _target, float _speed = 1);
    CameraObserve& SetScriptMoveDelta(float _x, float _y);
    // Ends the swipe, disables the component and moves the camera over `duration`.
    engine::tween::Tweener<engine::Vector3> MoveToTarget(engine::Vector3 target, float duration);

    engine::Vector2 MinBorders() const { return _minBorders; }
    engine::Vector2 MaxBorders() const { return _maxBorders; }
    float Acceleration() const { return _acceleration; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    engine::Ref<engine::SpriteRenderer> Borders;
    bool UseInertia = true;
    float InertiaReduse = 0.8f;
    float LeftOffset = 2, RightOffset = 2, UpOffset = 2, DownOffset = 2;
    bool IsScrollingNow = false;
    bool onlyXScroll = false;
    bool onlyYScroll = false;
    bool isCameraInMoveByScript = false;
    engine::Ref<engine::Transform> target;
    float speedScriptMove = 1;
    float scriptDeltaX = 0, scriptDeltaY = 0;

private:
    void ComputeBorders();
    void RecordPress();
    void DragStep();
    void Release();
    void Glide();
    void ScriptMove();
    float ClampX(float x) const;
    float ClampY(float y) const;
    engine::Vector2 PointerWorld() const;
    engine::Vector2 PointerViewport() const;

    engine::Vector2 _minBorders{}, _maxBorders{};
    engine::Ref<engine::Camera> _camera;
    engine::Vector2 _beginPressWordPos{}, _swipeWord{};
    std::optional<engine::Vector2> _beginPressViewportPos;
    float _timeStartSwipe = -1;
    engine::Vector2 _swipeDirection{};
    float _acceleration = 0;
    std::optional<engine::Bounds> m_BordersSeen;
};

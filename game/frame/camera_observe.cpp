/*
 * Scrolls the camera from the player's swipes and from script calls, within limits derived from
 * the Borders sprite. LateUpdate picks at most one pointer step a frame, which is to record a
 * press, drag, release or glide, and steers toward a script target after it. A value in
 * _beginPressViewportPos marks a press in progress and drives that choice. Release turns a quick
 * swipe into the speed and direction that Glide then uses up. MoveToTarget stands apart: it
 * disables the component and leaves the motion to a tween.
 */
#include "game/frame/camera_observe.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "engine/tween/shortcuts.h"
#include "game/frame/extensions.h"

ENGINE_COMPONENT(CameraObserve, "CameraObserve");
ENGINE_METHOD(CameraObserve, EnableDisable);

engine::Ref<CameraObserve> CameraObserve::instance;
ENGINE_STATIC_RESET([] { CameraObserve::instance.Reset(); });

namespace {
constexpr float kCameraZ = -10;

// A border range narrower than the view keeps the camera on its middle
// instead of flipping between the two ends every frame.
float ClampRange(float v, float low, float high) {
    // std::clamp requires low not to exceed high, so crossed limits have to return first; low 3
    // and high 1 give 2.
    if (low > high) return (low + high) * 0.5f;
    return std::clamp(v, low, high);
}
}  // namespace

void CameraObserve::Fields(engine::FieldVisitor& v) {
    v("Borders", Borders);
    v("UseInertia", UseInertia);
    v("InertiaReduse", InertiaReduse);
    v("LeftOffset", LeftOffset);
    v("RightOffset", RightOffset);
    v("UpOffset", UpOffset);
    v("DownOffset", DownOffset);
    v("onlyXScroll", onlyXScroll);
    v("onlyYScroll", onlyYScroll);
    v("target", target);
    v("speedScriptMove", speedScriptMove);
    v("scriptDeltaX", scriptDeltaX);
    v("scriptDeltaY", scriptDeltaY);
}

void CameraObserve::Awake() {
    instance = engine::Ref<CameraObserve>(this);
    _camera = GetSceneObject().GetComponent<engine::Camera>();
}

void CameraObserve::Start() {
    ComputeBorders();
    // This counts as a press in progress, so the first LateUpdate without a held pointer goes
    // through Release.
    RecordPress();
}

void CameraObserve::ComputeBorders() {
    if (!Borders || !_camera) return;
    const engine::Bounds b = Borders->Bounds();
    m_BordersSeen = b;
    const float halfH = _camera->OrthographicSize();
    const engine::Vector2 half{halfH * _camera->Aspect(), halfH};
    // These limits apply to the camera's centre, so half the view and the offset come off each
    // side: a border of -20 to 20 with half width 5 and offset 2 allows -13 to 13.
    _minBorders = engine::Vector2{b.Min().x + half.x + LeftOffset, b.Min().y + half.y + DownOffset};
    _maxBorders = engine::Vector2{b.Max().x - half.x - RightOffset, b.Max().y - half.y - UpOffset};
}

engine::Vector2 CameraObserve::PointerWorld() const {
    if (!_camera) return {};
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    const engine::Vector3 w = _camera->ScreenToWorldPoint({p.x, p.y, 0});
    return {w.x, w.y};
}

engine::Vector2 CameraObserve::PointerViewport() const {
    if (!_camera) return {};
    const engine::Vector2 p = engine::Input::PrimaryPointer().position;
    const engine::Vector3 v = _camera->ScreenToViewportPoint({p.x, p.y, 0});
    return {v.x, v.y};
}

void CameraObserve::RecordPress() {
    _beginPressViewportPos = PointerViewport();
    _beginPressWordPos = PointerWorld();
    _timeStartSwipe = engine::Time::Elapsed();
}

float CameraObserve::ClampX(float x) const {
    return ClampRange(x, _minBorders.x, _maxBorders.x);
}

float CameraObserve::ClampY(float y) const {
    return ClampRange(y, _minBorders.y, _maxBorders.y);
}

void CameraObserve::DragStep() {
    // The press point stays fixed in world space. If it was x = 3 and the pointer is now over 1,
    // the camera moves by 2 and the pointer is over 3 again, so the next frame measures only new
    // movement.
    _swipeWord = _beginPressWordPos - PointerWorld();
    engine::Transform& t = GetTransform();
    engine::Vector3 p = t.Position();
    if (!onlyYScroll) p.x += _swipeWord.x;
    if (!onlyXScroll) p.y = ClampY(p.y + _swipeWord.y);
    p.x = ClampX(p.x);
    p.z = kCameraZ;
    t.SetPosition(p);
}

void CameraObserve::Release() {
    // Listeners run before the final drag step and before the press is cleared.
    OnCompleteSwipe.Invoke();
    DragStep();
    // Needs a recorded press, which LateUpdate checks before calling.
    const engine::Vector2 press = *_beginPressViewportPos;
    const engine::Vector2 release = PointerViewport();
    // Measured in viewport units, so the same swipe counts equally at any zoom. Covering 0.3 of
    // the view in 0.15 s gives a glide speed of 0.3 / 0.15 * 2 = 4, while less than 0.1 or longer
    // than 0.25 s gives none.
    const float d = engine::Vector2::Distance(press, release);
    const float lasted = engine::Time::Elapsed() - _timeStartSwipe;
    // A press and release seen in one frame time give no glide rather than an endless one.
    _acceleration = d < 0.1f || lasted > 0.25f || lasted <= 0 ? 0 : d / lasted * 2;
    // Press minus release sends the camera against the finger's motion, as in a drag. A distance
    // near zero is not divided by.
    _swipeDirection = d <= 1e-5f ? engine::Vector2{} : (press - release) / d;
    _beginPressViewportPos.reset();
    IsScrollingNow = false;
}

void CameraObserve::Glide() {
    engine::Transform& t = GetTransform();
    engine::Vector3 p = t.Position();
    const engine::Vector2 step = _swipeDirection * (_acceleration * engine::Time::Delta());
    if (!onlyYScroll) p.x += step.x;
    if (!onlyXScroll) p.y = ClampY(p.y + step.y);
    p.x = ClampX(p.x);
    p.z = kCameraZ;
    t.SetPosition(p);
    // The loss is per call, not per second: from 4 at the default 0.8, fourteen glide steps bring
    // it below the 0.2 at which LateUpdate stops.
    _acceleration *= InertiaReduse;
}

void CameraObserve::ScriptMove() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    const engine::Vector3 at = target->Position();
    const float x = onlyYScroll ? p.x : ClampX(at.x + scriptDeltaX);
    const float y = onlyXScroll ? p.y : ClampY(at.y + scriptDeltaY);
    t.SetPosition(engine::Vector3::Lerp(p, {x, y, kCameraZ}, engine::Time::Delta() * speedScriptMove));
}

void CameraObserve::LateUpdate() {
    // Comparing bounds each frame refreshes the limits when the sprite moves or is resized.
    if (Borders && (!m_BordersSeen || !(Borders->Bounds() == *m_BordersSeen))) ComputeBorders();
    const auto& pointer = engine::Input::PrimaryPointer();
    if (pointer.held) {
        // Over UI a held pointer starts no press, and a drag under way pauses until the pointer
        // leaves it.
        if (!Extensions::IsPointerOverUIObject()) {
            if (!_beginPressViewportPos) {
                OnStartSwipe.Invoke();
                isCameraInMoveByScript = false;
                RecordPress();
            } else if (engine::Vector2::Distance(PointerWorld(), _beginPressWordPos) > 0.01f) {
                // Reached only once the pointer is more than 0.01 world units from the press
                // point, so a still finger does not count as scrolling.
                IsScrollingNow = true;
                DragStep();
            }
        }
    } else if (_beginPressViewportPos) {
        Release();
    } else if (UseInertia && _acceleration > 0.2f) {
        Glide();
    }
    // Coming after the pointer steps, steering starts from the position a glide or release has
    // just set.
    if (isCameraInMoveByScript && target) ScriptMove();
}

void CameraObserve::EnableDisable(bool _enable) {
    SetEnabled(_enable);
    // A press left over from before would otherwise be dragged on or completed by the next
    // LateUpdate.
    if (_enable) _beginPressViewportPos.reset();
}

CameraObserve& CameraObserve::SetTarget(engine::Transform* _target, float _speed) {
    target = engine::Ref<engine::Transform>(_target);
    speedScriptMove = _speed;
    isCameraInMoveByScript = true;
    return *this;
}

CameraObserve& CameraObserve::SetScriptMoveDelta(float _x, float _y) {
    scriptDeltaX = _x;
    scriptDeltaY = _y;
    return *this;
}

engine::tween::Tweener<engine::Vector3> CameraObserve::MoveToTarget(engine::Vector3 to, float duration) {
    OnCompleteSwipe.Invoke();
    // Keeps LateUpdate from pulling against the tween. The component is not enabled again here, so
    // the caller does that, for example with EnableDisable.
    SetEnabled(false);
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    const float x = onlyYScroll ? p.x : ClampX(to.x + scriptDeltaX);
    const float y = onlyXScroll ? p.y : ClampY(to.y + scriptDeltaY);
    return engine::tween::Move(t, {x, y, kCameraZ}, duration);
}

/*
 * Defines the gestures a finger can act out, each as a choice of clips in DefineAnimation and a
 * finger placement with timing in CreateTweens. Gestures that stay in place run for a clip's
 * length or a given duration, whereas Drag, DragNDrop and a swipe between two points move the
 * finger's transform. DragNDrop runs its own sequence and so has its own Kill, Pause and Complete.
 * CreateTweens dereferences _finger, so a finger must be set beforehand. Constructors that take
 * transforms read their positions once, so later movement of those transforms is not followed
 * unless a parent is set on a gesture that supports it.
 */
#include "game/tutorials/gestures.h"

#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/core/transform.h"
#include "engine/formats/text.h"

namespace Zell_Tutorials {

using engine::Vector3;
namespace tw = engine::tween;

namespace {

// Pointers must be non-null. The result is a snapshot and keeps no link to the transforms.
std::vector<Vector3> PositionsOf(const std::vector<engine::Transform*>& ts) {
    std::vector<Vector3> out;
    out.reserve(ts.size());
    for (auto* t : ts) out.push_back(t->Position());
    return out;
}

// Enumerator names double as clip names, so renaming an enumerator changes which clip is asked
// for.
std::string Name(FingerAnimations a) {
    return engine::ToString(a);
}

}  // namespace

// ---- tap ----

Tap::Tap(Vector3 tapPosition, bool scaleWhileTap) : _scaleWhileTap(scaleWhileTap) {
    _position = tapPosition;
    _isParentAvaliable = true;
}

Tap::Tap(engine::Transform& t, bool scaleWhileTap) : Tap(t.Position(), scaleWhileTap) {}

void Tap::DefineAnimation() {
    SetClip(Name(_scaleWhileTap ? FingerAnimations::Tap_Scaling : FingerAnimations::Tap), "", true);
}

void Tap::CreateTweens() {
    PlaceFinger(_position);
    // Tap_Scaling has no length of its own, so both variants are timed by the Tap clip.
    BuildTiming(FingerUtils::TAP_ANIM_LENGTH);
}

// ---- double tap ----

DoubleTap::DoubleTap(Vector3 tapPosition, bool) {
    _position = tapPosition;
}

DoubleTap::DoubleTap(engine::Transform& t, bool scaleWhileTap) : DoubleTap(t.Position(), scaleWhileTap) {}

// Follows the parent by copying its position on each update, without joining its hierarchy. Both
// references are tested because either object may be destroyed mid-gesture. The callback reads
// _parent when it runs, so after a second call the newer parent is the one followed.
DoubleTap& DoubleTap::SetParent(engine::Transform& parent) {
    _parent = engine::Ref<engine::Transform>(&parent);
    _onUpdateCallbacks.push_back([this] {
        if (_parent && _finger) _finger->SelfTransform().SetPosition(_parent->Position());
    });
    return *this;
}

void DoubleTap::DefineAnimation() {
    SetClip(Name(FingerAnimations::Double_Tap), "", true);
}

void DoubleTap::CreateTweens() {
    PlaceFinger(_position);
    BuildTiming(FingerUtils::DOUBLE_TAP_ANIM_LENGTH);
}

// ---- tap and hold ----

TapNHold::TapNHold(Vector3 tapPosition, float duration) {
    _position = tapPosition;
    // Any negative duration selects the long fallback: -1 becomes 1000, while 0 and 5 are kept as
    // given.
    _duration = duration < 0 ? FingerUtils::INFINITY_LENGTH : duration;
    engine::Log::Info(engine::text::ToString(_duration));
    // The clip pair ends in the hold pose, so the press has to be set again at each step or later
    // loops would show only the hold.
    _onStepCompleteCallbacks.push_back(
        [this] { SetClip(Name(FingerAnimations::Tap_Down), Name(FingerAnimations::Tap_Down_Idle), true); });
}

TapNHold::TapNHold(engine::Transform& t, float duration) : TapNHold(t.Position(), duration) {}

void TapNHold::DefineAnimation() {
    SetClip(Name(FingerAnimations::Tap_Down), Name(FingerAnimations::Tap_Down_Idle), true);
}

void TapNHold::CreateTweens() {
    PlaceFinger(_position);
    BuildTiming(_duration);
}

// ---- drag ----

Drag::Drag(std::vector<Vector3> positions, float duration, tw::PathType pathType, tw::PathMode pathMode)
    : _points(FingerUtils::Copy(positions)), _pathType(pathType), _pathMode(pathMode) {
    _duration = duration;
}

Drag::Drag(const std::vector<engine::Transform*>& positions, float duration, tw::PathType pathType,
           tw::PathMode pathMode)
    : Drag(PositionsOf(positions), duration, pathType, pathMode) {}

Drag::Drag(Vector3 start, Vector3 end, float duration, tw::PathType pathType, tw::PathMode pathMode)
    : Drag(std::vector<Vector3>{start, end}, duration, pathType, pathMode) {}

void Drag::DefineAnimation() {
    SetClip(Name(FingerAnimations::Tap_Down_Idle), "", true);
}

void Drag::CreateTweens() {
    // at(0) throws for an empty list, before begin() + 1 below could step past its end.
    PlaceFinger(_points.at(0));
    // A replay would otherwise leave two tweens moving one transform.
    _tween.Kill();
    // The finger already stands on the first point, so the path gets only the others: for A, B, C
    // it is placed at A and travels to B and C.
    std::vector<Vector3> rest(_points.begin() + 1, _points.end());
    auto t = tw::Path(_finger->SelfTransform(), rest, _duration, _pathType, _pathMode, 10);
    tParams().ApplyTo(t);
    _tween = t;
}

// ---- drag and drop ----

DragNDrop::DragNDrop(std::vector<Vector3> points, float duration, tw::PathType pathType,
                     tw::PathMode pathMode)
    : _points(FingerUtils::Copy(points)), _pathType(pathType), _pathMode(pathMode) {
    _duration = duration;
    AddPressCallback();
}

DragNDrop::DragNDrop(const std::vector<engine::Transform*>& points, float duration, tw::PathType pathType,
                     tw::PathMode pathMode)
    : DragNDrop(PositionsOf(points), duration, pathType, pathMode) {}

DragNDrop::DragNDrop(Vector3 start, Vector3 end, float duration)
    : DragNDrop(std::vector<Vector3>{start, end}, duration, tw::PathType::CatmullRom, tw::PathMode::Full3D) {}

DragNDrop::~DragNDrop() {
    // The sequence's callbacks point into this object's lists and must not run once those are
    // gone.
    _sequence.Kill();
}

// Each pass ends with the finger lifted, so the step callback presses it down for the next one. It
// is registered at construction, so replays do not add copies.
void DragNDrop::AddPressCallback() {
    _onStepCompleteCallbacks.push_back([this] {
        if (_finger)
            _finger->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, false);
    });
}

void DragNDrop::Kill() {
    FingerUtils::KillAndClear(_sequence);
}

void DragNDrop::Pause() {
    if (_finger) _finger->Pause();
    _sequence.Pause();
    StartCallbacks(_onPauseCallbacks);
}

void DragNDrop::Complete() {
    // An endless sequence is killed without being completed, which is why the completion callbacks
    // are started by hand afterwards.
    Kill();
    StartCallbacks(_onCompleteCallbacks);
}

void DragNDrop::DefineAnimation() {
    if (_finger) _finger->SetAnimation(FingerAnimations::Tap_Down, FingerAnimations::Tap_Down_Idle, false);
}

void DragNDrop::CreateTweens() {
    _finger->SelfTransform().SetPosition(_points.at(0));
    FingerUtils::KillAndClear(_sequence);
    // A tween that only takes up time: it animates a private number, to give the press and the
    // final hold a length and update calls.
    auto dummy = [this](float length) {
        return tw::To<float>([this] { return _dummy; }, [this](float v) { _dummy = v; }, 1.0f, length);
    };
    // Pointers to the lists are captured, not copies, so callbacks added after the tweens are
    // built still run.
    const CallbackList* start = &_onStartCallbacks;
    const CallbackList* update = &_onUpdateCallbacks;
    // Lasts as long as the Tap_Down clip, so the finger is fully down before it starts to move.
    auto press = dummy(FingerUtils::TAP_DOWN_ANIM_LENGTH)
                     .OnStart([start] { StartCallbacks(*start); })
                     .OnUpdate([update] { StartCallbacks(*update); });
    std::vector<Vector3> rest(_points.begin() + 1, _points.end());
    const CallbackList* pause = &_onPauseCallbacks;
    const CallbackList* waypoint = &_onWaypointChangeCallbacks;
    auto move = tw::Path(_finger->SelfTransform(), rest, _duration, _pathType, _pathMode, 10)
                    .SetSpeedBased(_speedBased)
                    .SetEase(_ease)
                    .SetUpdate(_unscaledTime)
                    .OnStart([start] { StartCallbacks(*start); })
                    .OnPause([pause] { StartCallbacks(*pause); })
                    .OnUpdate([update] { StartCallbacks(*update); })
                    .OnWaypointChange([waypoint](int) { StartCallbacks(*waypoint); })
                    .OnComplete([this] {
                        if (_finger)
                            _finger->SetAnimation(FingerAnimations::Tap_Up, FingerAnimations::Idle, false);
                    });
    // Leaves time for the lift set at the end of the path to be seen before the next pass; it
    // borrows the Tap_Down length.
    auto hold = dummy(FingerUtils::TAP_DOWN_ANIM_LENGTH).OnUpdate([update] { StartCallbacks(*update); });
    const CallbackList* step = &_onStepCompleteCallbacks;
    const CallbackList* complete = &_onCompleteCallbacks;
    // The finger goes back to the first point at each restart.
    Vector3 first = _points.at(0);
    // The parts run in order. If Tap_Down lasted 0.5 and the move took 2, one pass would take 0.5
    // + 2 + 0.5 = 3 seconds, not counting the delay.
    _sequence = tw::NewSequence()
                    .SetEase(tw::Ease::Linear)
                    .Append(press)
                    .Append(move)
                    .Append(hold)
                    .SetLoops(_loops, _loopType)
                    .SetDelay(_delay)
                    .SetUpdate(_unscaledTime)
                    .OnStepComplete([this, step, first] {
                        // Moved before the step callbacks run, so the new press starts at the
                        // first point and not where the drag ended.
                        if (_finger) _finger->SelfTransform().SetPosition(first);
                        StartCallbacks(*step);
                    })
                    .OnComplete([complete] { StartCallbacks(*complete); });
}

// ---- swipe ----

Swipe::Swipe(Vector3 swipePosition, Directions direction, float angle)
    : _type(SwipeType::Position), _direction(direction), _angle(angle) {
    _position = swipePosition;
    _isParentAvaliable = true;
}

Swipe::Swipe(engine::Transform& t, Directions direction, float angle)
    : Swipe(t.Position(), direction, angle) {}

Swipe::Swipe(Vector3 start, Vector3 end) : _type(SwipeType::Interval), _end(end) {
    _position = start;
    _isParentAvaliable = true;
}

Swipe::Swipe(engine::Transform& start, engine::Transform& end) : Swipe(start.Position(), end.Position()) {}

// The axis with the larger distance decides, and a tie counts as horizontal. From (0,0) to (2,5)
// the vertical 5 beats 2 and gives Up; from (0,0) to (3,3) neither wins, so it gives Right, as do
// two equal points.
FingerAnimations Swipe::StationaryClip(Vector3 start, Vector3 end) {
    if (std::fabs(start.y - end.y) > std::fabs(start.x - end.x))
        return start.y > end.y ? FingerAnimations::Swipe_Down_Stationary
                               : FingerAnimations::Swipe_Up_Stationary;
    return start.x > end.x ? FingerAnimations::Swipe_Left_Stationary
                           : FingerAnimations::Swipe_Right_Stationary;
}

void Swipe::Play() {
    TutorialPrimitiveBase<Swipe>::Play();
}

void Swipe::Kill() {
    // The turn is undone because a pooled finger keeps its rotation, and its next owner would
    // inherit it.
    if (_finger) _finger->SelfTransform().SetEulerAngles({0, 0, 0});
    _tween.Kill();
}

void Swipe::Pause() {
    if (_finger) _finger->Pause();
    _tween.Pause();
}

// A swipe between two points takes a stationary clip because CreateTweens moves the transform
// itself; a swipe at one position uses the plain directional clip.
void Swipe::DefineAnimation() {
    if (_type == SwipeType::Interval)
        SetClip(Name(StationaryClip(_position, _end)), "", true);
    else
        SetClip("Swipe_" + engine::ToString(_direction), "", true);
}

void Swipe::CreateTweens() {
    PlaceFinger(_position);
    // Set for both kinds, so a turn left by an earlier gesture cannot tilt an interval swipe,
    // which takes no angle.
    _finger->SelfTransform().SetEulerAngles({0, 0, _type == SwipeType::Interval ? 0.0f : _angle});
    if (_type == SwipeType::Position) {
        BuildTiming(FingerUtils::SWIPE_ANIM_LEENGTH);
        return;
    }
    _tween.Kill();
    // The travel takes exactly one swipe clip length, which keeps movement and clip in step.
    auto t = tw::Move(_finger->SelfTransform(), _end, FingerUtils::SWIPE_ANIM_LEENGTH);
    tParams().ApplyTo(t);
    _tween = t;
}

// ---- shake, wipe ----

Shake::Shake(Vector3 shakePosition) {
    _position = shakePosition;
    _isParentAvaliable = true;
}

Shake::Shake(engine::Transform& t) : Shake(t.Position()) {}

void Shake::DefineAnimation() {
    SetClip(Name(FingerAnimations::Shake), "", true);
}

void Shake::CreateTweens() {
    PlaceFinger(_position);
    BuildTiming(FingerUtils::SHAKE_ANIM_LENGTH);
}

Wipe::Wipe(Vector3 cleanPosition) {
    _position = cleanPosition;
    _isParentAvaliable = true;
}

Wipe::Wipe(engine::Transform& t) : Wipe(t.Position()) {}

void Wipe::DefineAnimation() {
    SetClip(Name(FingerAnimations::Wipe), "", true);
}

void Wipe::CreateTweens() {
    PlaceFinger(_position);
    BuildTiming(FingerUtils::WIPE_ANIM_LENGTH);
}

// ---- twist, zoom, circle ----

Twist::Twist(Vector3 twistPosition, RotationType rotation) : _rotation(rotation) {
    _position = twistPosition;
}

Twist::Twist(engine::Transform& t, RotationType rotation) : Twist(t.Position(), rotation) {}

// Follows the parent through an update callback as DoubleTap does, and CreateTweens also attaches
// the finger to the parent.
Twist& Twist::SetParent(engine::Transform& parent) {
    _parent = engine::Ref<engine::Transform>(&parent);
    _onUpdateCallbacks.push_back([this] {
        if (_parent && _finger) _finger->SelfTransform().SetPosition(_parent->Position());
    });
    return *this;
}

void Twist::DefineAnimation() {
    // The clip set answers both "Twist_CounterClockWise" and "Twist_AntiClockWise".
    SetClip("Twist_" + engine::ToString(_rotation), "", true);
}

void Twist::CreateTweens() {
    if (_parent) _finger->SelfTransform().SetParent(_parent.Get());
    PlaceFinger(_position);
    BuildTiming(FingerUtils::TWIST_ANIM_LENGTH);
}

Zoom::Zoom(Vector3 tapPosition, ZoomType zoom) : _zoom(zoom) {
    _position = tapPosition;
}

Zoom::Zoom(engine::Transform& t, ZoomType zoom) : Zoom(t.Position(), zoom) {}

// No follow callback is added here: the parent takes effect in CreateTweens, so it must be set
// before the tweens are built.
Zoom& Zoom::SetParent(engine::Transform& parent) {
    _parent = engine::Ref<engine::Transform>(&parent);
    return *this;
}

void Zoom::DefineAnimation() {
    // The clip name is joined from the enumerator's name, so ZoomType values must match the
    // endings of the clip names.
    SetClip("Zoom_" + engine::ToString(_zoom), "", true);
}

void Zoom::CreateTweens() {
    if (_parent) _finger->SelfTransform().SetParent(_parent.Get());
    PlaceFinger(_position);
    _onStepCompleteCallbacks.push_back([] { engine::Log::Info("Step Complete"); });
    BuildTiming(FingerUtils::ZOOM_ANIM_LENGTH);
}

Circle::Circle(Vector3 position, RotationType rotation) : _rotation(rotation) {
    _position = position;
}

Circle::Circle(engine::Transform& t, RotationType rotation) : Circle(t.Position(), rotation) {}

void Circle::DefineAnimation() {
    // Picked from FingerAnimations rather than joined from text; any value other than ClockWise
    // selects the counter-clockwise clip.
    SetClip(Name(_rotation == RotationType::ClockWise ? FingerAnimations::Circle_ClockWise
                                                      : FingerAnimations::Circle_CounterClockWise),
            "", true);
}

void Circle::CreateTweens() {
    PlaceFinger(_position);
    BuildTiming(FingerUtils::CIRCLE_ANIM_LENGTH);
}

}  // namespace Zell_Tutorials

namespace FingerTutor::Primitive {

using namespace Zell_Tutorials;

Point::Point(engine::Vector3 pointPosition, Directions direction, float angle)
    : _direction(direction), _angle(angle) {
    _position = pointPosition;
}

Point::Point(engine::Transform& t, Directions direction, float angle)
    : Point(t.Position(), direction, angle) {}

void Point::DefineAnimation() {
    SetClip("Point_" + engine::ToString(_direction), "", true);
}

void Point::CreateTweens() {
    // The clip already points in _direction and this turn about z is added to it: Right with 45
    // plays Point_Right rotated by 45. Setting it even at 0 clears a turn left on the finger.
    _finger->SelfTransform().SetEulerAngles({0, 0, _angle});
    PlaceFinger(_position);
    BuildTiming(FingerUtils::POINT_ANIM_LENGTH);
}

}  // namespace FingerTutor::Primitive

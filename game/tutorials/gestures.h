/*
 * Turns a point, a finger clip and the chained settings into one running gesture. Play in the base
 * queues showing the finger, then calls DefineAnimation and CreateTweens, which the classes here
 * override. TimedGesture gives most of them their tween, whose events drive the callbacks, while
 * DragNDrop runs a sequence instead. The finger has to be set before Play, and so do loops, delay
 * and ease, because they are copied into the tween when it is built.
 */
#pragma once
// The finger gestures: each puts the finger on its point, starts its clip and
// times one step of the movement with a tween. Points given as transforms are
// read at construction. A gesture kills its tweens when it dies.
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "engine/tween/shortcuts.h"
#include "game/tutorials/tutorial_primitive.h"

namespace Zell_Tutorials {

// Shared shape of the gestures with one timing tween.
template <class T>
class TimedGesture : public TutorialPrimitiveBase<T> {
public:
    // The tween's getter, setter and callback routing hold raw pointers into this object. Killing
    // it here happens before the base's callback lists are destroyed, so no event reaches a list
    // that is gone.
    ~TimedGesture() override { _tween.Kill(); }
    void Kill() override { _tween.Kill(); }
    void Pause() override {
        if (this->_finger) this->_finger->Pause();
    }
    // Kill ends the tween first, then the completion list is run by hand, which lets an endless
    // gesture (loops -1) finish too. Kill is virtual, so Swipe turns its finger back before the
    // callbacks run.
    void Complete() override {
        Kill();
        StartCallbacks(this->_onCompleteCallbacks);
    }
    const engine::tween::Tween& Timing() const { return _tween; }

protected:
    // Needs a finger already set, unlike SetClip, which does nothing without one. The `this->` is
    // required because the base depends on T, so an unqualified name would not be looked up there.
    void PlaceFinger(engine::Vector3 at) { this->_finger->SelfTransform().SetPosition(at); }
    // A dummy 0 to 1 tween of `length` seconds under the gesture's settings.
    void BuildTiming(float length) {
        // A second Play would otherwise leave two tweens writing _dummy and firing the same
        // callbacks.
        _tween.Kill();
        auto t = engine::tween::To<float>([this] { return _dummy; }, [this](float v) { _dummy = v; }, 1.0f,
                                          length);
        // A finished run leaves 1 here; without the reset a replay would go from 1 to 1 and have
        // no distance to cover.
        _dummy = 0;
        this->tParams().ApplyTo(t);
        _tween = t;
    }
    void SetClip(const std::string& clip, const std::string& clip2, bool loop) {
        if (this->_finger) this->_finger->SetAnimation(clip, clip2, loop);
    }

    engine::Vector3 _position{};
    engine::tween::Tween _tween;
    float _dummy = 0;
};

// Passing itself as T makes the inherited setters return Tap&, so a chain such as
// SetLoops(-1).SetDelay(1) keeps the concrete type.
class Tap : public TimedGesture<Tap> {
public:
    Tap(engine::Vector3 tapPosition, bool scaleWhileTap);
    Tap(engine::Transform& tapTransform, bool scaleWhileTap);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    bool _scaleWhileTap = false;
};

// SetParent here hides the base's non-virtual one instead of overriding it. A call on a DoubleTap
// skips the _isParentAvaliable check, but a call through a TutorialPrimitiveBase<DoubleTap>
// reference still gets the base version with that check.
class DoubleTap : public TimedGesture<DoubleTap> {
public:
    DoubleTap(engine::Vector3 tapPosition, bool scaleWhileTap);
    DoubleTap(engine::Transform& tapTransform, bool scaleWhileTap);
    // Always follows, whatever the base allows.
    DoubleTap& SetParent(engine::Transform& parent);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;
};

class TapNHold : public TimedGesture<TapNHold> {
public:
    // A negative duration holds for FingerUtils::INFINITY_LENGTH per step.
    TapNHold(engine::Vector3 tapPosition, float duration);
    TapNHold(engine::Transform& tapTransform, float duration);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;
};

class Drag : public TimedGesture<Drag> {
public:
    Drag(std::vector<engine::Vector3> positions, float duration,
         engine::tween::PathType pathType = engine::tween::PathType::Linear,
         engine::tween::PathMode pathMode = engine::tween::PathMode::Full3D);
    Drag(const std::vector<engine::Transform*>& positions, float duration,
         engine::tween::PathType pathType = engine::tween::PathType::Linear,
         engine::tween::PathMode pathMode = engine::tween::PathMode::Full3D);
    Drag(engine::Vector3 start, engine::Vector3 end, float duration,
         engine::tween::PathType pathType = engine::tween::PathType::Linear,
         engine::tween::PathMode pathMode = engine::tween::PathMode::Full3D);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    // Holds copies of the positions, so the caller's vector need not outlive the constructor.
    std::vector<engine::Vector3> _points;
    engine::tween::PathType _pathType;
    engine::tween::PathMode _pathMode;
};

// Derives straight from the base because it is timed by a sequence, not by TimedGesture's single
// tween. It therefore has to bring its own destructor, Kill, Pause and Complete, which the base
// leaves pure.
class DragNDrop : public TutorialPrimitiveBase<DragNDrop> {
public:
    // The default path differs from Drag's: CatmullRom curves through the points, where Linear
    // joins them with straight segments, so the same points give another route.
    DragNDrop(std::vector<engine::Vector3> points, float duration,
              engine::tween::PathType pathType = engine::tween::PathType::CatmullRom,
              engine::tween::PathMode pathMode = engine::tween::PathMode::Full3D);
    DragNDrop(const std::vector<engine::Transform*>& points, float duration,
              engine::tween::PathType pathType = engine::tween::PathType::CatmullRom,
              engine::tween::PathMode pathMode = engine::tween::PathMode::Full3D);
    // Takes no path settings; SetPathMode and SetPathType below are the way to choose them. Those
    // two only store a field, so call them before Play.
    DragNDrop(engine::Vector3 start, engine::Vector3 end, float duration);
    ~DragNDrop() override;

    void Kill() override;
    void Pause() override;
    void Complete() override;
    DragNDrop& SetPathMode(engine::tween::PathMode mode) { return _pathMode = mode, *this; }
    DragNDrop& SetPathType(engine::tween::PathType type) { return _pathType = type, *this; }
    const engine::tween::Sequence& Timing() const { return _sequence; }

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    void AddPressCallback();
    std::vector<engine::Vector3> _points;
    engine::tween::PathType _pathType;
    engine::tween::PathMode _pathMode;
    engine::tween::Sequence _sequence;
    float _dummy = 0;
};

// Works either at one point with a direction and angle, or between two points; _type records
// which. It replaces Play, Kill and Pause as well as the two hooks, so a change to the base
// versions must be checked against these overrides. The base Play is what queues the finger's Show
// and runs the hooks.
class Swipe : public TimedGesture<Swipe> {
public:
    ENGINE_NESTED_ENUM(SwipeType, (Position, 0), (Interval, 1))

    Swipe(engine::Vector3 swipePosition, Directions direction, float angle);
    Swipe(engine::Transform& swipeTransform, Directions direction, float angle);
    Swipe(engine::Vector3 start, engine::Vector3 end);
    Swipe(engine::Transform& start, engine::Transform& end);

    void Play() override;
    // Turns the finger back first.
    void Kill() override;
    void Pause() override;
    // The clip a between-points swipe plays.
    static FingerAnimations StationaryClip(engine::Vector3 start, engine::Vector3 end);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    // Has no initializer, so a new constructor must set it.
    SwipeType _type;
    // The defaults keep direction and angle defined for the two-point constructors, which receive
    // neither.
    Directions _direction = Directions::Up;
    float _angle = 0;
    engine::Vector3 _end{};
};

class Shake : public TimedGesture<Shake> {
public:
    // Explicit, so a bare position or transform is not silently converted into a gesture.
    explicit Shake(engine::Vector3 shakePosition);
    explicit Shake(engine::Transform& shakeTransform);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;
};

class Twist : public TimedGesture<Twist> {
public:
    Twist(engine::Vector3 twistPosition, RotationType rotation);
    Twist(engine::Transform& twistTransform, RotationType rotation);
    // Makes the transform the finger's parent and follows it.
    Twist& SetParent(engine::Transform& parent);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    RotationType _rotation;
};

class Wipe : public TimedGesture<Wipe> {
public:
    explicit Wipe(engine::Vector3 cleanPosition);
    explicit Wipe(engine::Transform& cleanTransform);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;
};

// As in DoubleTap and Twist, SetParent hides the base version, so call it on the concrete type.
class Zoom : public TimedGesture<Zoom> {
public:
    Zoom(engine::Vector3 tapPosition, ZoomType zoom);
    Zoom(engine::Transform& tapTransform, ZoomType zoom);
    // Makes the transform the finger's parent, without following.
    Zoom& SetParent(engine::Transform& parent);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    ZoomType _zoom;
};

class Circle : public TimedGesture<Circle> {
public:
    Circle(engine::Vector3 position, RotationType rotation);
    Circle(engine::Transform& transform, RotationType rotation);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    RotationType _rotation;
};

}  // namespace Zell_Tutorials

namespace FingerTutor::Primitive {

// Sits in another namespace but is an ordinary TimedGesture, so the same chain can drive it
// through ITutorialPrimitive.
class Point : public Zell_Tutorials::TimedGesture<Point> {
public:
    Point(engine::Vector3 pointPosition, Zell_Tutorials::Directions direction, float angle);
    Point(engine::Transform& pointTransform, Zell_Tutorials::Directions direction, float angle);

protected:
    void DefineAnimation() override;
    void CreateTweens() override;

private:
    // Neither field needs a default as in Swipe, since both constructors are given a direction and
    // an angle.
    Zell_Tutorials::Directions _direction;
    float _angle;
};

}  // namespace FingerTutor::Primitive

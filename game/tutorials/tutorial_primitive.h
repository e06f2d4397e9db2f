/*
 * Carries settings and callbacks from a gesture's setters to its tween. Setters fill fields,
 * tParams copies the values and points at the callback lists, ApplyTo puts both on a tween, and
 * the tween's events run the lists through StartCallbacks. Play sets this going through two hooks
 * that derived gestures fill in. SetFinger and the plain settings belong before Play, while
 * callbacks may be added later. The tween ends up with raw pointers into the gesture, so a gesture
 * must kill its tweens before it dies.
 */
#pragma once
// What every finger gesture is built on: the interface a chain talks to and
// the generic base that keeps settings and callback lists and turns them
// into the settings of the gesture's timing tween.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "game/tutorials/finger.h"

namespace Zell_Tutorials {

ENGINE_ENUM(Directions, (Up, 0), (Down, 1), (Left, 2), (Right, 3))
ENGINE_ENUM(RotationType, (ClockWise, 0), (CounterClockWise, 1))
ENGINE_ENUM(ZoomType, (In, 0), (Out, 1))

using TutorialCallback = std::function<void()>;
using CallbackList = std::vector<TutorialCallback>;

// Not a template, so a chain can hold different gestures through one pointer type. The underscored
// setters return void because the interface does not know the concrete type; the typed base adds
// versions that return T&.
class ITutorialPrimitive {
public:
    virtual ~ITutorialPrimitive() = default;
    virtual void Play() = 0;
    virtual void Kill() = 0;
    virtual void Pause() = 0;
    virtual void Complete() = 0;
    virtual void SetFinger(engine::Ref<Finger> finger) = 0;
    virtual void _OnStart(TutorialCallback callback) = 0;
    virtual void _OnComplete(TutorialCallback callback) = 0;
    virtual void _OnUpdate(TutorialCallback callback) = 0;
    virtual void _SetDelay(float delay) = 0;
    virtual void _SetLoops(int cycles, engine::tween::LoopType type) = 0;
    virtual void _SetSpeedBase(bool speedBased) = 0;
    virtual void _SetEase(engine::tween::Ease ease) = 0;
    virtual void _SetUpdate(bool unscaledTime) = 0;
};

// Runs every callback in order; an exception skips the rest and goes on to
// the caller. Callbacks added meanwhile run too.
inline void StartCallbacks(const CallbackList& list) {
    // Goes by index and rereads the size because a callback may append to this same list, which
    // can reallocate it and would break iterators. With one entry that adds another, the size
    // becomes 2 and the new one runs in this pass.
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied before the call, since a reallocation would destroy the function object while it
        // is running.
        TutorialCallback cb = list[i];
        // Calling an empty std::function throws, so empty entries are skipped.
        if (cb) cb();
    }
}

// The settings a gesture applies to each tween it makes. The routing reads
// the lists when it fires, so callbacks added later still run.
struct TweenParams {
    // A null list leaves its event unrouted. A list that is set must outlive the tween.
    const CallbackList* onStart = nullptr;
    const CallbackList* onUpdate = nullptr;
    const CallbackList* onStepComplete = nullptr;
    const CallbackList* onWaypointChange = nullptr;
    const CallbackList* onComplete = nullptr;
    // 1 plays once and -1 repeats without end.
    int loops = 1;
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
    bool unscaledTime = false;
    bool speedBased = false;
    float delay = 0;

    template <class Tw>
    Tw& ApplyTo(Tw& t) const {
        t.SetLoops(loops, loopType)
            .SetEase(ease)
            .SetUpdate(unscaledTime)
            .SetSpeedBased(speedBased)
            .SetDelay(delay);
        // Captures the list pointer itself, not this struct, because the struct is often a
        // temporary, as when a gesture calls tParams().ApplyTo(t).
        if (onStart) t.OnStart([l = onStart] { StartCallbacks(*l); });
        if (onUpdate) t.OnUpdate([l = onUpdate] { StartCallbacks(*l); });
        if (onStepComplete) t.OnStepComplete([l = onStepComplete] { StartCallbacks(*l); });
        // The waypoint index is dropped, since callbacks take no arguments.
        if (onWaypointChange) t.OnWaypointChange([l = onWaypointChange](int) { StartCallbacks(*l); });
        if (onComplete) t.OnComplete([l = onComplete] { StartCallbacks(*l); });
        return t;
    }
};

// T must be the class that derives from this one: Self casts to it unchecked, and a wrong T is
// undefined behaviour.
template <class T>
class TutorialPrimitiveBase : public ITutorialPrimitive {
public:
    ~TutorialPrimitiveBase() override = default;

    void Kill() override = 0;
    void Pause() override = 0;
    void Complete() override = 0;
    void SetFinger(engine::Ref<Finger> finger) override { _finger = std::move(finger); }

    void Play() override {
        // Goes to the end of the list, so callbacks registered before Play run before the finger
        // shows. It is added ahead of CreateTweens so that it is in place however early the start
        // event fires.
        _onStartCallbacks.push_back([this] {
            if (_finger) _finger->Show();
        });
        DefineAnimation();
        CreateTweens();
    }

    // The only virtual one among the typed setters. _SetEase writes the field directly, so an
    // override of this method has no effect on calls made through the interface.
    virtual T& SetEase(engine::tween::Ease ease) {
        _ease = ease;
        return Self();
    }

    void _OnStart(TutorialCallback c) override { _onStartCallbacks.push_back(std::move(c)); }
    void _OnComplete(TutorialCallback c) override { _onCompleteCallbacks.push_back(std::move(c)); }
    void _OnUpdate(TutorialCallback c) override { _onUpdateCallbacks.push_back(std::move(c)); }
    void _SetDelay(float delay) override { _delay = delay; }
    void _SetLoops(int cycles, engine::tween::LoopType type) override {
        _loops = cycles;
        _loopType = type;
    }
    void _SetSpeedBase(bool speedBased) override { _speedBased = speedBased; }
    void _SetEase(engine::tween::Ease ease) override { _ease = ease; }
    void _SetUpdate(bool unscaledTime) override { _unscaledTime = unscaledTime; }

    // Goes through the virtual _SetLoops, so an override there covers both the typed and the
    // interface route.
    T& SetLoops(int cycles, engine::tween::LoopType type = engine::tween::LoopType::Restart) {
        _SetLoops(cycles, type);
        return Self();
    }
    // The comma operator stores the value first and then yields Self() as the result.
    T& SetDelay(float delay) { return _SetDelay(delay), Self(); }
    T& SetSpeedBase(bool speedBased) { return _SetSpeedBase(speedBased), Self(); }
    T& SetUpdate(bool unscaledTime) { return _SetUpdate(unscaledTime), Self(); }
    T& OnStart(TutorialCallback c) { return _onStartCallbacks.push_back(std::move(c)), Self(); }
    T& OnComplete(TutorialCallback c) { return _onCompleteCallbacks.push_back(std::move(c)), Self(); }
    T& OnPause(TutorialCallback c) { return _onPauseCallbacks.push_back(std::move(c)), Self(); }
    T& OnStepComplete(TutorialCallback c) { return _onStepCompleteCallbacks.push_back(std::move(c)), Self(); }
    T& OnUpdate(TutorialCallback c) { return _onUpdateCallbacks.push_back(std::move(c)), Self(); }
    T& OnWayPointChange(TutorialCallback c) {
        return _onWaypointChangeCallbacks.push_back(std::move(c)), Self();
    }

    // Only gestures that allow following: the finger goes to the parent at every update.
    T& SetParent(engine::Transform& parent) {
        // When following is not allowed the call changes nothing: Parent() stays as it was and no
        // callback is added.
        if (!_isParentAvaliable) return Self();
        _parent = engine::Ref<engine::Transform>(&parent);
        // Reads _parent when it runs, so a second SetParent also redirects the entry added by the
        // first. Both references are tested at each update because either object may be gone by
        // then.
        _onUpdateCallbacks.push_back([this] {
            if (_parent && _finger) _finger->SelfTransform().SetPosition(_parent->Position());
        });
        return Self();
    }

    // The plain values are a snapshot, so changing _loops later does not reach a tween already
    // built, while the lists are pointed to and stay live. The length is not included; whoever
    // creates the tween passes it.
    TweenParams tParams() const {
        TweenParams p;
        p.onStart = &_onStartCallbacks;
        p.onUpdate = &_onUpdateCallbacks;
        p.onStepComplete = &_onStepCompleteCallbacks;
        p.onWaypointChange = &_onWaypointChangeCallbacks;
        p.onComplete = &_onCompleteCallbacks;
        p.loops = _loops;
        p.loopType = _loopType;
        p.ease = _ease;
        p.unscaledTime = _unscaledTime;
        p.speedBased = _speedBased;
        p.delay = _delay;
        return p;
    }

    // Read access for tests and callers.
    int Loops() const { return _loops; }
    engine::Ref<Finger> GetFinger() const { return _finger; }
    const engine::Ref<engine::Transform>& Parent() const { return _parent; }
    // Counts internal entries too: one OnStart followed by one Play gives 2, because Play adds its
    // own.
    size_t StartCallbackCount() const { return _onStartCallbacks.size(); }
    // Includes the entry added by SetParent when following is allowed.
    size_t UpdateCallbackCount() const { return _onUpdateCallbacks.size(); }

protected:
    TutorialPrimitiveBase() = default;
    // The hooks are empty rather than pure, so a gesture may leave out either one.
    virtual void DefineAnimation() {}
    virtual void CreateTweens() {}
    T& Self() { return static_cast<T&>(*this); }

    CallbackList _onStartCallbacks;
    CallbackList _onCompleteCallbacks;
    CallbackList _onStepCompleteCallbacks;
    CallbackList _onPauseCallbacks;
    CallbackList _onUpdateCallbacks;
    CallbackList _onWaypointChangeCallbacks;
    int _loops = 1;
    engine::tween::LoopType _loopType = engine::tween::LoopType::Restart;
    float _duration = 1;
    float _delay = 0;
    engine::tween::Ease _ease = engine::tween::Ease::Linear;
    bool _speedBased = false;
    bool _unscaledTime = false;
    // Empty until SetFinger is called, which is why the callbacks here test it before use.
    engine::Ref<Finger> _finger;
    // Off by default, so a gesture has to turn it on before the base SetParent does anything.
    bool _isParentAvaliable = false;
    engine::Ref<engine::Transform> _parent;
};

}  // namespace Zell_Tutorials

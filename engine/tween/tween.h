/*
 * Lets callers build and steer tweens through small value handles that hold a slot number and a
 * generation, not the tween's own data. A creation function returns a handle, and the chained
 * settings pass it on to the static functions of Control, which stand between the handles and the
 * records. Tweener and Sequence add typed calls but no fields, so either can be stored or passed
 * as a plain Tween. The free functions at the end need no handle and pick tweens by target, by id
 * or by state.
 */
#pragma once
// Tweens, sequences and delayed calls.
//
// Handles are generation-checked: once a tween is killed its handle answers
// "not active" forever, and controls on it do nothing. Tweens advance with
// the frame loop (tween_loop.h); settings chain and apply before the start.
//
// Adding a shortcut for a new component type: write it as a generic To with
// a getter and setter that go through a Ref to the component, and make the
// component the target, so safe mode sees it destroyed:
//
//   Tweener<float> Fade(CanvasGroup& g, float end, float dur) {
//       Ref<CanvasGroup> ref(&g);
//       return To<float>([ref] { return ref->Alpha(); }, [ref](float a) { ref->SetAlpha(a); }, end, dur)
//           .SetTarget(g);
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/events/action.h"
#include "engine/tween/ease.h"

namespace engine {
class Object;
}

namespace engine::tween {

// Yoyo and Incremental reach the plugin as separate values: a yoyo flag, and an increment count
// equal to the loop number. Restart gives neither, so its loops all look the same to the plugin
// apart from the loop number itself.
enum class LoopType { Restart, Yoyo, Incremental };
// The values are used as indices into the three run lists and are compared with the number of the
// running pass. Order and count must therefore stay in step with Pass and with the loops over the
// lists, or tweens would wait in a list that no pass visits.
enum class UpdateType { Normal, Late, Fixed };
enum class LogLevel { Silent, Errors, Warnings, All };

// Process-wide settings; reset by every new Runtime.
struct Settings {
    static Ease defaultEase;          // OutQuad
    // Read at the moment SetLoops is called without a type. Changing it later does not alter a
    // loop type that was already passed on.
    static LoopType defaultLoopType;  // Restart
    static bool defaultAutoKill;      // true
    static bool safeMode;             // true
    static LogLevel logLevel;         // Errors
    // Multiplies the frame delta of every top-level tween, including those that ignore the time
    // scale, as that option only swaps the engine's scaled delta for the unscaled one. A change
    // made by a callback already counts for tweens later in the same pass.
    static float timeScale;           // 1
    static void Reset();
};

// An id: an int or a string (enums count as their int value).
class TweenId {
public:
    // An id made this way is unset. It equals other unset ids, but the global controls test IsSet
    // first, so passing one matches no tween.
    TweenId() = default;
    // Both integer constructors widen into the same 64-bit field, so an id made from an int equals
    // one made from an int64_t of the same value.
    TweenId(int value) : m_Kind(Kind::Int), m_Int(value) {}
    TweenId(int64_t value) : m_Kind(Kind::Int), m_Int(value) {}
    // A null pointer is turned into an empty string because building a std::string from null is
    // undefined. The id still counts as set.
    TweenId(const char* value) : m_Kind(Kind::String), m_String(value ? value : "") {}
    TweenId(std::string value) : m_Kind(Kind::String), m_String(std::move(value)) {}
    TweenId(std::string_view value) : m_Kind(Kind::String), m_String(value) {}
    // Limited to enums so that it does not compete with the other constructors, and the cast makes
    // it work for scoped enums too. The enum's type is not kept: enumerators of two different
    // enums that both have the value 2 give equal ids, and both equal TweenId(2).
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    TweenId(E value) : m_Kind(Kind::Int), m_Int(static_cast<int64_t>(value)) {}

    bool IsSet() const { return m_Kind != Kind::None; }
    // The kind is compared before the value, so TweenId(5) and TweenId("5") differ. Only the field
    // that belongs to the kind is looked at.
    bool operator==(const TweenId& other) const {
        if (m_Kind != other.m_Kind) return false;
        if (m_Kind == Kind::Int) return m_Int == other.m_Int;
        if (m_Kind == Kind::String) return m_String == other.m_String;
        return true;
    }

private:
    enum class Kind { None, Int, String };
    Kind m_Kind = Kind::None;
    int64_t m_Int = 0;
    std::string m_String;
};

class Tween;
class Sequence;

// Everything the handle types reach the tween world through.
struct Control {
    static void SetEase(const Tween& t, Ease ease);
    static void SetEase(const Tween& t, EaseFunction ease);
    static void SetLoops(const Tween& t, int loops, LoopType type);
    static void SetDelay(const Tween& t, float delay);
    static void SetRelative(const Tween& t, bool relative);
    static void From(const Tween& t, bool relative);
    // The value travels as an untyped pointer together with its type, because these functions are
    // not templates. The pointer refers to the caller's parameter, so it is good only during the
    // call and the value has to be copied out.
    static void FromValue(const Tween& t, const void* value, const std::type_info& type);
    static void SetSpeedBased(const Tween& t, bool speedBased);
    static void SetUpdate(const Tween& t, UpdateType type, bool ignoreTimeScale);
    // Takes no update type, unlike the overload above, so SetUpdate(true) on a handle speaks only
    // about the time scale.
    static void SetUpdate(const Tween& t, bool ignoreTimeScale);
    static void SetAutoKill(const Tween& t, bool autoKill);
    static void SetId(const Tween& t, TweenId id);
    static void SetTarget(const Tween& t, Object& target);
    static void SetSnapping(const Tween& t, bool snapping);
    static void SetTimeScale(const Tween& t, float scale);
    // The chain macro fixes the numbers for `which`: 0 start, 1 play, 2 update, 3 step complete, 4
    // complete, 5 kill, 6 pause. The implementation has to use the same order, since the compiler
    // cannot check a plain int.
    static void SetCallback(const Tween& t, int which, Action<> callback);
    static void SetWaypointCallback(const Tween& t, Action<int> callback);
    static void Pause(const Tween& t);
    static void Play(const Tween& t);
    // The handle constructor that takes a slot and a generation is protected, so code outside the
    // handle types makes handles through this function.
    static Tween Make(uint32_t slot, uint32_t gen);
    static uint32_t Slot(const Tween& t);
    static uint32_t Gen(const Tween& t);
};

// Setters and callbacks shared by every handle type; each returns the handle
// so settings chain.
#define ENGINE_TWEEN_CHAIN(Self)                                                          \
    Self& SetEase(Ease ease) {                                                            \
        return Control::SetEase(*this, ease), *this;                                      \
    }                                                                                     \
    Self& SetEase(EaseFunction ease) {                                                    \
        return Control::SetEase(*this, ease), *this;                                      \
    }                                                                                     \
    Self& SetLoops(int loops) {                                                           \
        return Control::SetLoops(*this, loops, Settings::defaultLoopType), *this;         \
    }                                                                                     \
    Self& SetLoops(int loops, LoopType type) {                                            \
        return Control::SetLoops(*this, loops, type), *this;                              \
    }                                                                                     \
    Self& SetDelay(float delay) {                                                         \
        return Control::SetDelay(*this, delay), *this;                                    \
    }                                                                                     \
    Self& SetRelative(bool relative = true) {                                             \
        return Control::SetRelative(*this, relative), *this;                              \
    }                                                                                     \
    Self& From(bool relative = false) {                                                   \
        return Control::From(*this, relative), *this;                                     \
    }                                                                                     \
    Self& SetSpeedBased(bool speedBased = true) {                                         \
        return Control::SetSpeedBased(*this, speedBased), *this;                          \
    }                                                                                     \
    Self& SetUpdate(UpdateType type = UpdateType::Normal, bool ignoreTimeScale = false) { \
        return Control::SetUpdate(*this, type, ignoreTimeScale), *this;                   \
    }                                                                                     \
    Self& SetUpdate(bool ignoreTimeScale) {                                               \
        return Control::SetUpdate(*this, ignoreTimeScale), *this;                         \
    }                                                                                     \
    Self& SetAutoKill(bool autoKill = true) {                                             \
        return Control::SetAutoKill(*this, autoKill), *this;                              \
    }                                                                                     \
    Self& SetId(TweenId id) {                                                             \
        return Control::SetId(*this, std::move(id)), *this;                               \
    }                                                                                     \
    Self& SetTarget(Object& target) {                                                     \
        return Control::SetTarget(*this, target), *this;                                  \
    }                                                                                     \
    Self& SetSnapping(bool snapping = true) {                                             \
        return Control::SetSnapping(*this, snapping), *this;                              \
    }                                                                                     \
    Self& SetTimeScale(float scale) {                                                     \
        return Control::SetTimeScale(*this, scale), *this;                                \
    }                                                                                     \
    Self& OnStart(Action<> a) {                                                           \
        return Control::SetCallback(*this, 0, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnPlay(Action<> a) {                                                            \
        return Control::SetCallback(*this, 1, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnUpdate(Action<> a) {                                                          \
        return Control::SetCallback(*this, 2, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnStepComplete(Action<> a) {                                                    \
        return Control::SetCallback(*this, 3, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnComplete(Action<> a) {                                                        \
        return Control::SetCallback(*this, 4, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnKill(Action<> a) {                                                            \
        return Control::SetCallback(*this, 5, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnPause(Action<> a) {                                                           \
        return Control::SetCallback(*this, 6, std::move(a)), *this;                       \
    }                                                                                     \
    Self& OnWaypointChange(Action<int> a) {                                               \
        return Control::SetWaypointCallback(*this, std::move(a)), *this;                  \
    }                                                                                     \
    Self& Pause() {                                                                       \
        return Control::Pause(*this), *this;                                              \
    }                                                                                     \
    Self& Play() {                                                                        \
        return Control::Play(*this), *this;                                               \
    }

// Handle to a tweener, sequence or delayed call. Default: none.
class Tween {
public:
    Tween() = default;

    // Expanded once in each handle class so that the setters return that class and not the base.
    // With inherited setters, SetDelay on a Sequence would return a Tween& and Append could not
    // follow it. The comma expressions run the Control call first and then yield the handle.
    ENGINE_TWEEN_CHAIN(Tween)

    void Kill(bool complete = false) const;
    // These calls are const because they act on the tween behind the handle and leave the handle
    // itself as it is. They return nothing, so they can only stand at the end of a chain.
    void Complete(bool withCallbacks = true) const;
    void TogglePause() const;
    void Restart() const;
    void Goto(float time, bool andPlay = false) const;

    // The way to tell whether a stored handle still refers to its tween, since a kill elsewhere
    // leaves the handle's own fields unchanged.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    int CompletedLoops() const;
    int Loops() const;
    float Elapsed(bool includeLoops = true) const;
    // Endless tweens answer infinity with loops included.
    float Duration(bool includeLoops = true) const;
    float Progress() const;
    float TimeScale() const;
    float Delay() const;

    // Both parts must agree because slots are used again. Slot 4 with generation 1 and slot 4 with
    // generation 2 are different tweens. Two default handles are equal.
    bool operator==(const Tween& other) const { return m_Slot == other.m_Slot && m_Gen == other.m_Gen; }

protected:
    friend struct Control;
    Tween(uint32_t slot, uint32_t gen) : m_Slot(slot), m_Gen(gen) {}

    // The highest value stands for no slot, so a default handle does not point at slot 0, which is
    // a real one.
    uint32_t m_Slot = UINT32_MAX;
    uint32_t m_Gen = 0;
};

// Defined here and not inside Control because returning a Tween by value and reading its members
// need the complete class. Control is a friend, which opens the protected members to it.
inline Tween Control::Make(uint32_t slot, uint32_t gen) {
    return Tween(slot, gen);
}
inline uint32_t Control::Slot(const Tween& t) {
    return t.m_Slot;
}
inline uint32_t Control::Gen(const Tween& t) {
    return t.m_Gen;
}

// A tween of one value type; From(value) needs the type.
template <class T>
class Tweener : public Tween {
public:
    Tweener() = default;
    // Explicit, so a plain handle does not turn into a typed one unnoticed. Nothing is compared at
    // this point, so the caller must know that the tween really works on T.
    explicit Tweener(const Tween& t) : Tween(t) {}

    // These versions hide the ones inherited from Tween. From(bool) comes out of the macro and
    // From(T) is added next to it as an overload, so the argument type decides: on a
    // Tweener<float>, From(true) means relative and From(2.0f) gives a start value. Pass a real
    // float there, as an int converts equally well to both and does not compile.
    ENGINE_TWEEN_CHAIN(Tweener)
    // Starts from `value` (the target jumps there now) towards the given end.
    Tweener& From(T value) { return Control::FromValue(*this, &value, typeid(T)), *this; }
};

// A tween placed in a sequence has a parent and is no longer top-level. The frame loop then skips
// it in its own right and the global controls do not find it; it is reached through the sequence.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(const Tween& t) : Tween(t) {}

    // Expanded again for Sequence, so settings and the building calls below can be mixed in one
    // chain.
    ENGINE_TWEEN_CHAIN(Sequence)

    Sequence& Append(const Tween& t);
    Sequence& Join(const Tween& t);
    Sequence& Insert(float at, const Tween& t);
    Sequence& Prepend(const Tween& t);
    Sequence& AppendInterval(float interval);
    Sequence& PrependInterval(float interval);
    Sequence& AppendCallback(Action<> callback);
    Sequence& InsertCallback(float at, Action<> callback);
};

// ---- creation ----

namespace detail {
// Only declared at this point, which is enough to name it in a unique_ptr parameter. Code that
// creates or destroys such a pointer needs the complete class, and the include at the bottom is
// there to supply the plugin side.
class Plugin;
// Shortcut plumbing: a tweener driven by a plugin (see tween_plugin.h).
Tween CreateTweener(std::unique_ptr<Plugin> plugin, float duration);
}  // namespace detail

// type_identity_t keeps these parameters out of template deduction, so lambdas convert to
// std::function and T comes from the end value or is written out. An end of 1.0f gives a float
// tween and an end of 1 an int tween, whatever the lambdas return.
template <class T>
using Getter = std::type_identity_t<std::function<T()>>;
template <class T>
using Setter = std::type_identity_t<std::function<void(T)>>;

// Generic tween of float, int (truncated toward zero), Vector2, Vector3, Color or Quat.
template <class T>
Tweener<T> To(Getter<T> getter, Setter<T> setter, T end, float duration);

// Tweens a private value and hands it to onUpdate every update.
Tweener<float> Value(float from, float to, float duration, Action<float> onUpdate);
// Calls `callback` once `delay` has passed (in unscaled time when asked).
Tween DelayedCall(float delay, Action<> callback, bool ignoreTimeScale = false);
// The sequence is active as soon as it is returned, even while it is still empty.
Sequence NewSequence();

// ---- global control (top-level tweens only) ----

int Kill(const Object& target, bool complete = false);
// TweenId converts implicitly, so an int, a string or an enumerator can be passed directly. The
// result is the number of tweens killed, and 0 when none matched.
int Kill(const TweenId& id, bool complete = false);
// Counts only the tweens for which completing reported success, so the result may be lower than
// the number of matches. The pause and play functions below count in the same way.
int Complete(const Object& target);
int Complete(const TweenId& id);
int Pause(const Object& target);
int Pause(const TweenId& id);
int Play(const Object& target);
int Play(const TweenId& id);
int KillAll(bool complete = false);
// Pauses every playing top-level tween (unscaled ones included); returns how many changed.
int PauseAll();
// Tries every top-level tween, whatever its target or id, and counts those that reported a change.
int PlayAll();
// The handles are a snapshot. A tween in the list may be killed while the caller goes through it,
// and its handle then simply stops being active.
std::vector<Tween> PausedTweens();
std::vector<Tween> PlayingTweens();
// True for paused tweens as well. A tween inside a sequence does not count, even if it has this
// target.
bool IsTweening(const Object& target);
bool IsTweening(const TweenId& id);
// Gives the size PlayingTweens would have without building the vector, which suits a check made
// every frame.
int PlayingCount();

}  // namespace engine::tween

#include "engine/tween/tween_plugin.h"

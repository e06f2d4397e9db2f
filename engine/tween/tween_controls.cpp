// Handles and their settings: every call checks the handle first, so a
// stale or killed tween is a quiet no-op or a logged error.
#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_records.h"

namespace engine::tween {
using namespace internal;

// ---- handles ----

void Tween::Kill(bool complete) const {
    // Top drops a stale handle without a log line, but logs and refuses a nested tween. It also
    // disarms the record, so KillTop finds the current pos in the record itself.
    if (Record* r = Top(*this, "Kill")) KillTop(*r, complete);
}
void Tween::Complete(bool withCallbacks) const {
    if (Record* r = Top(*this, "Complete")) CompleteRecord(*r, withCallbacks);
}
void Tween::TogglePause() const {
    if (Record* r = Top(*this, "TogglePause")) r->paused ? PlayRecord(*r) : PauseRecord(*r);
}
void Tween::Restart() const {
    if (Record* r = Top(*this, "Restart")) RestartRecord(*r);
}
void Tween::Goto(float time, bool andPlay) const {
    if (Record* r = Top(*this, "Goto")) GotoRecord(*r, time, andPlay);
}

// The queries use Peek instead of Find, so polling a handle leaves an armed tween armed. A
// completed tween still counts as active until it is killed.
bool Tween::IsActive() const {
    return Peek(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    const Record* r = Peek(*this);
    return r && IsPlayingRecord(*r);
}
bool Tween::IsComplete() const {
    const Record* r = Peek(*this);
    return r && r->complete;
}
int Tween::CompletedLoops() const {
    const Record* r = Peek(*this);
    return r ? r->completedLoops : 0;
}
int Tween::Loops() const {
    const Record* r = Peek(*this);
    return r ? r->loops : 0;
}
float Tween::Elapsed(bool includeLoops) const {
    const Record* r = Peek(*this);
    if (!r) return 0;
    if (r->complete) return static_cast<float>(includeLoops ? FullDuration(*r) : r->duration);
    // With duration 2, one completed loop and pos 0.5 this gives 2.5 with loops and 0.5 without.
    // PosOf is needed because an armed tween's pos is held by the run list.
    return static_cast<float>(includeLoops ? r->completedLoops * r->duration + PosOf(*r) : PosOf(*r));
}
float Tween::Duration(bool includeLoops) const {
    const Record* r = Peek(*this);
    if (!r) return 0;
    return static_cast<float>(includeLoops ? FullDuration(*r) : r->duration);
}
float Tween::Progress() const {
    const Record* r = Peek(*this);
    if (!r) return 0;
    if (r->complete) return 1;
    // An endless tween has an infinite full duration, so its progress is measured within the
    // current loop.
    if (r->loops < 0) return r->duration > 0 ? static_cast<float>(PosOf(*r) / r->duration) : 0.0f;
    double full = FullDuration(*r);
    // Four loops of 2 seconds with one completed and pos 1 give (2 + 1) / 8 = 0.375. A zero full
    // length gives 0 instead of dividing.
    return full > 0 ? static_cast<float>((r->completedLoops * r->duration + PosOf(*r)) / full) : 0.0f;
}
float Tween::TimeScale() const {
    const Record* r = Peek(*this);
    return r ? r->timeScale : 0.0f;
}
float Tween::Delay() const {
    const Record* r = Peek(*this);
    return r ? static_cast<float>(r->delay) : 0.0f;
}

// ---- settings ----

namespace {
// Returns null for a stale handle or a nested tween, and logs the nested case. Find disarms the
// record, so it is no longer stepped from run list fields filled before the change.
Record* Editable(const Tween& t, const char* op) {
    Record* r = Find(t);
    if (r && r->parent != kNone) {
        Err(std::string(op) + ": a tween inside a sequence cannot change");
        return nullptr;
    }
    return r;
}
}  // namespace

void Control::SetEase(const Tween& t, Ease ease) {
    if (Record* r = Editable(t, "SetEase")) {
        r->ease = ease;
        // Drops an earlier ease function, which would otherwise stay set beside the named ease.
        r->customEase = nullptr;
    }
}
void Control::SetEase(const Tween& t, EaseFunction ease) {
    if (Record* r = Editable(t, "SetEase")) r->customEase = ease;
}
void Control::SetLoops(const Tween& t, int loops, LoopType type) {
    if (Record* r = Editable(t, "SetLoops")) {
        // Positive counts and -1 (endless) are kept; 0 and -3 both become 1.
        r->loops = loops > 0 || loops == -1 ? loops : 1;
        // Incremental sequences loop as restarts.
        r->loopType = (r->kind == Kind::Sequence && type == LoopType::Incremental) ? LoopType::Restart : type;
    }
}
void Control::SetDelay(const Tween& t, float delay) {
    if (Record* r = Editable(t, "SetDelay")) r->delay = std::max(0.0f, delay);
}
void Control::SetRelative(const Tween& t, bool relative) {
    if (Record* r = Editable(t, "SetRelative")) r->relative = relative;
}
void Control::From(const Tween& t, bool relative) {
    Record* r = Editable(t, "From");
    if (!r) return;
    // FromCurrent does the work as well as answering, so it must come last: ValuePlugin swaps its
    // ends and writes the start value at once. A started tween is refused before its plugin is
    // touched.
    if (r->started || !r->plugin || !r->plugin->FromCurrent(relative)) {
        Err("From: not available on this tween");
        return;
    }
    // The plugin has already applied the relative flag to the start value.
    r->relative = false;
}
void Control::FromValue(const Tween& t, const void* value, const std::type_info& type) {
    Record* r = Editable(t, "From");
    if (!r) return;
    // ValuePlugin wants the exact type, so an int given to a float tween is refused. The relative
    // flag stays as set: from 2 with a relative 5, Start puts the end at 7.
    if (r->started || !r->plugin || !r->plugin->FromValue(value, type))
        Err("From: not available on this tween");
}
void Control::SetSpeedBased(const Tween& t, bool speedBased) {
    Record* r = Editable(t, "SetSpeedBased");
    if (!r) return;
    if (r->kind != Kind::Tweener) {
        Err("SetSpeedBased: only tweeners can be speed-based");
        return;
    }
    // Until the start, duration holds the speed of a speed-based tween, so a later change is
    // ignored.
    if (!r->started) r->speedBased = speedBased;
}
void Control::SetUpdate(const Tween& t, UpdateType type, bool ignoreTimeScale) {
    if (Record* r = Editable(t, "SetUpdate")) {
        // The update kind changes through MoveToList because Disarm and PosOf use update and lane
        // together to find the run list entry.
        MoveToList(*r, type);
        r->ignoreTimeScale = ignoreTimeScale;
    }
}
void Control::SetUpdate(const Tween& t, bool ignoreTimeScale) {
    if (Record* r = Editable(t, "SetUpdate")) r->ignoreTimeScale = ignoreTimeScale;
}
void Control::SetAutoKill(const Tween& t, bool autoKill) {
    if (Record* r = Editable(t, "SetAutoKill")) r->autoKill = autoKill;
}
void Control::SetId(const Tween& t, TweenId id) {
    if (Record* r = Find(t)) r->id = std::move(id);
}
void Control::SetTarget(const Tween& t, Object& target) {
    if (Record* r = Find(t)) {
        r->target = Ref<Object>(&target);
        // Cleared first, so a target that is no component, or has no scene object, does not keep
        // the previous target's owner.
        r->targetOwner.Reset();
        if (auto* component = dynamic_cast<Component*>(&target))
            if (SceneObject* owner = component->SceneObjectOrNull()) r->targetOwner = Ref<Object>(owner);
    }
}
void Control::SetSnapping(const Tween& t, bool snapping) {
    if (Record* r = Editable(t, "SetSnapping")) r->snapping = snapping;
}
void Control::SetTimeScale(const Tween& t, float scale) {
    if (Record* r = Find(t)) r->timeScale = scale;
}
void Control::SetCallback(const Tween& t, int which, Action<> callback) {
    Record* r = Find(t);
    if (!r) return;
    // The order is the meaning of which: 0 is onStart, 6 is onPause. Callers must pass 0 to 6, and
    // reordering the table would redirect their callbacks.
    Action<>* slots[] = {&r->onStart,    &r->onPlay, &r->onUpdate, &r->onStepComplete,
                         &r->onComplete, &r->onKill, &r->onPause};
    *slots[which] = std::move(callback);
}
void Control::SetWaypointCallback(const Tween& t, Action<int> callback) {
    if (Record* r = Find(t)) r->onWaypoint = std::move(callback);
}
void Control::Pause(const Tween& t) {
    if (Record* r = Top(t, "Pause")) PauseRecord(*r);
}
void Control::Play(const Tween& t) {
    if (Record* r = Top(t, "Play")) PlayRecord(*r);
}

}  // namespace engine::tween

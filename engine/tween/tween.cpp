/*
 * Creates tween records in a shared table, finds the top-level ones for the global controls and
 * moves them forward once per pass. The global controls copy the slots first and then act on the
 * matching ones in turn. Advance has two routes through a run list: Prepare and StepArmed handle
 * armed entries from plain arrays, and an entry that was not armed, or that StepArmed turns down,
 * goes through its record with UpdateTop. Killed records stay in their place until the sweep after
 * the loop, so list indices hold while callbacks run.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cstddef>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/object.h"
#include "engine/time/time.h"
#include "engine/tween/tween_loop.h"
#include "engine/tween/tween_records.h"

namespace engine::tween {

// These starting values are repeated in Settings::Reset, so a changed default has to be changed in
// both places or it is lost at the first reset.
Ease Settings::defaultEase = Ease::OutQuad;
LoopType Settings::defaultLoopType = LoopType::Restart;
bool Settings::defaultAutoKill = true;
bool Settings::safeMode = true;
LogLevel Settings::logLevel = LogLevel::Errors;
float Settings::timeScale = 1.0f;

void Settings::Reset() {
    defaultEase = Ease::OutQuad;
    defaultLoopType = LoopType::Restart;
    defaultAutoKill = true;
    safeMode = true;
    logLevel = LogLevel::Errors;
    timeScale = 1.0f;
}

using namespace internal;
namespace {

// Every active top-level tween, snapshot first: callbacks may create or kill others.
std::vector<uint32_t> TopLevel() {
    std::vector<uint32_t> out;
    auto& w = Table();
    for (std::size_t i = 0; i < w.slots.size(); ++i)
        if (const Record& rec = w.slots[i]; rec.live && !rec.killed && rec.parent == kNone)
            out.push_back(rec.slot);
    return out;
}

template <class Match, class Op>
int ForEachTop(Match&& match, Op&& op) {
    // The slots were copied before the first op ran, and op may fire callbacks that kill a later
    // tween. That is why live and killed are tested again here. The count goes up only where op
    // answers true, so it can be lower than the number of matches.
    int n = 0;
    for (uint32_t slot : TopLevel()) {
        Record& r = At(slot);
        if (!r.live || r.killed || !match(r)) continue;
        // Disarmed before op changes the record, so the next pass walks the record instead of
        // stepping from the run list's copies of its old values.
        Disarm(r);
        if (op(r)) ++n;
    }
    return n;
}

// The lambda keeps a reference to the target, so it must not outlive the call that built it.
// Objects are compared by address.
auto ByTarget(const Object& target) {
    return [&target](const Record& r) { return r.target.Get() == &target; };
}
// Two unset ids compare equal, so without the IsSet test a search with an unset id would hit every
// tween that was never given one.
auto ById(const TweenId& id) {
    return [&id](const Record& r) { return r.id.IsSet() && r.id == id; };
}

}  // namespace

// ---- creation ----

Tween detail::CreateTweener(std::unique_ptr<Plugin> plugin, float duration) {
    // UsesEase has to be asked before the plugin is moved into the record, as the local pointer is
    // null afterwards. A negative duration is stored as 0.
    Record& r = Create(Kind::Tweener);
    r.usesEase = plugin->UsesEase();
    r.plugin = std::move(plugin);
    r.duration = std::max(0.0f, duration);
    return HandleOf(r);
}

Tweener<float> Value(float from, float to, float duration, Action<float> onUpdate) {
    // Getter and setter are separate closures, so they share one float on the heap, which lives as
    // long as either does. The setter stores the value before calling onUpdate, so a later read by
    // the getter gives the value last handed out.
    auto value = std::make_shared<float>(from);
    return To<float>([value] { return *value; },
                     [value, onUpdate](float v) {
                         *value = v;
                         if (onUpdate) onUpdate(v);
                     },
                     to, duration);
}

Tween DelayedCall(float delay, Action<> callback, bool ignoreTimeScale) {
    // The delay is stored as the record's duration, with a negative one raised to 0, so a delayed
    // call runs on the same clock as a tweener and its callback belongs to the end of that time.
    Record& r = Create(Kind::Call);
    r.duration = std::max(0.0f, delay);
    r.call = std::move(callback);
    r.ignoreTimeScale = ignoreTimeScale;
    return HandleOf(r);
}

Sequence NewSequence() {
    return Sequence(HandleOf(Create(Kind::Sequence)));
}

// ---- global control ----

int Kill(const Object& target, bool complete) {
    // The comma expression drops what KillTop gives back and answers true, so every tween visited
    // is counted.
    return ForEachTop(ByTarget(target), [&](Record& r) { return KillTop(r, complete), true; });
}
int Kill(const TweenId& id, bool complete) {
    return ForEachTop(ById(id), [&](Record& r) { return KillTop(r, complete), true; });
}
int Complete(const Object& target) {
    return ForEachTop(ByTarget(target), [](Record& r) { return CompleteRecord(r, true); });
}
int Complete(const TweenId& id) {
    return ForEachTop(ById(id), [](Record& r) { return CompleteRecord(r, true); });
}
int Pause(const Object& target) {
    return ForEachTop(ByTarget(target), [](Record& r) { return PauseRecord(r); });
}
int Pause(const TweenId& id) {
    return ForEachTop(ById(id), [](Record& r) { return PauseRecord(r); });
}
int Play(const Object& target) {
    return ForEachTop(ByTarget(target), [](Record& r) { return PlayRecord(r); });
}
int Play(const TweenId& id) {
    return ForEachTop(ById(id), [](Record& r) { return PlayRecord(r); });
}
int KillAll(bool complete) {
    return ForEachTop([](const Record&) { return true; },
                      [&](Record& r) { return KillTop(r, complete), true; });
}
int PauseAll() {
    // The match runs when a tween's turn comes, not when the slots were copied. A tween that a
    // callback has paused in the meantime is skipped and not counted.
    return ForEachTop([](const Record& r) { return IsPlayingRecord(r); },
                      [](Record& r) { return PauseRecord(r); });
}
int PlayAll() {
    return ForEachTop([](const Record&) { return true; }, [](Record& r) { return PlayRecord(r); });
}
std::vector<Tween> PausedTweens() {
    std::vector<Tween> out;
    for (uint32_t slot : TopLevel())
        if (At(slot).paused) out.push_back(HandleOf(At(slot)));
    return out;
}
std::vector<Tween> PlayingTweens() {
    std::vector<Tween> out;
    for (uint32_t slot : TopLevel())
        if (IsPlayingRecord(At(slot))) out.push_back(HandleOf(At(slot)));
    return out;
}
bool IsTweening(const Object& target) {
    // Paused tweens count as tweening here, because TopLevel leaves out only killed, free and
    // nested records.
    for (uint32_t slot : TopLevel())
        if (At(slot).target.Get() == &target) return true;
    return false;
}
bool IsTweening(const TweenId& id) {
    auto match = ById(id);
    for (uint32_t slot : TopLevel())
        if (match(At(slot))) return true;
    return false;
}
int PlayingCount() {
    int n = 0;
    // Counts straight over the slots with the same filter as TopLevel, which spares building a
    // list just to take its size.
    auto& slots = Table().slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (Record& rec = slots[i]; rec.live && !rec.killed && rec.parent == kNone && IsPlayingRecord(rec))
            ++n;
    return n;
}

// ---- frame loop ----

namespace loop {

namespace {

// Where this frame takes an armed entry, as AdvanceLoops would move it inside
// a loop. Nothing here calls out (custom eases wait for the step), so the
// sweep runs tight; a callback of the step that touches a later entry
// disarms it, and the step then walks that record instead.
void Prepare(RecordTable& w, const RunList& list, uint32_t from, uint32_t to, double scaled, double unscaled,
             float timeScale) {
    const uint8_t* armed = list.armed.data();
    const uint16_t* flags = list.flags.data();
    const double* duration = list.duration.data();
    const double* pos = list.pos.data();
    const float* scale = list.timeScale.data();
    double* nextPos = w.nextPos.data();
    float* nextU = w.nextU.data();
    for (uint32_t i = from; i < to; ++i) {
        if (!armed[i]) continue;
        const uint16_t f = flags[i];
        const double d = duration[i];
        // The global scale and the tween's own scale apply to unscaled entries too; the flag only
        // picks which frame delta they multiply. With a delta of 0.02, a global scale of 0.5 and
        // an own scale of 3, dt is 0.03.
        const double dt = ((f & RunList::kUnscaled) ? unscaled : scaled) * timeScale * scale[i];
        // The loop would end in this step, so -1 sends the entry to its record's walk. With d = 1
        // and pos = 0.99, a dt of 0.016 covers the 0.01 that is left. nextPos keeps an old value
        // in this case, so nextU must be checked before it is read.
        if (dt + kEps >= d - pos[i]) {
            nextU[i] = -1;
            continue;
        }
        const double now = pos[i] + dt;
        nextPos[i] = now;
        float u = static_cast<float>(std::clamp(now / d, 0.0, 1.0));
        // A backward loop runs its position from 1 to 0 before easing: a quarter of the way in, u
        // is 0.75.
        nextU[i] = (f & RunList::kBackward) ? 1.0f - u : u;
    }
    const uint8_t* ease = list.ease.data();
    float* nextEased = w.nextEased.data();
    // The test below masks with kCustomEase as well but compares without it, so it passes only
    // when plugin and ease are set and no custom ease is. A custom ease is user code and is called
    // in StepArmed.
    constexpr uint16_t kEased = RunList::kPlugin | RunList::kUsesEase;
    for (uint32_t i = from; i < to; ++i)
        if (armed[i] && nextU[i] >= 0 && (flags[i] & (kEased | RunList::kCustomEase)) == kEased)
            nextEased[i] = Evaluate(static_cast<Ease>(ease[i]), nextU[i]);
}

// One frame of an armed entry from what Prepare left. False when the entry
// needs its record's own walk (a loop end is due or the target is gone); it
// is then disarmed.
bool StepArmed(RecordTable& w, int index, uint32_t i) {
    RunList& list = w.lists[index];
    const uint16_t f = list.flags[i];
    Record& r = w.slots[list.slot[i]];
    const float u = w.nextU[i];
    // The sign of u is tested first because nextPos and nextEased were not filled for a negative
    // one. Disarming makes the record the one to go by before Advance walks it.
    if (u < 0 || ((f & RunList::kTarget) && TargetGone(r))) {
        Disarm(r);
        return false;
    }
    list.pos[i] = w.nextPos[i];
    detail::Plugin* plugin = list.plugin[i];
    Guarded(r, [&] {
        if (plugin) {
            detail::ApplyContext c;
            c.u = u;
            if (!(f & RunList::kUsesEase))
                c.eased = u;
            else if (f & RunList::kCustomEase)
                c.eased = list.customEase[i](u);
            else
                c.eased = w.nextEased[i];
            const int loop = list.loop[i];
            // Only an incremental loop passes its loop number as the number of increments. In loop
            // 3 it gives 3, and the other loop types give 0.
            c.increments = (f & RunList::kIncremental) ? loop : 0;
            c.loop = loop;
            c.yoyo = (f & RunList::kYoyo) != 0;
            c.snapping = (f & RunList::kSnapping) != 0;
            c.onWaypoint = &r.onWaypoint;
            plugin->Apply(c);
            // Anything the setter did to this tween went through its handle, which disarmed it
            // (the entry keeps the epoch it was armed with).
            if (!w.lists[index].armed[i]) {
                // A kill or a changed epoch in the setter means this step no longer belongs to the
                // tween as it was armed, so no update callback fires. Otherwise the callback is
                // taken from the record, since the setter may have replaced it.
                if (r.killed || r.epoch != w.lists[index].epoch[i]) return;
                Fire(r.onUpdate);
                return;
            }
        }
        if (f & RunList::kOnUpdate) Fire(w.lists[index].onUpdate[i]);
    });
    // True even when the setter disarmed or killed the tween: its step for this frame is done, and
    // walking the record as well would advance it twice.
    return true;
}

}  // namespace

void Advance(Pass pass) {
    auto& w = Table();
    // The scratch arrays and the dead list are shared by all passes, so a nested pass is logged
    // and dropped before it touches them.
    if (w.inPass) {
        Err("Tween pass started from inside a tween pass");
        return;
    }
    const int index = static_cast<int>(pass);
    w.inPass = true;
    const double scaled = Time::Delta();
    const double unscaled = Time::UnscaledDelta();
    // Tweens created by this pass's callbacks wait for the next one.
    const uint32_t n = w.lists[index].size();
    // The scratch arrays grow to the longest list met so far and never shrink. Entries past n may
    // hold values from another pass and are not read.
    if (w.nextU.size() < n) {
        w.nextPos.resize(n);
        w.nextU.resize(n);
        w.nextEased.resize(n);
    }
    // Kept to notice a change during the pass. If a callback of entry 3 sets the scale from 1 to
    // 0.5, each armed entry from 4 on is prepared again, alone, with 0.5.
    const float timeScale = Settings::timeScale;
    Prepare(w, w.lists[index], 0, n, scaled, unscaled, timeScale);
    for (uint32_t i = 0; i < n; ++i) {
        RunList& list = w.lists[index];
        const uint32_t slot = list.slot[i];
        if (slot == kNone) continue;
        if (list.armed[i]) {
            // A callback earlier in this pass changed the global scale.
            if (Settings::timeScale != timeScale) Prepare(w, list, i, i + 1, scaled, unscaled, Settings::timeScale);
            if (StepArmed(w, index, i)) continue;
        }
        // The reference is used again after UpdateTop, whose callbacks may create tweens, so the
        // slot container must keep references valid while it grows.
        Record& r = w.slots[slot];
        // Since it was listed, a tween may have been killed, put into a sequence or moved to
        // another update type. In the last two cases something else advances it, and stepping it
        // here would count the frame twice.
        if (!r.live || r.killed || r.parent != kNone || static_cast<int>(r.update) != index) continue;
        if (r.paused || r.complete) continue;
        double dt = (r.ignoreTimeScale ? unscaled : scaled) * Settings::timeScale * r.timeScale;
        UpdateTop(r, dt);
        // After a full walk the entry may be armed, which lets the next pass take it from the
        // arrays.
        ArmIfSteady(r, w.lists[index], i, index);
    }
    w.inPass = false;
    // Sweep: unlink the dead first, then free them (freeing runs callback destructors).
    w.dead.clear();
    // All three lists are checked, as a callback in this pass may have killed tweens that belong
    // to another one.
    for (int i = 0; i < 3; ++i) {
        if (!w.dirty[i]) continue;
        w.dirty[i] = false;
        w.lists[i].Compact([&](uint32_t slot) {
            if (!At(slot).killed) return true;
            w.dead.push_back(slot);
            return false;
        });
    }
    for (uint32_t slot : w.dead) FreeRecord(slot);
}

void Reset() {
    auto& w = Table();
    if (w.inPass) {
        // From inside a pass (a callback): kill quietly now, the pass's sweep frees them.
        for (std::size_t i = 0; i < w.slots.size(); ++i)
            if (Record& rec = w.slots[i]; rec.live && !rec.killed) {
                // Freeing here would pull records from under the running pass, so they are only
                // marked, and their lists are flagged dirty for the sweep to visit.
                MarkKilled(rec);
                w.dirty[static_cast<int>(rec.update)] = true;
            }
        Settings::Reset();
        return;
    }
    for (std::size_t i = 0; i < w.slots.size(); ++i)
        if (Record& rec = w.slots[i]; rec.live) rec = Record{};
    w.freeSlots.clear();
    // Pushes the highest slot first: with three slots the list reads 2, 1, 0, which leaves slot 0
    // at the back. Testing before the decrement keeps the unsigned index from wrapping when there
    // are no slots.
    for (uint32_t i = static_cast<uint32_t>(w.slots.size()); i-- > 0;) w.freeSlots.push_back(i);
    for (auto& list : w.lists) list.Clear();
    for (bool& d : w.dirty) d = false;
    w.inPass = false;
    Settings::Reset();
}

}  // namespace loop

ENGINE_STATIC_RESET([] { loop::Reset(); });

}  // namespace engine::tween

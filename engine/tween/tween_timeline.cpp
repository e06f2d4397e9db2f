// The timeline walker: delays, loops, yoyo, nested sequences and the order
// their callbacks fire in, and the controls that jump along it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_records.h"

namespace engine::tween::internal {
namespace {

float EaseOf(const Record& r, float u) {
    return r.customEase ? r.customEase(u) : Evaluate(r.ease, u);
}
// completedLoops counts finished loops, so with loops = 3 the last one runs while it is 2.
// Negative loops means endless and has no last loop.
bool IsLastLoop(const Record& r) {
    return r.loops >= 0 && r.completedLoops >= r.loops - 1;
}
// Loops count from 0, so yoyo runs its odd loops backward.
bool Backward(const Record& r, int loop) {
    return r.loopType == LoopType::Yoyo && (loop & 1);
}

float LoopFraction(const Record& r, double pos, int loop) {
    // A zero duration counts as already at the end. Otherwise pos 0.5 of 2 gives 0.25, or 0.75 in
    // a backward loop.
    float u = r.duration > 0 ? static_cast<float>(std::clamp(pos / r.duration, 0.0, 1.0)) : 1.0f;
    return Backward(r, loop) ? 1.0f - u : u;
}

void RenderAt(Record& r, double pos, int loop, bool cb);
void AdvanceLoops(Record& r, double dt, bool cb, bool top);

// Runs before the first value is applied, and before AdvanceLoops reads the duration, which a
// speed-based tween only learns here.
void Startup(Record& r, bool cb) {
    r.started = true;
    r.delayDone = true;
    if (r.plugin) {
        r.plugin->Start(r.relative);
        if (r.speedBased) {
            // Until now duration held a speed: distance 10 at speed 5 becomes 2 seconds, and a
            // speed of zero or less gives a zero-length tween.
            double speed = r.duration;
            r.duration = speed > 0 ? r.plugin->Distance() / speed : 0.0;
        }
    }
    if (r.kind == Kind::Sequence) {
        r.playhead = 0;
        r.loopStartPending = true;
    }
    if (cb) {
        // Set only when callbacks are on, so a child started silently can still get its onStart
        // from ChildCompletionCallbacks.
        r.startFired = true;
        // A callback may kill the record or jump it elsewhere. The epoch is compared after such
        // calls throughout this code, and a change means the caller must stop touching the record.
        uint32_t epoch = r.epoch;
        Fire(r.onStart);
        if (r.killed || r.epoch != epoch) return;
        if (r.parent == kNone) Fire(r.onPlay);
    }
}

// Jumps to a time (loops included) with no callbacks.
void SetTimeSilently(Record& r, double t) {
    double full = FullDuration(r);
    if (t >= full) {
        RenderAt(r, r.duration, r.loops - 1, false);
        r.completedLoops = r.loops;
        r.pos = r.duration;
        r.complete = true;
        return;
    }
    int loop = 0;
    // With duration 2 and 3 loops, t = 5 gives loop 2 at pos 1. An exact loop boundary such as t =
    // 4 lands at the start of loop 2, not the end of loop 1.
    if (r.duration > 0) loop = static_cast<int>(std::floor(t / r.duration));
    if (r.loops >= 0) loop = std::min(loop, r.loops - 1);
    double pos = std::max(0.0, t - loop * r.duration);
    r.complete = false;
    r.completedLoops = loop;
    r.pos = pos;
    RenderAt(r, pos, loop, false);
}

// Brings a nested tween to a time counted from its item's start. Moving ahead goes through
// AdvanceLoops and can fire callbacks; moving back is a silent jump, even when cb is true.
void ChildTo(Record& c, double local, bool cb) {
    // The throw unwinds the whole walk in progress, not just this child.
    if (TargetGone(c)) throw QuietKill{};
    double t = local - c.delay;
    if (t < 0) {
        // Still inside the delay: an unstarted child stays untouched, while a started one, reached
        // by walking back, is held at its beginning.
        if (!c.started) return;
        t = 0;
    }
    double full = FullDuration(c);
    if (t > full) t = full;
    bool fresh = !c.started;
    if (fresh) Startup(c, cb);
    // Time already played, finished loops included. A complete child sits at full, so with t
    // clamped to full a later visit changes nothing.
    double cur = c.complete ? full : c.completedLoops * c.duration + c.pos;
    if (fresh || t > cur)
        AdvanceLoops(c, std::max(0.0, t - cur), cb, false);
    else if (t < cur)
        SetTimeSilently(c, t);
}

// Moves in steps that stop at each item start and child end, so that events come in time order
// even in a long frame. With A on 0-1 and B on 1-2, going from 0.5 to 1.5 stops at 1: A finishes
// and B starts there, then B moves on to 0.5.
void WalkForward(Record& s, double from, double to, bool cb, bool pending) {
    uint32_t epoch = s.epoch;
    double cur = from;
    bool first = true;
    while (true) {
        double next = to;
        for (auto& it : s.items) {
            if (it.start > cur && it.start < next) next = it.start;
            double end = it.start + it.span;
            if (it.child != kNone && end > cur && end < next) next = end;
        }
        for (size_t i = 0; i < s.items.size(); ++i) {
            Item& it = s.items[i];
            if (it.child == kNone) {
                // Each step covers times after cur up to and including next, so neighbouring steps
                // never fire a callback twice. That leaves out a callback exactly at the loop's
                // start, which pending lets through on the first step.
                bool hit = (it.start > cur && it.start <= next) || (first && pending && it.start == cur);
                if (hit && cb) Fire(it.callback);
            } else if (it.start <= next && it.start + it.span >= cur) {
                ChildTo(At(it.child), next - it.start, cb);
            }
            // The callback or child just run may have killed or moved this sequence, which makes
            // the rest of the walk stale.
            if (s.killed || s.epoch != epoch) return;
        }
        first = false;
        if (next >= to) break;
        cur = next;
    }
}

// Mirror of WalkForward. Items are visited last to first, so the earliest one is applied last. A
// child whose start has been passed gets a negative local time, which ChildTo turns into its
// beginning.
void WalkBackward(Record& s, double from, double to, bool cb) {
    uint32_t epoch = s.epoch;
    double cur = from;
    while (true) {
        double next = to;
        for (auto& it : s.items) {
            if (it.start < cur && it.start > next) next = it.start;
            double end = it.start + it.span;
            if (it.child != kNone && end < cur && end > next) next = end;
        }
        for (size_t i = s.items.size(); i-- > 0;) {
            Item& it = s.items[i];
            if (it.child == kNone) {
                // The pass's starting point is excluded: it fired on the way there.
                if (cb && it.start >= next && it.start < cur) Fire(it.callback);
            } else if (it.start <= cur && it.start + it.span >= next) {
                ChildTo(At(it.child), next - it.start, cb);
            }
            if (s.killed || s.epoch != epoch) return;
        }
        if (next <= to) break;
        cur = next;
    }
}

void MovePlayhead(Record& s, double to, bool cb) {
    double from = s.playhead;
    // The flag and playhead are updated before the walk, because a callback may jump the sequence
    // and its new state must not be overwritten afterwards.
    bool pending = s.loopStartPending;
    s.loopStartPending = false;
    s.playhead = to;
    // A fresh loop walks even without moving, so callbacks at its very start fire.
    if (to > from || (to == from && pending))
        WalkForward(s, from, to, cb, pending);
    else if (to < from)
        WalkBackward(s, from, to, cb);
}

void RenderAt(Record& r, double pos, int loop, bool cb) {
    if (r.kind == Kind::Call) return;
    // For a sequence the eased loop fraction becomes a playhead position, so an ease that dips
    // makes the children walk backward for a while.
    float u = LoopFraction(r, pos, loop);
    if (r.kind == Kind::Sequence) {
        double d = r.duration;
        if (d <= 0) {
            MovePlayhead(r, 0.0, cb);
            return;
        }
        // A linear timeline stays in double precision, so nested ends land exactly.
        double lin = std::clamp(pos / d, 0.0, 1.0);
        if (Backward(r, loop)) lin = 1.0 - lin;
        double e = (!r.customEase && r.ease == Ease::Linear) ? lin : EaseOf(r, u);
        // An ease that overshoots to 1.1 is held at the end of the timeline.
        MovePlayhead(r, std::clamp(e * d, 0.0, d), cb);
        return;
    }
    detail::ApplyContext c;
    c.u = u;
    c.eased = r.usesEase ? EaseOf(r, u) : u;
    // The number of whole loops already added on: 2 during the third loop of an incremental tween,
    // 0 for other loop types.
    c.increments = r.loopType == LoopType::Incremental ? loop : 0;
    c.loop = loop;
    c.yoyo = r.loopType == LoopType::Yoyo;
    c.snapping = r.snapping;
    c.callbacks = cb;
    c.onWaypoint = &r.onWaypoint;
    r.plugin->Apply(c);
}

// Puts started children back to their beginnings without callbacks, last to first and nested ones
// first. They stay marked as started, so onStart does not fire again in the next loop.
void RewindChildren(Record& s) {
    for (size_t i = s.items.size(); i-- > 0;) {
        if (s.items[i].child == kNone) continue;
        Record& c = At(s.items[i].child);
        if (!c.started) continue;
        if (c.kind == Kind::Sequence) RewindChildren(c);
        c.completedLoops = 0;
        c.pos = 0;
        c.complete = false;
        RenderAt(c, 0, 0, false);
        if (c.kind == Kind::Sequence) {
            // Must follow RenderAt, which moves the playhead by the ease and clears
            // loopStartPending on the way.
            c.playhead = 0;
            c.loopStartPending = true;
        }
    }
}

// Start of the next loop of a sequence: restarts rewind, yoyo turns round.
void BeginLoop(Record& r) {
    if (r.kind != Kind::Sequence) return;
    if (r.loopType == LoopType::Yoyo) {
        // Called after completedLoops has gone up, so this looks at the new loop. A forward one
        // fires callbacks at its start; a backward one does not repeat those at the end it turns
        // round on. Children need no rewind, as the playhead walks back over them.
        r.loopStartPending = !Backward(r, r.completedLoops);
    } else {
        RewindChildren(r);
        r.playhead = 0;
        r.loopStartPending = true;
    }
}

// State is final before the first callback, so a callback sees a complete tween. If one restarts
// it, stopped() ends the sequence of calls before the kill. Nested tweens come with top = false
// and are kept, since their parent may play them again.
void Finish(Record& r, bool cb, bool top) {
    uint32_t epoch = r.epoch;
    auto stopped = [&] { return r.killed || r.epoch != epoch; };
    r.completedLoops = std::max(1, r.loops);
    r.pos = r.duration;
    r.complete = true;
    if (cb) {
        Fire(r.onUpdate);
        if (stopped()) return;
        if (r.kind == Kind::Call) Fire(r.call);
        if (stopped()) return;
        Fire(r.onStepComplete);
        if (stopped()) return;
        Fire(r.onComplete);
        if (stopped()) return;
    }
    if (top && r.autoKill) KillRecord(r, cb);
}

// Moves a tween forward by dt through its loops: every loop end crossed
// applies its end value and fires its callbacks, then the rest carries on.
void AdvanceLoops(Record& r, double dt, bool cb, bool top) {
    if (r.complete) return;
    uint32_t epoch = r.epoch;
    auto stopped = [&] { return r.killed || r.epoch != epoch; };
    // With d = 1, three loops and dt = 2.5 from pos 0, two loop ends are crossed and the third
    // loop stands at 0.5. Each loop end fires onStepComplete, while onUpdate fires once for the
    // whole call.
    const double d = r.duration;
    while (true) {
        // Falling short of the end by up to kEps counts as reaching it, so rounding leaves no
        // sliver of a loop; the max below then keeps the remainder from going negative.
        if (d <= 0 || dt + kEps >= d - r.pos) {
            dt = d > 0 ? std::max(0.0, dt - (d - r.pos)) : dt;
            r.pos = d;
            // Rendered before the count goes up, so the end value belongs to the loop being left:
            // a backward yoyo loop ends on its start value.
            RenderAt(r, d, r.completedLoops, cb);
            if (stopped()) return;
            if (IsLastLoop(r)) {
                Finish(r, cb, top);
                return;
            }
            ++r.completedLoops;
            r.pos = 0;
            if (cb) {
                if (r.kind == Kind::Call) Fire(r.call);
                if (stopped()) return;
                Fire(r.onStepComplete);
                if (stopped()) return;
            }
            BeginLoop(r);
            // Without this exit the loop would never end, because a zero-length pass uses up no
            // time.
            if (d <= 0 && r.loops < 0) {
                // An endless zero-length loop completes once per pass.
                if (cb) Fire(r.onUpdate);
                return;
            }
            // Even with dt now 0 another pass follows, which shows the new loop's start and fires
            // a sequence's callbacks there.
            continue;
        }
        r.pos += dt;
        RenderAt(r, r.pos, r.completedLoops, cb);
        if (stopped()) return;
        if (cb) Fire(r.onUpdate);
        return;
    }
}

}  // namespace

bool TargetGone(const Record& r) {
    // A tween with no target set is never gone, and with safeMode off nothing is checked.
    // Otherwise a target that was set but no longer resolves counts, as does one whose owner has
    // vanished.
    if (!Settings::safeMode || !r.target.IsSet()) return false;
    return !r.target || (r.targetOwner.IsSet() && !r.targetOwner);
}

// One frame of a tween that has no parent; nested ones are moved by their sequence through
// ChildTo.
void UpdateTop(Record& r, double dt) {
    Guarded(r, [&] {
        if (TargetGone(r)) {
            KillRecord(r, false);
            return;
        }
        if (!r.delayDone) {
            r.delayElapsed += dt;
            if (r.delayElapsed + kEps < r.delay) return;
            // Time beyond the delay is played at once: with delay 0.5 and 0.4 elapsed, a step of
            // 0.2 leaves 0.1.
            dt = std::max(0.0, r.delayElapsed - r.delay);
            r.delayDone = true;
        }
        uint32_t epoch = r.epoch;
        if (!r.started) {
            Startup(r, true);
            if (r.killed || r.epoch != epoch) return;
        }
        AdvanceLoops(r, dt, true, true);
    });
}

namespace {

// One of the two pointers is set. The callback pointer reaches into a sequence's items, which
// Building refuses to change once the sequence has started.
struct PendingEvent {
    double time;
    const Action<>* callback;  // an inserted callback, or
    Record* child;             // a nested tween's completion
};

// What is still ahead of a sequence's playhead in its current (forward) loop,
// nested sequences included, on the outer timeline.
void CollectPending(Record& s, double offset, std::vector<PendingEvent>& out) {
    if (Backward(s, s.completedLoops)) return;
    for (auto& it : s.items) {
        if (it.child == kNone) {
            if (it.start > s.playhead || (s.loopStartPending && it.start == s.playhead))
                out.push_back({offset + it.start, &it.callback, nullptr});
            continue;
        }
        Record& c = At(it.child);
        if (c.complete) continue;
        // Nested events go in ahead of the nested sequence's own completion, and the stable sort
        // keeps that order when times are equal. A nested start of 1 with delay 0.5 puts an inner
        // callback at 2 on outer time 3.5.
        if (c.kind == Kind::Sequence) CollectPending(c, offset + it.start + c.delay, out);
        out.push_back({offset + it.start + it.span, nullptr, &c});
    }
}

void ChildCompletionCallbacks(Record& c) {
    // The silent jump starts children without their onStart, so it is made up for here.
    if (!c.startFired) {
        c.startFired = true;
        Fire(c.onStart);
    }
    Fire(c.onUpdate);
    Fire(c.onStepComplete);
    Fire(c.onComplete);
}

// Complete(true) of a sequence: the jump happens first, then OnUpdate, then
// what was still ahead of the playhead, in time order.
void CompleteSequence(Record& s) {
    // Collected before the jump, which moves the playhead and completes the children and so would
    // leave nothing to collect.
    std::vector<PendingEvent> pending;
    CollectPending(s, 0, pending);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingEvent& a, const PendingEvent& b) { return a.time < b.time; });
    uint32_t epoch = s.epoch;
    auto stopped = [&] { return s.killed || s.epoch != epoch; };
    SetTimeSilently(s, FullDuration(s));
    Fire(s.onUpdate);
    if (stopped()) return;
    for (auto& p : pending) {
        if (p.callback)
            Fire(*p.callback);
        else
            ChildCompletionCallbacks(*p.child);
        if (stopped()) return;
    }
    Fire(s.onStepComplete);
    if (stopped()) return;
    Fire(s.onComplete);
    if (stopped()) return;
    if (s.autoKill) KillRecord(s, true);
}

}  // namespace

// Returns true when the tween was completed by this call.
bool CompleteRecord(Record& r, bool cb) {
    if (r.loops < 0 || r.complete) return false;  // endless tweens never complete
    Guarded(r, [&] {
        // Comes before the epoch is read: an update of this record further up the stack sees the
        // change and stops, while the checks here compare with the new value.
        Bump(r);
        uint32_t epoch = r.epoch;
        if (!r.started) {
            Startup(r, cb);
            if (r.killed || r.epoch != epoch) return;
        }
        if (!cb) {
            SetTimeSilently(r, FullDuration(r));
            if (r.autoKill) KillRecord(r, false);
            return;
        }
        if (r.kind == Kind::Sequence) {
            CompleteSequence(r);
            return;
        }
        // Loops in between are skipped, so completing a three-loop tween during its first loop
        // fires onStepComplete once.
        r.completedLoops = r.loops - 1;
        r.pos = r.duration;
        RenderAt(r, r.duration, r.loops - 1, true);
        if (r.killed || r.epoch != epoch) return;
        Finish(r, true, true);
    });
    return true;
}

void KillTop(Record& r, bool complete) {
    if (complete && r.loops >= 0 && !r.complete) {
        CompleteRecord(r, true);
        // Completing may already have killed the record through autoKill.
        if (r.killed) return;
    }
    KillRecord(r, true);
}

bool PauseRecord(Record& r) {
    if (r.paused) return false;
    r.paused = true;
    FireLoose(r.onPause);
    return true;
}

bool PlayRecord(Record& r) {
    if (!r.paused) return false;
    r.paused = false;
    // Before the start onPlay is held back, because Startup fires it itself.
    if (r.started) FireLoose(r.onPlay);
    return true;
}

// The delay runs again, but started stays set, so UpdateTop does not call Startup and onStart does
// not repeat. onPlay fires only if the tween was paused.
void RestartRecord(Record& r) {
    Guarded(r, [&] {
        Bump(r);
        if (r.started) {
            if (r.kind == Kind::Sequence) {
                RewindChildren(r);
                r.playhead = 0;
                r.loopStartPending = true;
            } else {
                RenderAt(r, 0, 0, false);
            }
        }
        r.completedLoops = 0;
        r.pos = 0;
        r.complete = false;
        r.delayDone = false;
        r.delayElapsed = 0;
    });
    if (!r.killed) PlayRecord(r);
}

void GotoRecord(Record& r, double t, bool andPlay) {
    Guarded(r, [&] {
        Bump(r);
        if (!r.started) Startup(r, false);
        SetTimeSilently(r, std::max(0.0, t));
        // The jump cleared the flag; setting it again lets callbacks at the loop's start fire when
        // play goes on.
        if (r.kind == Kind::Sequence && !r.complete && r.pos == 0) r.loopStartPending = true;
    });
    if (r.killed) return;
    // Reaching the end by a jump kills an autoKill tween without firing onComplete.
    if (r.complete && r.autoKill) {
        KillRecord(r, false);
        return;
    }
    if (andPlay)
        PlayRecord(r);
    else
        PauseRecord(r);
}

void MoveToList(Record& r, UpdateType type) {
    if (r.update == type) return;
    // A nested tween was taken off its list when adopted, so only its update type is recorded.
    if (r.parent == kNone) {
        Unlist(r);
        r.update = type;
        r.lane = Table().lists[static_cast<int>(type)].Push(r.slot);
        return;
    }
    r.update = type;
}

// Copies a tween in plain mid-run into the list's parallel arrays at lane i. The first check makes
// sure the record still owns that lane; the next ones turn away sequences and anything unstarted,
// delayed, paused, complete or zero-length.
void ArmIfSteady(Record& r, RunList& list, uint32_t i, int index) {
    if (!r.live || r.killed || r.parent != kNone || r.lane != i || static_cast<int>(r.update) != index) return;
    if (r.kind == Kind::Sequence || (r.kind == Kind::Tweener && !r.plugin)) return;
    if (!r.started || !r.delayDone || r.paused || r.complete || r.duration <= 0) return;
    uint16_t f = 0;
    if (r.ignoreTimeScale) f |= RunList::kUnscaled;
    // Like loop and pos, this describes the current loop only.
    if (Backward(r, r.completedLoops)) f |= RunList::kBackward;
    if (r.loopType == LoopType::Incremental) f |= RunList::kIncremental;
    if (r.loopType == LoopType::Yoyo) f |= RunList::kYoyo;
    if (r.usesEase) f |= RunList::kUsesEase;
    if (r.snapping) f |= RunList::kSnapping;
    if (r.onUpdate) f |= RunList::kOnUpdate;
    if (r.target.IsSet()) f |= RunList::kTarget;
    if (r.customEase) f |= RunList::kCustomEase;
    if (r.kind == Kind::Tweener) f |= RunList::kPlugin;
    list.flags[i] = f;
    list.ease[i] = static_cast<uint8_t>(r.ease);
    list.customEase[i] = r.customEase;
    list.pos[i] = r.pos;
    list.duration[i] = r.duration;
    list.timeScale[i] = r.timeScale;
    list.loop[i] = r.completedLoops;
    list.epoch[i] = r.epoch;
    // A borrowed pointer; the record keeps ownership.
    list.plugin[i] = r.kind == Kind::Tweener ? r.plugin.get() : nullptr;
    // Without an onUpdate the slot keeps its old content, so kOnUpdate must be checked before
    // reading it.
    if (r.onUpdate) list.onUpdate[i] = r.onUpdate;
    list.armed[i] = 1;
    r.armed = true;
}

}  // namespace engine::tween::internal

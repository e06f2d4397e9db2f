#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween_loop.h"

namespace engine::tween {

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

namespace {

// Frame deltas are floats; a pass that lands this close to an end counts as reaching it.
constexpr double kEps = 1e-6;
constexpr uint32_t kNone = UINT32_MAX;

enum class Kind { Tweener, Sequence, Call };

struct Item {
    double start = 0;
    double span = 0;
    uint32_t child = kNone;  // nested tween, or none for a callback
    Action<> callback;
};

// Ends the running update quietly (safe mode on a nested tween's target).
struct QuietKill {};

// The fields a frame reads come first, so a running tween touches the first
// two cache lines of its record only.
struct alignas(64) Record {
    bool live = false;
    bool killed = false;
    Kind kind = Kind::Tweener;
    UpdateType update = UpdateType::Normal;
    bool ignoreTimeScale = false;
    bool paused = false;
    bool complete = false;
    bool delayDone = false;
    bool started = false;
    bool snapping = false;
    bool usesEase = true;  // the plugin's answer, asked once
    uint32_t parent = kNone;
    uint32_t epoch = 0;  // bumped by every jump, so walks interrupted by a callback stop
    float timeScale = 1.0f;
    int loops = 1;
    int completedLoops = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    double duration = 0;  // one loop; the speed until start when speed-based
    double pos = 0;
    EaseFunction customEase = nullptr;
    std::unique_ptr<detail::Plugin> plugin;
    Ref<Object> target;
    Ref<Object> targetOwner;  // the scene object of a component target
    Action<> onUpdate;

    uint32_t gen = 0;
    uint32_t slot = 0;
    double delay = 0;
    double delayElapsed = 0;
    bool relative = false;
    bool speedBased = false;
    bool autoKill = true;
    bool startFired = false;
    bool loopStartPending = true;
    TweenId id;

    Action<> onStart, onPlay, onStepComplete, onComplete, onKill, onPause;
    Action<int> onWaypoint;
    Action<> call;

    std::vector<Item> items;
    double lastStart = 0;
    double playhead = 0;
};

static_assert(offsetof(Record, gen) <= 128, "a running tween's fields fill the first two cache lines");
// Records in chunks: contiguous, never moved (callbacks hold references while tweens are created).
class Slots {
public:
    static constexpr std::size_t kChunk = 256;
    std::size_t size() const { return m_Size; }
    Record& operator[](std::size_t i) { return m_Chunks[i / kChunk][i % kChunk]; }
    Record& Add() {
        if (m_Size % kChunk == 0) m_Chunks.push_back(std::make_unique<Record[]>(kChunk));
        return (*this)[m_Size++];
    }

private:
    std::vector<std::unique_ptr<Record[]>> m_Chunks;
    std::size_t m_Size = 0;
};

struct World {
    Slots slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> lists[3];
    std::vector<uint32_t> scratch;
    std::vector<uint32_t> dead;
    bool dirty[3] = {};
    uint32_t nextGen = 0;
    bool inPass = false;
};

World& W() {
    static World world;
    return world;
}

Record& At(uint32_t slot) {
    return W().slots[slot];
}

void Err(const std::string& message) {
    if (Settings::logLevel >= LogLevel::Errors) Log::Error(message);
}

Record* Find(const Tween& t) {
    uint32_t slot = Control::Slot(t);
    auto& w = W();
    if (slot >= w.slots.size()) return nullptr;
    Record* r = &w.slots[slot];
    if (!r->live || r->killed || r->gen != Control::Gen(t)) return nullptr;
    return r;
}

// A top-level tween, for controls; nested ones belong to their sequence.
Record* Top(const Tween& t, const char* op) {
    Record* r = Find(t);
    if (r && r->parent != kNone) {
        Err(std::string(op) + ": a tween inside a sequence is controlled by its sequence");
        return nullptr;
    }
    return r;
}

Tween HandleOf(const Record& r) {
    return Control::Make(r.slot, r.gen);
}

Record& Create(Kind kind) {
    auto& w = W();
    uint32_t slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.slots.size());
        w.slots.Add();
    }
    Record& r = w.slots[slot];
    r = Record{};
    r.gen = ++w.nextGen;
    r.slot = slot;
    r.live = true;
    r.kind = kind;
    r.ease = Settings::defaultEase;
    r.loopType = Settings::defaultLoopType;
    r.autoKill = Settings::defaultAutoKill;
    w.lists[0].push_back(slot);
    return r;
}

void FreeRecord(uint32_t slot) {
    Record& r = At(slot);
    for (auto& it : r.items)
        if (it.child != kNone) FreeRecord(it.child);
    r = Record{};
    W().freeSlots.push_back(slot);
}

void Bump(Record& r) {
    ++r.epoch;
    for (auto& it : r.items)
        if (it.child != kNone) Bump(At(it.child));
}

void MarkKilled(Record& r) {
    r.killed = true;
    ++r.epoch;
    for (auto& it : r.items)
        if (it.child != kNone) MarkKilled(At(it.child));
}

void Fire(const Action<>& a) {
    if (a) a();
}

// Callbacks run outside an update (OnKill, OnPause, OnPlay): a failure is logged, nothing else.
void FireLoose(const Action<>& a) {
    try {
        Fire(a);
    } catch (const NullReferenceException&) {
    } catch (const std::exception& e) {
        Err("Tween callback failed: " + ExceptionText(e));
    } catch (...) {
        Err("Tween callback failed with an exception of unknown type");
    }
}

void KillRecord(Record& r, bool withOnKill) {
    if (r.killed) return;
    MarkKilled(r);
    W().dirty[static_cast<int>(r.update)] = true;
    if (withOnKill) FireLoose(r.onKill);
}

// Runs an update or control of a top-level tween: a null reference kills it
// quietly, any other exception kills it with an error line.
template <class F>
void Guarded(Record& r, F&& body) {
    try {
        body();
    } catch (const QuietKill&) {
        KillRecord(r, false);
    } catch (const NullReferenceException&) {
        KillRecord(r, false);
    } catch (const std::exception& e) {
        Err("Tween killed by an exception: " + ExceptionText(e));
        KillRecord(r, false);
    } catch (...) {
        Err("Tween killed by an exception of unknown type");
        KillRecord(r, false);
    }
}

float EaseOf(const Record& r, float u) {
    return r.customEase ? r.customEase(u) : Evaluate(r.ease, u);
}
bool IsLastLoop(const Record& r) {
    return r.loops >= 0 && r.completedLoops >= r.loops - 1;
}
bool Backward(const Record& r, int loop) {
    return r.loopType == LoopType::Yoyo && (loop & 1);
}
double FullDuration(const Record& r) {
    return r.loops < 0 ? std::numeric_limits<double>::infinity() : r.duration * r.loops;
}
double Span(const Record& r) {
    return r.delay + r.duration * std::max(1, r.loops);
}

float LoopFraction(const Record& r, double pos, int loop) {
    float u = r.duration > 0 ? static_cast<float>(std::clamp(pos / r.duration, 0.0, 1.0)) : 1.0f;
    return Backward(r, loop) ? 1.0f - u : u;
}

void RenderAt(Record& r, double pos, int loop, bool cb);
void AdvanceLoops(Record& r, double dt, bool cb, bool top);

void Startup(Record& r, bool cb) {
    r.started = true;
    r.delayDone = true;
    if (r.plugin) {
        r.plugin->Start(r.relative);
        if (r.speedBased) {
            double speed = r.duration;
            r.duration = speed > 0 ? r.plugin->Distance() / speed : 0.0;
        }
    }
    if (r.kind == Kind::Sequence) {
        r.playhead = 0;
        r.loopStartPending = true;
    }
    if (cb) {
        r.startFired = true;
        uint32_t epoch = r.epoch;
        Fire(r.onStart);
        if (r.killed || r.epoch != epoch) return;
        if (r.parent == kNone) Fire(r.onPlay);
    }
}

// Safe mode: a destroyed target (or the destroyed object of a component target) ends the tween.
bool TargetGone(const Record& r) {
    if (!Settings::safeMode || !r.target.IsSet()) return false;
    return !r.target || (r.targetOwner.IsSet() && !r.targetOwner);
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
    if (r.duration > 0) loop = static_cast<int>(std::floor(t / r.duration));
    if (r.loops >= 0) loop = std::min(loop, r.loops - 1);
    double pos = std::max(0.0, t - loop * r.duration);
    r.complete = false;
    r.completedLoops = loop;
    r.pos = pos;
    RenderAt(r, pos, loop, false);
}

void ChildTo(Record& c, double local, bool cb) {
    if (TargetGone(c)) throw QuietKill{};
    double t = local - c.delay;
    if (t < 0) {
        if (!c.started) return;
        t = 0;
    }
    double full = FullDuration(c);
    if (t > full) t = full;
    bool fresh = !c.started;
    if (fresh) Startup(c, cb);
    double cur = c.complete ? full : c.completedLoops * c.duration + c.pos;
    if (fresh || t > cur)
        AdvanceLoops(c, std::max(0.0, t - cur), cb, false);
    else if (t < cur)
        SetTimeSilently(c, t);
}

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
                bool hit = (it.start > cur && it.start <= next) || (first && pending && it.start == cur);
                if (hit && cb) Fire(it.callback);
            } else if (it.start <= next && it.start + it.span >= cur) {
                ChildTo(At(it.child), next - it.start, cb);
            }
            if (s.killed || s.epoch != epoch) return;
        }
        first = false;
        if (next >= to) break;
        cur = next;
    }
}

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
    bool pending = s.loopStartPending;
    s.loopStartPending = false;
    s.playhead = to;
    if (to > from || (to == from && pending))
        WalkForward(s, from, to, cb, pending);
    else if (to < from)
        WalkBackward(s, from, to, cb);
}

void RenderAt(Record& r, double pos, int loop, bool cb) {
    if (r.kind == Kind::Call) return;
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
        MovePlayhead(r, std::clamp(e * d, 0.0, d), cb);
        return;
    }
    detail::ApplyContext c;
    c.u = u;
    c.eased = r.usesEase ? EaseOf(r, u) : u;
    c.increments = r.loopType == LoopType::Incremental ? loop : 0;
    c.loop = loop;
    c.yoyo = r.loopType == LoopType::Yoyo;
    c.snapping = r.snapping;
    c.callbacks = cb;
    c.onWaypoint = &r.onWaypoint;
    r.plugin->Apply(c);
}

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
            c.playhead = 0;
            c.loopStartPending = true;
        }
    }
}

// Start of the next loop of a sequence: restarts rewind, yoyo turns round.
void BeginLoop(Record& r) {
    if (r.kind != Kind::Sequence) return;
    if (r.loopType == LoopType::Yoyo) {
        r.loopStartPending = !Backward(r, r.completedLoops);
    } else {
        RewindChildren(r);
        r.playhead = 0;
        r.loopStartPending = true;
    }
}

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
    const double d = r.duration;
    while (true) {
        if (d <= 0 || dt + kEps >= d - r.pos) {
            dt = d > 0 ? std::max(0.0, dt - (d - r.pos)) : dt;
            r.pos = d;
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
            if (d <= 0 && r.loops < 0) {
                // An endless zero-length loop completes once per pass.
                if (cb) Fire(r.onUpdate);
                return;
            }
            continue;
        }
        r.pos += dt;
        RenderAt(r, r.pos, r.completedLoops, cb);
        if (stopped()) return;
        if (cb) Fire(r.onUpdate);
        return;
    }
}

void UpdateTop(Record& r, double dt) {
    Guarded(r, [&] {
        if (TargetGone(r)) {
            KillRecord(r, false);
            return;
        }
        if (!r.delayDone) {
            r.delayElapsed += dt;
            if (r.delayElapsed + kEps < r.delay) return;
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
        if (c.kind == Kind::Sequence) CollectPending(c, offset + it.start + c.delay, out);
        out.push_back({offset + it.start + it.span, nullptr, &c});
    }
}

void ChildCompletionCallbacks(Record& c) {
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

// Returns true when the tween was completed by this call.
bool CompleteRecord(Record& r, bool cb) {
    if (r.loops < 0 || r.complete) return false;  // endless tweens never complete
    Guarded(r, [&] {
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
    if (r.started) FireLoose(r.onPlay);
    return true;
}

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
        if (r.kind == Kind::Sequence && !r.complete && r.pos == 0) r.loopStartPending = true;
    });
    if (r.killed) return;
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
    auto& w = W();
    if (r.parent == kNone) {
        auto& from = w.lists[static_cast<int>(r.update)];
        from.erase(std::remove(from.begin(), from.end(), r.slot), from.end());
        w.lists[static_cast<int>(type)].push_back(r.slot);
    }
    r.update = type;
}

// Every active top-level tween, snapshot first: callbacks may create or kill others.
std::vector<uint32_t> TopLevel() {
    std::vector<uint32_t> out;
    auto& w = W();
    for (std::size_t i = 0; i < w.slots.size(); ++i)
        if (const Record& rec = w.slots[i]; rec.live && !rec.killed && rec.parent == kNone)
            out.push_back(rec.slot);
    return out;
}

template <class Match, class Op>
int ForEachTop(Match&& match, Op&& op) {
    int n = 0;
    for (uint32_t slot : TopLevel()) {
        Record& r = At(slot);
        if (!r.live || r.killed || !match(r)) continue;
        if (op(r)) ++n;
    }
    return n;
}

auto ByTarget(const Object& target) {
    return [&target](const Record& r) { return r.target.Get() == &target; };
}
auto ById(const TweenId& id) {
    return [&id](const Record& r) { return r.id.IsSet() && r.id == id; };
}

bool IsPlayingRecord(const Record& r) {
    return !r.paused && !r.complete;
}

// ---- sequence building ----

Record* Building(const Sequence& s, const char* op) {
    Record* r = Find(s);
    if (!r || r->kind != Kind::Sequence) return nullptr;
    if (r->started) {
        Err(std::string(op) + ": a sequence cannot change once it has started");
        return nullptr;
    }
    if (r->parent != kNone) {
        Err(std::string(op) + ": a sequence inside another sequence cannot change");
        return nullptr;
    }
    return r;
}

bool IsAncestor(const Record& maybeAncestor, const Record& r) {
    for (uint32_t p = r.parent; p != kNone; p = At(p).parent)
        if (p == maybeAncestor.slot) return true;
    return false;
}

Record* Adopt(Record& s, const Tween& t, const char* op) {
    Record* c = Find(t);
    if (!c) {
        Err(std::string(op) + ": the tween is not active");
        return nullptr;
    }
    if (c == &s || c->parent != kNone || c->started || IsAncestor(*c, s)) {
        Err(std::string(op) + ": the tween is already running or belongs to a sequence");
        return nullptr;
    }
    if (c->loops < 0) {
        Err(std::string(op) + ": an endless tween inside a sequence plays one loop");
        c->loops = 1;
    }
    if (c->speedBased) {
        Err(std::string(op) + ": speed-based tweens cannot be nested; the duration is used as given");
        c->speedBased = false;
    }
    auto& w = W();
    auto& list = w.lists[static_cast<int>(c->update)];
    list.erase(std::remove(list.begin(), list.end(), c->slot), list.end());
    c->parent = s.slot;
    return c;
}

void PlaceItem(Record& s, Item item) {
    auto at = std::upper_bound(s.items.begin(), s.items.end(), item.start,
                               [](double t, const Item& it) { return t < it.start; });
    s.duration = std::max(s.duration, item.start + item.span);
    s.items.insert(at, std::move(item));
}

void AddChild(const Sequence& seq, const Tween& t, int mode, double at, const char* op) {
    Record* s = Building(seq, op);
    if (!s) return;
    Record* c = Adopt(*s, t, op);
    if (!c) return;
    Item item;
    item.child = c->slot;
    item.span = Span(*c);
    switch (mode) {
        case 0:
            item.start = s->duration;
            break;  // append
        case 1:
            item.start = s->lastStart;
            break;  // join
        case 2:
            item.start = std::max(0.0, at);
            break;
        case 3:  // prepend
            for (auto& it : s->items) it.start += item.span;
            s->lastStart += item.span;
            s->duration += item.span;
            item.start = 0;
            s->items.insert(s->items.begin(), std::move(item));
            return;
    }
    s->lastStart = item.start;
    PlaceItem(*s, std::move(item));
}

}  // namespace

// ---- handles ----

void Tween::Kill(bool complete) const {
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

bool Tween::IsActive() const {
    return Find(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    const Record* r = Find(*this);
    return r && IsPlayingRecord(*r);
}
bool Tween::IsComplete() const {
    const Record* r = Find(*this);
    return r && r->complete;
}
int Tween::CompletedLoops() const {
    const Record* r = Find(*this);
    return r ? r->completedLoops : 0;
}
int Tween::Loops() const {
    const Record* r = Find(*this);
    return r ? r->loops : 0;
}
float Tween::Elapsed(bool includeLoops) const {
    const Record* r = Find(*this);
    if (!r) return 0;
    if (r->complete) return static_cast<float>(includeLoops ? FullDuration(*r) : r->duration);
    return static_cast<float>(includeLoops ? r->completedLoops * r->duration + r->pos : r->pos);
}
float Tween::Duration(bool includeLoops) const {
    const Record* r = Find(*this);
    if (!r) return 0;
    return static_cast<float>(includeLoops ? FullDuration(*r) : r->duration);
}
float Tween::Progress() const {
    const Record* r = Find(*this);
    if (!r) return 0;
    if (r->complete) return 1;
    if (r->loops < 0) return r->duration > 0 ? static_cast<float>(r->pos / r->duration) : 0.0f;
    double full = FullDuration(*r);
    return full > 0 ? static_cast<float>((r->completedLoops * r->duration + r->pos) / full) : 0.0f;
}
float Tween::TimeScale() const {
    const Record* r = Find(*this);
    return r ? r->timeScale : 0.0f;
}
float Tween::Delay() const {
    const Record* r = Find(*this);
    return r ? static_cast<float>(r->delay) : 0.0f;
}

// ---- settings ----

namespace {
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
        r->customEase = nullptr;
    }
}
void Control::SetEase(const Tween& t, EaseFunction ease) {
    if (Record* r = Editable(t, "SetEase")) r->customEase = ease;
}
void Control::SetLoops(const Tween& t, int loops, LoopType type) {
    if (Record* r = Editable(t, "SetLoops")) {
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
    if (r->started || !r->plugin || !r->plugin->FromCurrent(relative)) {
        Err("From: not available on this tween");
        return;
    }
    r->relative = false;
}
void Control::FromValue(const Tween& t, const void* value, const std::type_info& type) {
    Record* r = Editable(t, "From");
    if (!r) return;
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
    if (!r->started) r->speedBased = speedBased;
}
void Control::SetUpdate(const Tween& t, UpdateType type, bool ignoreTimeScale) {
    if (Record* r = Editable(t, "SetUpdate")) {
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

// ---- sequences ----

Sequence& Sequence::Append(const Tween& t) {
    AddChild(*this, t, 0, 0, "Append");
    return *this;
}
Sequence& Sequence::Join(const Tween& t) {
    AddChild(*this, t, 1, 0, "Join");
    return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
    AddChild(*this, t, 2, at, "Insert");
    return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
    AddChild(*this, t, 3, 0, "Prepend");
    return *this;
}
Sequence& Sequence::AppendInterval(float interval) {
    if (Record* s = Building(*this, "AppendInterval")) s->duration += std::max(0.0f, interval);
    return *this;
}
Sequence& Sequence::PrependInterval(float interval) {
    if (Record* s = Building(*this, "PrependInterval")) {
        double d = std::max(0.0f, interval);
        for (auto& it : s->items) it.start += d;
        s->lastStart += d;
        s->duration += d;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(Action<> callback) {
    if (Record* s = Building(*this, "AppendCallback")) {
        Item item;
        item.start = s->duration;
        item.callback = std::move(callback);
        PlaceItem(*s, std::move(item));
    }
    return *this;
}
Sequence& Sequence::InsertCallback(float at, Action<> callback) {
    if (Record* s = Building(*this, "InsertCallback")) {
        Item item;
        item.start = std::max(0.0f, at);
        item.callback = std::move(callback);
        PlaceItem(*s, std::move(item));
    }
    return *this;
}

// ---- creation ----

Tween detail::CreateTweener(std::unique_ptr<Plugin> plugin, float duration) {
    Record& r = Create(Kind::Tweener);
    r.usesEase = plugin->UsesEase();
    r.plugin = std::move(plugin);
    r.duration = std::max(0.0f, duration);
    return HandleOf(r);
}

Tweener<float> Value(float from, float to, float duration, Action<float> onUpdate) {
    auto value = std::make_shared<float>(from);
    return To<float>([value] { return *value; },
                     [value, onUpdate](float v) {
                         *value = v;
                         if (onUpdate) onUpdate(v);
                     },
                     to, duration);
}

Tween DelayedCall(float delay, Action<> callback, bool ignoreTimeScale) {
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
    auto& slots = W().slots;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (Record& rec = slots[i]; rec.live && !rec.killed && rec.parent == kNone && IsPlayingRecord(rec))
            ++n;
    return n;
}

// ---- plugin storage ----

namespace {

// Free lists per 16-byte size class, filled a chunk at a time; never returned to the heap
// (tweens come and go in steady numbers), and never destroyed, so plugins freed at exit are safe.
class PluginPool {
public:
    static constexpr std::size_t kGrain = 16, kLargest = 512, kChunk = 64;

    void* Take(std::size_t size) {
        if (size > kLargest) return ::operator new(size);
        auto& head = m_Free[ClassOf(size)];
        if (!head) Refill(head, BlockSize(size));
        Block* b = head;
        head = b->next;
        return b;
    }
    void Give(void* p, std::size_t size) {
        if (!p) return;
        if (size > kLargest) return ::operator delete(p);
        auto* b = static_cast<Block*>(p);
        auto& head = m_Free[ClassOf(size)];
        b->next = head;
        head = b;
    }

private:
    struct Block {
        Block* next;
    };
    static std::size_t ClassOf(std::size_t size) { return (std::max<std::size_t>(size, 1) - 1) / kGrain; }
    // Past one cache line, whole lines: a plugin then starts on a line of its own.
    static std::size_t BlockSize(std::size_t size) {
        const std::size_t grained = (ClassOf(size) + 1) * kGrain;
        return grained <= 64 ? grained : (grained + 63) / 64 * 64;
    }
    static void Refill(Block*& head, std::size_t blockSize) {
        const std::size_t bytes = blockSize * kChunk;
        auto* chunk = static_cast<unsigned char*>(::operator new (bytes, std::align_val_t{64}));
        for (std::size_t i = kChunk; i-- > 0;) {
            auto* b = reinterpret_cast<Block*>(chunk + i * blockSize);
            b->next = head;
            head = b;
        }
    }
    Block* m_Free[kLargest / kGrain] = {};
};

PluginPool& Pool() {
    static auto* pool = new PluginPool;
    return *pool;
}

}  // namespace

namespace detail {
void* Plugin::operator new(std::size_t size) {
    return Pool().Take(size);
}
void Plugin::operator delete(void* p, std::size_t size) noexcept {
    Pool().Give(p, size);
}
}  // namespace detail

// ---- frame loop ----

namespace loop {

void Advance(Pass pass) {
    auto& w = W();
    if (w.inPass) {
        Err("Tween pass started from inside a tween pass");
        return;
    }
    int index = static_cast<int>(pass);
    w.inPass = true;
    w.scratch.assign(w.lists[index].begin(), w.lists[index].end());
    const double scaled = Time::Delta();
    const double unscaled = Time::UnscaledDelta();
    for (uint32_t slot : w.scratch) {
        Record& r = w.slots[slot];
        if (!r.live || r.killed || r.parent != kNone || static_cast<int>(r.update) != index) continue;
        if (r.paused || r.complete) continue;
        double dt = (r.ignoreTimeScale ? unscaled : scaled) * Settings::timeScale * r.timeScale;
        UpdateTop(r, dt);
    }
    w.inPass = false;
    // Sweep: unlink the dead first, then free them (freeing runs callback destructors).
    w.dead.clear();
    for (int i = 0; i < 3; ++i) {
        if (!w.dirty[i]) continue;
        w.dirty[i] = false;
        auto& list = w.lists[i];
        size_t kept = 0;
        for (uint32_t slot : list) {
            if (At(slot).killed)
                w.dead.push_back(slot);
            else
                list[kept++] = slot;
        }
        list.resize(kept);
    }
    for (uint32_t slot : w.dead) FreeRecord(slot);
}

void Reset() {
    auto& w = W();
    if (w.inPass) {
        // From inside a pass (a callback): kill quietly now, the pass's sweep frees them.
        for (std::size_t i = 0; i < w.slots.size(); ++i)
            if (Record& rec = w.slots[i]; rec.live && !rec.killed) {
                MarkKilled(rec);
                w.dirty[static_cast<int>(rec.update)] = true;
            }
        Settings::Reset();
        return;
    }
    for (std::size_t i = 0; i < w.slots.size(); ++i)
        if (Record& rec = w.slots[i]; rec.live) rec = Record{};
    w.freeSlots.clear();
    for (uint32_t i = static_cast<uint32_t>(w.slots.size()); i-- > 0;) w.freeSlots.push_back(i);
    for (auto& list : w.lists) list.clear();
    for (bool& d : w.dirty) d = false;
    w.inPass = false;
    Settings::Reset();
}

}  // namespace loop

ENGINE_STATIC_RESET([] { loop::Reset(); });

}  // namespace engine::tween

/*
 * Keeps routines in reusable slots and steps each one when its wait is over. Start runs the first
 * step at once; a step then either records a new wait in the slot or ends the routine. Run tests
 * the recorded waits, with separate passes for fixed-step, end-of-frame and all other waits.
 * Stopping a routine that is in the middle of a step only flags it, and the step kills it on
 * return. Dead slots stay in the order list until Sweep frees them outside any pass, so an index
 * is not reused while a pass walks the list.
 */
#include "engine/routine/scheduler.h"

#include <deque>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component.h"
#include "engine/time/time.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

enum class WaitKind : uint8_t {
    NextFrame,
    Seconds,
    Realtime,
    EndOfFrame,
    Fixed,
    Until,
    While,
    Handle,
    Async
};

// One routine and its current wait. `until` and `target` are not cleared between waits, but Due
// reads them only for the kinds that set them. `host` is not owned, and Kill writes to it, so a
// host must outlive its live slots.
struct Slot {
    std::vector<std::shared_ptr<IEnumerator>> stack;  // [0] is the routine itself
    Component* host = nullptr;
    uint32_t generation = 0;
    bool alive = false;
    bool running = false;
    bool stopRequested = false;
    WaitKind wait = WaitKind::NextFrame;
    bool targetDoneAtYield = false;
    int frame = 0;
    uint64_t phase = 0;
    double until = 0;
    std::function<bool()> predicate;
    RoutineHandle target;
    Ref<AsyncOperation> operation;
};

struct State {
    // A deque keeps slots in place while a step or a predicate starts new routines.
    std::deque<Slot> slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> order;  // start order; dead entries swept after a pass
    uint32_t dead = 0;
    int passDepth = 0;
    uint64_t mainPhase = 0;
    int running = 0;
};

State& S() {
    static State s;
    return s;
}

// Never reset, so a handle of an earlier run can never match a new routine.
uint32_t g_Generation = 1;

// Absorbs rounding in summed frame times: a wait until 2.5 is due at 2.499995, because adding
// 0.00001 gives 2.500005, and does not slip a whole frame.
constexpr double kTimeTolerance = 1e-5;

void LogException(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Exception(ex);
    } catch (...) {
        Log::Error("Unknown exception in a routine");
    }
}

// Compacts `order` in place, keeping start order: [4, 1, 2] with slot 1 dead becomes [4, 2], and 1
// goes to the free list. Does nothing during a pass, since Run is indexing `order`; Run calls it
// again at its end.
void Sweep() {
    State& s = S();
    if (s.passDepth > 0 || s.dead == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < s.order.size(); ++r) {
        uint32_t idx = s.order[r];
        if (s.slots[idx].alive)
            s.order[w++] = idx;
        else
            s.freeSlots.push_back(idx);
    }
    s.order.resize(w);
    s.dead = 0;
}

// Callers must not kill a slot in the middle of a step, because its frames are destroyed here. The
// early return keeps the counts from being lowered twice.
void Kill(uint32_t idx) {
    State& s = S();
    Slot& slot = s.slots[idx];
    if (!slot.alive) return;
    slot.alive = false;
    slot.stopRequested = false;
    if (slot.host) --RoutineScheduler::HostRoutineCount(*slot.host);
    slot.host = nullptr;
    slot.predicate = nullptr;
    slot.operation.Reset();
    --s.running;
    ++s.dead;
    // Destroying frames runs the bodies' destructors, which may start or stop routines.
    auto frames = std::move(slot.stack);
    slot.stack.clear();
    frames.clear();
}

void SetWait(uint32_t idx, const Yield& y) {
    State& s = S();
    Slot& slot = s.slots[idx];
    // Both stamps say when the yield happened: Due compares `frame` for waits that need a later
    // frame and `phase` for predicates, which need a later main pass.
    slot.frame = Time::FrameCount();
    slot.phase = s.mainPhase;
    slot.predicate = nullptr;
    slot.operation.Reset();
    const auto& v = y.Get();
    // The case numbers are positions in Yield::Value, so reordering that variant breaks this
    // switch. Index 8, an enumerator, gets here only when null and falls to the default, a wait
    // for the next frame.
    switch (v.index()) {
        case 0:
            slot.wait = WaitKind::NextFrame;
            break;
        case 1:
            slot.wait = WaitKind::Seconds;
            slot.until = Time::Driver::FrameElapsed() + std::get<WaitForSeconds>(v).seconds;
            break;
        case 2:
            slot.wait = WaitKind::Realtime;
            slot.until = Time::Driver::RealTime() + std::get<WaitForSecondsRealtime>(v).seconds;
            break;
        case 3:
            slot.wait = WaitKind::EndOfFrame;
            break;
        case 4:
            slot.wait = WaitKind::Fixed;
            break;
        case 5:
            slot.wait = WaitKind::Until;
            slot.predicate = std::get<WaitUntil>(v).predicate;
            break;
        case 6:
            slot.wait = WaitKind::While;
            slot.predicate = std::get<WaitWhile>(v).predicate;
            break;
        case 7:
            slot.wait = WaitKind::Handle;
            slot.target = std::get<RoutineHandle>(v);
            // A target that has already ended still costs one frame: yielded in frame 10, the
            // routine resumes in frame 11. A live target lets it resume in the first main pass
            // check that finds it ended.
            slot.targetDoneAtYield = !RoutineScheduler::IsRunning(slot.target);
            break;
        case 9:
            slot.wait = WaitKind::Async;
            slot.operation = std::get<Ref<AsyncOperation>>(v);
            slot.targetDoneAtYield = !slot.operation || slot.operation->IsDone();
            break;
        default:
            slot.wait = WaitKind::NextFrame;
            break;
    }
}

// Steps the routine until it waits or ends; nested enumerators run at once.
void StepSlot(uint32_t idx) {
    State& s = S();
    s.slots[idx].running = true;
    bool finished = false;
    for (;;) {
        // This reference keeps the enumerator alive for the whole iteration, even after pop_back,
        // and with it the yield that CurrentPtr points into.
        std::shared_ptr<IEnumerator> top = s.slots[idx].stack.back();
        bool more = false;
        try {
            more = top->MoveNext();
        } catch (...) {
            LogException(std::current_exception());
        }
        Slot& slot = s.slots[idx];
        // Checked before the result is used, so a routine that stopped itself neither enters a
        // nested enumerator nor records a wait.
        if (slot.stopRequested) break;
        if (!more) {
            // A child that ended (or threw) hands control back to its parent in the same pass.
            slot.stack.pop_back();
            if (slot.stack.empty()) {
                finished = true;
                break;
            }
            continue;
        }
        Yield copy;
        const Yield* y = top->CurrentPtr();
        if (!y) {
            copy = top->Current();
            y = &copy;
        }
        if (const auto* nested = std::get_if<std::shared_ptr<IEnumerator>>(&y->Get())) {
            if (*nested) {
                slot.stack.push_back(*nested);
                continue;
            }
        }
        SetWait(idx, *y);
        break;
    }
    // Looked up again because the one in the loop is out of scope. `running` is cleared before
    // Kill, which is where a stop requested during the step takes effect.
    Slot& slot = s.slots[idx];
    slot.running = false;
    if (finished || slot.stopRequested) Kill(idx);
}

// Tells whether the slot's wait is over in this pass. `threw` asks the caller to kill the routine:
// it is set when a predicate throws and also when it stops its own routine.
bool Due(Slot& slot, RoutineScheduler::Pass pass, bool& threw) {
    State& s = S();
    switch (pass) {
        case RoutineScheduler::Pass::Fixed:
            return slot.wait == WaitKind::Fixed;
        case RoutineScheduler::Pass::EndOfFrame:
            return slot.wait == WaitKind::EndOfFrame;
        case RoutineScheduler::Pass::Main:
            break;
    }
    int frame = Time::FrameCount();
    switch (slot.wait) {
        case WaitKind::NextFrame:
            // Time waits share this frame test, so even WaitForSeconds of 0 or less resumes in a
            // later frame.
            return frame > slot.frame;
        case WaitKind::Seconds:
            return frame > slot.frame && Time::Driver::FrameElapsed() + kTimeTolerance >= slot.until;
        case WaitKind::Realtime:
            return frame > slot.frame && Time::Driver::RealTime() + kTimeTolerance >= slot.until;
        case WaitKind::Until:
        case WaitKind::While: {
            // Run raises `mainPhase` before testing, so a predicate yielded during pass 7 is first
            // called in pass 8, while one yielded between those passes is also tested in pass 8.
            if (s.mainPhase <= slot.phase) return false;
            if (!slot.predicate) return true;
            bool until = slot.wait == WaitKind::Until;
            // Marked running so a predicate that stops its own routine does not free itself mid-call.
            slot.running = true;
            bool value = false;
            try {
                value = slot.predicate();
            } catch (...) {
                LogException(std::current_exception());
                threw = true;
            }
            slot.running = false;
            if (slot.stopRequested) threw = true;
            if (threw) return false;
            return until ? value : !value;
        }
        case WaitKind::Handle:
            if (slot.targetDoneAtYield) return frame > slot.frame;
            return !RoutineScheduler::IsRunning(slot.target);
        case WaitKind::Async:
            if (slot.targetDoneAtYield) return frame > slot.frame;
            return !slot.operation || slot.operation->IsDone();
        default:
            return false;
    }
}

ENGINE_STATIC_RESET([] { RoutineScheduler::Reset(); });

}  // namespace

// `routine` must not be null, as its first step runs before this returns. That step may already
// end it, in which case the returned handle reports not running.
RoutineHandle RoutineScheduler::Start(Component& host, std::shared_ptr<IEnumerator> routine) {
    State& s = S();
    uint32_t idx;
    if (!s.freeSlots.empty()) {
        idx = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        idx = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    Slot& slot = s.slots[idx];
    slot.stack.clear();
    slot.stack.push_back(std::move(routine));
    slot.host = &host;
    slot.generation = g_Generation++;
    slot.alive = true;
    slot.running = false;
    slot.stopRequested = false;
    slot.wait = WaitKind::NextFrame;
    ++HostRoutineCount(host);
    ++s.running;
    s.order.push_back(idx);
    // Built before the step, since by its end the slot may be dead or even reused with a new
    // generation.
    RoutineHandle handle(idx, slot.generation);
    StepSlot(idx);
    return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) {
    if (handle.IsNone()) return false;
    State& s = S();
    if (handle.Slot() >= s.slots.size()) return false;
    const Slot& slot = s.slots[handle.Slot()];
    // A requested stop counts as ended at once, so a second Stop is a no-op and routines waiting
    // on this handle need not wait for the frame to be destroyed.
    return slot.alive && slot.generation == handle.Generation() && !slot.stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& slot = S().slots[handle.Slot()];
    if (slot.running)
        slot.stopRequested = true;  // the frame is destroyed after the step returns
    else
        Kill(handle.Slot());
    Sweep();
}

// Matches by address against the bottom of the stack, so passing an enumerator that is nested
// inside a routine stops nothing.
void RoutineScheduler::Stop(Component& host, const IEnumerator& routine) {
    State& s = S();
    for (uint32_t i = 0; i < s.slots.size(); ++i) {
        Slot& slot = s.slots[i];
        if (slot.alive && !slot.stopRequested && slot.host == &host && !slot.stack.empty() &&
            slot.stack.front().get() == &routine) {
            Stop(RoutineHandle(i, slot.generation));
            return;
        }
    }
}

void RoutineScheduler::StopAll(Component& host) {
    State& s = S();
    // The count lets a host without routines skip the scan over all slots.
    if (HostRoutineCount(host) <= 0) return;
    for (uint32_t i = 0; i < s.slots.size(); ++i) {
        Slot& slot = s.slots[i];
        if (slot.alive && slot.host == &host) {
            if (slot.running)
                slot.stopRequested = true;
            else
                Kill(i);
        }
    }
    Sweep();
}

void RoutineScheduler::Run(Pass pass) {
    State& s = S();
    if (s.order.empty()) return;
    if (pass == Pass::Main) ++s.mainPhase;
    ++s.passDepth;
    // Routines started during the pass were stepped by StartCoroutine; they join the next pass.
    size_t n = s.order.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t idx = s.order[i];
        Slot& slot = s.slots[idx];
        // Dead entries remain in `order` until the sweep. A slot already being stepped further up
        // the call stack is skipped, because a coroutine cannot be resumed while it runs.
        if (!slot.alive || slot.running) continue;
        bool threw = false;
        if (Due(slot, pass, threw)) {
            StepSlot(idx);
        } else if (threw) {
            Kill(idx);
        }
    }
    --s.passDepth;
    Sweep();
}

// The counter lives in the component; Start raises it and Kill lowers it.
int& RoutineScheduler::HostRoutineCount(Component& host) {
    return host.m_RoutineCount;
}

int RoutineScheduler::RunningCount() {
    return S().running;
}

void RoutineScheduler::Reset() {
    State& s = S();
    // Hosts may already be gone: drop the frames without touching them.
    std::deque<Slot> slots = std::move(s.slots);
    // The fresh state is in place before the old frames are destroyed, so destructors that start
    // or stop routines act on the new state and not on the slots being torn down.
    s = State{};
    for (auto& slot : slots) slot.host = nullptr;
    slots.clear();
}

}  // namespace engine

// The tween engine's records and the operations its files share. Not for
// use outside tween/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/tween/tween.h"

namespace engine::tween::internal {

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

// The fields a tween's own walk reads come first (loop ends, completions and
// tweens that cannot be armed), in the first two cache lines of its record.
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
    bool armed = false;    // its run entry steps it, and holds its pos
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
    uint32_t lane = kNone;  // its entry in the run list of its update kind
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

// The top-level tweens of one update kind in run order, with the per-frame
// fields of each in parallel arrays. An entry is armed while its tween runs
// inside a loop with nothing due but moving on: a pass then steps it from the
// arrays alone, and the record is reached again (disarmed, its pos written
// back) at a loop end, a completion, or when anything else touches it.
struct RunList {
    enum Flag : uint16_t {
        kUnscaled = 1,
        kBackward = 2,  // a yoyo's back pass
        kIncremental = 4,
        kYoyo = 8,
        kUsesEase = 16,
        kSnapping = 32,
        kOnUpdate = 64,
        kTarget = 128,
        kCustomEase = 256,
        kPlugin = 512,
    };
    std::vector<uint32_t> slot;  // kNone once the tween moved to another list or into a sequence
    std::vector<uint8_t> armed;
    std::vector<uint16_t> flags;
    std::vector<uint8_t> ease;  // an Ease
    std::vector<double> pos;
    std::vector<double> duration;
    std::vector<float> timeScale;
    std::vector<int> loop;
    std::vector<uint32_t> epoch;
    std::vector<EaseFunction> customEase;
    std::vector<detail::Plugin*> plugin;
    std::vector<Action<>> onUpdate;  // the record's, shared while armed

    uint32_t size() const { return static_cast<uint32_t>(slot.size()); }
    uint32_t Push(uint32_t s);
    // Keeps the entries `keep` accepts, in order, and tells each record its new place.
    template <class Keep>
    void Compact(Keep&& keep);
    void Clear();
};

// Every tween record, the free slots and the per-update-kind run lists.
struct RecordTable {
    Slots slots;
    std::vector<uint32_t> freeSlots;
    RunList lists[3];
    std::vector<uint32_t> dead;
    // Where a pass's first sweep leaves each armed entry: its next pos, and u
    // and the eased u (u < 0: a loop end is due).
    std::vector<double> nextPos;
    std::vector<float> nextU, nextEased;
    bool dirty[3] = {};
    uint32_t nextGen = 0;
    bool inPass = false;
};

inline RecordTable& Table() {
    static RecordTable table;
    return table;
}

inline Record& At(uint32_t slot) {
    return Table().slots[slot];
}

template <class Keep>
void RunList::Compact(Keep&& keep) {
    uint32_t kept = 0;
    const uint32_t n = size();
    for (uint32_t i = 0; i < n; ++i) {
        if (slot[i] == kNone || !keep(slot[i])) continue;
        if (kept != i) {
            slot[kept] = slot[i];
            armed[kept] = armed[i];
            flags[kept] = flags[i];
            ease[kept] = ease[i];
            pos[kept] = pos[i];
            duration[kept] = duration[i];
            timeScale[kept] = timeScale[i];
            loop[kept] = loop[i];
            epoch[kept] = epoch[i];
            customEase[kept] = customEase[i];
            plugin[kept] = plugin[i];
            onUpdate[kept] = std::move(onUpdate[i]);
        }
        At(slot[kept]).lane = kept;
        ++kept;
    }
    for (auto* v : {&slot, &epoch}) v->resize(kept);
    armed.resize(kept);
    flags.resize(kept);
    ease.resize(kept);
    pos.resize(kept);
    duration.resize(kept);
    timeScale.resize(kept);
    loop.resize(kept);
    customEase.resize(kept);
    plugin.resize(kept);
    onUpdate.resize(kept);
}

inline double FullDuration(const Record& r) {
    return r.loops < 0 ? std::numeric_limits<double>::infinity() : r.duration * r.loops;
}
inline double Span(const Record& r) {
    return r.delay + r.duration * std::max(1, r.loops);
}

inline bool IsPlayingRecord(const Record& r) {
    return !r.paused && !r.complete;
}

void Err(const std::string& message);
Record* Find(const Tween& t);
// A live record read as it stands: fine for every field but pos, which an armed entry holds.
const Record* Peek(const Tween& t);
// A top-level tween, for controls; nested ones belong to their sequence.
Record* Top(const Tween& t, const char* op);
Tween HandleOf(const Record& r);
Record& Create(Kind kind);
void FreeRecord(uint32_t slot);
void Bump(Record& r);
void MarkKilled(Record& r);
void Fire(const Action<>& a);
// Callbacks run outside an update (OnKill, OnPause, OnPlay): a failure is logged, nothing else.
void FireLoose(const Action<>& a);
void KillRecord(Record& r, bool withOnKill);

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

// Safe mode: a destroyed target (or the destroyed object of a component target) ends the tween.
bool TargetGone(const Record& r);
void UpdateTop(Record& r, double dt);
// Returns true when the tween was completed by this call.
bool CompleteRecord(Record& r, bool cb);
void KillTop(Record& r, bool complete);
bool PauseRecord(Record& r);
bool PlayRecord(Record& r);
void RestartRecord(Record& r);
void GotoRecord(Record& r, double t, bool andPlay);
void MoveToList(Record& r, UpdateType type);
// Takes a top-level tween out of its run list (into a sequence).
void Unlist(Record& r);
// Hands the record its own fields again (pos) and stops the fast stepping.
inline void Disarm(Record& r) {
    if (!r.armed) return;
    RunList& list = Table().lists[static_cast<int>(r.update)];
    r.pos = list.pos[r.lane];
    list.armed[r.lane] = 0;
    list.onUpdate[r.lane] = nullptr;
    r.armed = false;
}
inline double PosOf(const Record& r) {
    return r.armed ? Table().lists[static_cast<int>(r.update)].pos[r.lane] : r.pos;
}
// Arms entry `i` of `list` when its tween runs steadily inside a loop.
void ArmIfSteady(Record& r, RunList& list, uint32_t i, int index);

}  // namespace engine::tween::internal

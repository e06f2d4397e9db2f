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

// Every tween record, the free slots and the per-update-kind run lists.
struct RecordTable {
    Slots slots;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> lists[3];
    std::vector<uint32_t> scratch;
    std::vector<uint32_t> dead;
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

void UpdateTop(Record& r, double dt);
// Returns true when the tween was completed by this call.
bool CompleteRecord(Record& r, bool cb);
void KillTop(Record& r, bool complete);
bool PauseRecord(Record& r);
bool PlayRecord(Record& r);
void RestartRecord(Record& r);
void GotoRecord(Record& r, double t, bool andPlay);
void MoveToList(Record& r, UpdateType type);

}  // namespace engine::tween::internal

// Tween records in slots that are reused, and the storage of their plugins.
#include <algorithm>

#include "engine/base/log.h"
#include "engine/tween/tween_records.h"

namespace engine::tween {
namespace internal {

void Err(const std::string& message) {
    if (Settings::logLevel >= LogLevel::Errors) Log::Error(message);
}

// A handle matches while its slot is live, not killed and of the same gen. If a slot was reused,
// an old handle with gen 5 fails against the record's gen 9.
const Record* Peek(const Tween& t) {
    uint32_t slot = Control::Slot(t);
    auto& w = Table();
    if (slot >= w.slots.size()) return nullptr;
    const Record* r = &w.slots[slot];
    if (!r->live || r->killed || r->gen != Control::Gen(t)) return nullptr;
    return r;
}

// Disarming first makes the record's own pos current and lets callers change fields without the
// run list stepping on from its arrays.
Record* Find(const Tween& t) {
    Record* r = const_cast<Record*>(Peek(t));
    if (r) Disarm(*r);
    return r;
}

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
    auto& w = Table();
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
    // The counter is shared by the whole table, so a reused slot gets a gen different from its
    // last one.
    r.gen = ++w.nextGen;
    r.slot = slot;
    r.live = true;
    r.kind = kind;
    // A sequence's timeline is placed in seconds; easing it by default would move every inserted time.
    r.ease = kind == Kind::Sequence ? Ease::Linear : Settings::defaultEase;
    r.loopType = Settings::defaultLoopType;
    r.autoKill = Settings::defaultAutoKill;
    // The entry goes in list 0 while r.update keeps its default, Normal; the two must agree, since
    // Disarm looks up the lane through update.
    r.lane = w.lists[0].Push(slot);
    return r;
}

void FreeRecord(uint32_t slot) {
    Record& r = At(slot);
    // Children go first, because resetting the record below empties items and their slots could no
    // longer be found.
    for (auto& it : r.items)
        if (it.child != kNone) FreeRecord(it.child);
    r = Record{};
    Table().freeSlots.push_back(slot);
}

void Bump(Record& r) {
    ++r.epoch;
    for (auto& it : r.items)
        if (it.child != kNone) Bump(At(it.child));
}

// Makes handles to the tween and its nested tweens stale at once. The slots stay taken until
// FreeRecord.
void MarkKilled(Record& r) {
    Disarm(r);
    r.killed = true;
    ++r.epoch;
    for (auto& it : r.items)
        if (it.child != kNone) MarkKilled(At(it.child));
}

// Each array must grow here by one, as a lane indexes them all. The entry starts unarmed, and its
// index is returned as the lane.
uint32_t RunList::Push(uint32_t s) {
    slot.push_back(s);
    armed.push_back(0);
    flags.push_back(0);
    ease.push_back(0);
    pos.push_back(0);
    duration.push_back(0);
    timeScale.push_back(1);
    loop.push_back(0);
    epoch.push_back(0);
    customEase.push_back(nullptr);
    plugin.push_back(nullptr);
    onUpdate.emplace_back();
    return size() - 1;
}

void RunList::Clear() {
    Compact([](uint32_t) { return false; });
}

// The entry is blanked, not erased, so other records' lanes stay valid until Compact drops it.
// Disarm must run while lane still points at the entry.
void Unlist(Record& r) {
    if (r.lane == kNone) return;
    Disarm(r);
    auto& w = Table();
    const int kind = static_cast<int>(r.update);
    w.lists[kind].slot[r.lane] = kNone;
    w.dirty[kind] = true;
    r.lane = kNone;
}

void Fire(const Action<>& a) {
    if (a) a();
}

// A null reference is swallowed without a log line; other exceptions are logged and go no further.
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
    // Marked before onKill runs, so a callback that kills the same tween again finds it gone and
    // onKill fires once. Nested tweens are marked too, without their onKill.
    MarkKilled(r);
    Table().dirty[static_cast<int>(r.update)] = true;
    if (withOnKill) FireLoose(r.onKill);
}

}  // namespace internal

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
    // The size must equal the one passed to Take, since it picks the free list or the heap.
    void Give(void* p, std::size_t size) {
        if (!p) return;
        if (size > kLargest) return ::operator delete(p);
        auto* b = static_cast<Block*>(p);
        auto& head = m_Free[ClassOf(size)];
        b->next = head;
        head = b;
    }

private:
    // The link lies in the free block's own first bytes, so the lists need no extra storage.
    struct Block {
        Block* next;
    };
    // Sizes 1 to 16 give class 0, 17 to 32 class 1, and 512 gives 31, the last list. Size 0 counts
    // as 1.
    static std::size_t ClassOf(std::size_t size) { return (std::max<std::size_t>(size, 1) - 1) / kGrain; }
    // Past one cache line, whole lines: a plugin then starts on a line of its own.
    static std::size_t BlockSize(std::size_t size) {
        // Size 70 is class 4, so 80 bytes, rounded up to 128. Working from the class gives all
        // sizes sharing a list the same block size.
        const std::size_t grained = (ClassOf(size) + 1) * kGrain;
        return grained <= 64 ? grained : (grained + 63) / 64 * 64;
    }
    static void Refill(Block*& head, std::size_t blockSize) {
        const std::size_t bytes = blockSize * kChunk;
        auto* chunk = static_cast<unsigned char*>(::operator new (bytes, std::align_val_t{64}));
        // Linking from the back leaves the lowest address at the head, so a fresh chunk is handed
        // out in memory order.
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
// The virtual destructor makes size that of the derived plugin, even when deleted through a Plugin
// pointer.
void Plugin::operator delete(void* p, std::size_t size) noexcept {
    Pool().Give(p, size);
}
}  // namespace detail

}  // namespace engine::tween

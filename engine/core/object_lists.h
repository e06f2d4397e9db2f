#pragma once
// Engine-internal state of the object model: per-hook lists, pending
// starts, the destroy queue and the graveyard that keeps destroyed memory
// alive until no walk holds raw pointers any more.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Component;
class Object;
}  // namespace engine

namespace engine::detail {

enum HookListId {
    kListFixed,
    kListUpdate,
    kListLate,
    kListOverlay,
    kListPause,
    kListFocus,
    kListQuit,
    kListCount
};

// One component of a hook list. `ready` caches "enabled, started, not
// destroyed", so a walk reads the list alone until it makes the call.
struct HookEntry {
    Component* component;
    uint64_t seq;
    int order;
    bool ready;
};

// Components sorted by (execution order, creation index), walked in place:
// while a walk runs, a removal leaves a hole (component null) and an
// insertion waits in `added`; both settle when the outermost walk ends.
struct HookList {
    std::vector<HookEntry> items;
    std::vector<HookEntry> added;
    int walking = 0;
    std::size_t holes = 0;
    void Insert(Component* c);
    void Remove(Component* c);
    void SetReady(const Component* c, bool ready);
    void BeginWalk() { ++walking; }
    void EndWalk();
    void Clear();
};

struct ObjectLists {
    HookList lists[kListCount];
    std::vector<Component*> pendingStarts;
    std::vector<Component*> startSnapshot;
    std::vector<std::shared_ptr<Object>> destroyQueue;
    struct Delayed {
        std::shared_ptr<Object> object;
        double at = 0;
    };
    std::vector<Delayed> delayed;
    std::vector<std::shared_ptr<Object>> graveyard;
    int walkDepth = 0;
    int deferral = 0;
    uint64_t nextSeq = 1;
};

ObjectLists& GetObjectLists();
void ResetObjectLists();
// Releases the graveyard when no walk is running.
void CollectGarbage();

// Marks a walk over raw pointers; destroyed memory stays until the outermost one ends.
struct WalkScope {
    WalkScope() { ++GetObjectLists().walkDepth; }
    ~WalkScope() {
        if (--GetObjectLists().walkDepth == 0) CollectGarbage();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

// Drops a component that is freed without having been destroyed from every list.
void ForgetComponent(Component* c);

// Hook passes of the frame loop.
void RunPendingStarts();
void RunHookList(HookListId list);
void RunAppEvent(HookListId list, bool value);
void ProcessDestroyQueue();
void ProcessDelayedDestroys(double frameElapsed);

}  // namespace engine::detail

/*
 * Runs the life of components and objects, from attaching to final release. Attach fills in a
 * component's private fields and files it in sorted lists for its per-frame and application hooks;
 * activation runs Awake and OnEnable and queues it for RunPendingStarts, which makes it ready for
 * RunHookList. Destroy marks and queues, and ProcessDestroyQueue later runs OnDisable and
 * OnDestroy and detaches. The dead wait in a graveyard that CollectGarbage empties only when no
 * walk is under way, so raw pointers held by a pass stay good. The shared state is one
 * ObjectLists.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>

#include "engine/base/exceptions.h"
#include "engine/base/main_thread.h"
#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/core/object_lists.h"
#include "engine/data/field_ops.h"
#include "engine/routine/scheduler.h"
#include "engine/scene/scene_store.h"

namespace engine {
namespace detail {
namespace {

// Lower execution order first, so -50 runs before 0; equal orders go by creation index. As
// attached components get distinct indexes, the unstable std::sort still gives one fixed order.
bool Before(const Component* a, const Component* b) {
    if (a->ExecutionOrder() != b->ExecutionOrder()) return a->ExecutionOrder() < b->ExecutionOrder();
    return a->CreationIndex() < b->CreationIndex();
}

// Turns true at process exit, just before the lists go. ForgetComponent checks it, because
// component destructors can still run after that.
bool g_ListsGone = false;

ObjectLists& TheObjectLists() {
    static ObjectLists lists;
    // Destroyed before the lists: components freed during process exit leave it alone.
    static struct Guard {
        ~Guard() { g_ListsGone = true; }
    } guard;
    return lists;
}

}  // namespace

ObjectLists& GetObjectLists() {
    return TheObjectLists();
}

// nextSeq is left alone, so creation indexes go on rising after a reset.
void ResetObjectLists() {
    ObjectLists& w = TheObjectLists();
    for (auto& l : w.lists) l.Clear();
    w.pendingStarts.clear();
    w.startSnapshot.clear();
    w.destroyQueue.clear();
    w.delayed.clear();
    w.graveyard.clear();
    w.walkDepth = 0;
    w.deferral = 0;
}

void CollectGarbage() {
    ObjectLists& w = TheObjectLists();
    if (w.walkDepth != 0 || w.graveyard.empty()) return;
    // Releasing may run destructors that destroy more; take the list first.
    std::vector<std::shared_ptr<Object>> dead;
    dead.swap(w.graveyard);
    dead.clear();
    // dead is empty by now but keeps its capacity, so handing it back saves a new allocation. If
    // destructors have added entries, those stay for the next call.
    if (w.graveyard.empty()) w.graveyard.swap(dead);
}

namespace {

bool EntryBefore(const HookEntry& a, const HookEntry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
}

// The entry starts as not ready, so a newly listed component gets no per-frame call until SetReady
// is told otherwise.
HookEntry KeyOf(const Component* c) {
    return {const_cast<Component*>(c), c->CreationIndex(), c->ExecutionOrder(), false};
}

// The entry of `c` in a sorted vector of entries, or null.
HookEntry* FindEntry(std::vector<HookEntry>& entries, const Component* c) {
    // The binary search goes by order and creation index, so neither may change while a component
    // is listed. An entry blanked by Remove keeps its key, which leaves the vector sorted, but it
    // no longer matches any component.
    auto it = std::lower_bound(entries.begin(), entries.end(), KeyOf(c), EntryBefore);
    return it != entries.end() && it->component == c ? &*it : nullptr;
}

void InsertSorted(std::vector<HookEntry>& entries, const HookEntry& e) {
    entries.insert(std::upper_bound(entries.begin(), entries.end(), e, EntryBefore), e);
}

}  // namespace

void HookList::Insert(Component* c) {
    // During a walk new entries go to the side list, so items neither shifts nor reallocates under
    // the loop. A component added by a hook is therefore first called in a later pass.
    InsertSorted(walking > 0 ? added : items, KeyOf(c));
}

void HookList::Remove(Component* c) {
    if (HookEntry* e = FindEntry(items, c)) {
        // Erasing during a walk would shift the rest down: with index 2 removed while the loop
        // stands at 2, the old entry 3 moves to 2 and the loop goes on at 3, skipping it. The slot
        // is blanked instead and swept up by EndWalk.
        if (walking > 0) {
            e->component = nullptr;
            e->ready = false;
            ++holes;
        } else {
            items.erase(items.begin() + (e - items.data()));
        }
    } else if (HookEntry* a = FindEntry(added, c)) {
        // The side list is not being looped over, so erasing from it is fine even during a walk.
        added.erase(added.begin() + (a - added.data()));
    }
}

void HookList::SetReady(const Component* c, bool ready) {
    if (HookEntry* e = FindEntry(items, c))
        e->ready = ready;
    else if (HookEntry* a = FindEntry(added, c))
        a->ready = ready;
}

void HookList::EndWalk() {
    // Walks of one list can nest; only the outermost end sweeps holes and merges additions, since
    // an outer loop still relies on its index.
    if (--walking > 0) return;
    if (holes > 0) {
        std::erase_if(items, [](const HookEntry& e) { return e.component == nullptr; });
        holes = 0;
    }
    if (!added.empty()) {
        for (const HookEntry& e : added) InsertSorted(items, e);
        added.clear();
    }
}

void HookList::Clear() {
    items.clear();
    added.clear();
    walking = 0;
    holes = 0;
}

void RequireMainThread(const char* call) {
    if (!MainThread::IsCurrent())
        throw InvalidOperationException(std::string(call) + " can only be called from the main thread");
}

}  // namespace detail

using detail::GetObjectLists;
using detail::WalkScope;

namespace {

// Only hooks that are broadcast have a list. Awake, OnEnable, Start, OnDisable and OnDestroy are
// called directly on a component after a test of its mask.
constexpr std::pair<uint32_t, detail::HookListId> kListBits[] = {
    {kHookFixedUpdate, detail::kListFixed}, {kHookUpdate, detail::kListUpdate},
    {kHookLateUpdate, detail::kListLate},   {kHookOverlayGUI, detail::kListOverlay},
    {kHookAppPause, detail::kListPause},    {kHookAppFocus, detail::kListFocus},
    {kHookAppQuit, detail::kListQuit},
};

void ForEachList(uint32_t mask, void (*fn)(detail::HookList&, Component*), Component* c) {
    for (auto [bit, id] : kListBits)
        if (mask & bit) fn(GetObjectLists().lists[id], c);
}

}  // namespace

// Engine-internal access to the component's private state.
struct LifecycleAccess {
    // Keeps the ready flag of the walked lists in step with the component.
    static void SetReady(const Component& c, bool ready) {
        // The pause, focus and quit lists are left out because RunAppEvent tests the component's
        // own flags and never reads ready.
        constexpr std::pair<uint32_t, detail::HookListId> kWalked[] = {
            {kHookFixedUpdate, detail::kListFixed},
            {kHookUpdate, detail::kListUpdate},
            {kHookLateUpdate, detail::kListLate},
            {kHookOverlayGUI, detail::kListOverlay},
        };
        for (auto [bit, id] : kWalked)
            if (c.m_Hooks & bit) GetObjectLists().lists[id].SetReady(&c, ready);
    }
    static void Enable(Component& c) {
        // Raised before OnEnable runs, so a hook that enables the component or activates its
        // object again finds it enabled and does not run OnEnable twice.
        c.m_HookEnabled = true;
        // A component that has had its Start is ready again at once; a first-time one waits for
        // RunStartIfDue.
        if (c.m_StartState == Component::StartState::Done && !c.IsDestroyed()) SetReady(c, true);
        // The per-frame hooks are included because RunStartIfDue is what first makes a component
        // ready: one that overrides only Update must pass through the queue too.
        constexpr uint32_t kNeedsStart =
            kHookStart | kHookFixedUpdate | kHookUpdate | kHookLateUpdate | kHookOverlayGUI;
        if (c.m_StartState == Component::StartState::NotQueued && (c.m_Hooks & kNeedsStart)) {
            c.m_StartState = Component::StartState::Queued;
            GetObjectLists().pendingStarts.push_back(&c);
        }
        if (c.m_Hooks & kHookOnEnable) Guarded([&] { c.OnEnable(); });
    }
    static void Disable(Component& c) {
        c.m_HookEnabled = false;
        // A queued Start is left in the queue. RunStartIfDue drops it if the component is still
        // disabled by then; if it is enabled again earlier, the Queued state keeps it from being
        // queued twice.
        SetReady(c, false);
        if (c.m_Hooks & kHookOnDisable) Guarded([&] { c.OnDisable(); });
        if (c.m_RoutineCount > 0) RoutineScheduler::StopAll(c);
    }
    static void Activate(SceneObject& o, Component& c) {
        // Awake runs once per component, even when the component itself is disabled. The flag is
        // set before the call so that a nested activation cannot repeat it.
        if (!c.m_Awoken) {
            c.m_Awoken = true;
            if (c.m_Hooks & kHookAwake) Guarded([&] { c.Awake(); });
        }
        // Awake may have destroyed the component, deactivated the object or cut the tie between
        // them, so all three are tested again before OnEnable.
        if (c.IsDestroyed() || !o.ActiveInHierarchy() || c.m_Object != &o) return;
        if (c.m_Enabled && !c.m_HookEnabled) Enable(c);
    }
    // Stops per-frame calls and routines at once but leaves m_HookEnabled as it is, so the later
    // destroy step still knows that an OnDisable is owed.
    static void MarkPending(Component& c) {
        if (c.IsDestroyed()) return;
        c.MarkPendingDestroy();
        SetReady(c, false);
        if (c.m_RoutineCount > 0) RoutineScheduler::StopAll(c);
    }
    // Final cleanup of a component whose hooks have run.
    static void Retire(Component& c) {
        if (c.m_RoutineCount > 0) RoutineScheduler::StopAll(c);
        ForEachList(
            c.m_Hooks, [](detail::HookList& l, Component* x) { l.Remove(x); }, &c);
        // Leaves no pointer to the component in the start queue once it has lost its object.
        if (c.m_StartState == Component::StartState::Queued) {
            auto& p = GetObjectLists().pendingStarts;
            p.erase(std::remove(p.begin(), p.end(), &c), p.end());
            c.m_StartState = Component::StartState::NotQueued;
        }
        Guarded([&] { data::ClearReferenceFields(c); });
        c.MarkDestroyed();
        c.m_HookEnabled = false;
        // From here GetSceneObject throws and SceneObjectOrNull gives null. The memory lives on
        // through the caller's shared pointer and then the graveyard.
        c.m_Object = nullptr;
    }
    static bool HookEnabled(const Component& c) { return c.m_HookEnabled; }
    static bool Awoken(const Component& c) { return c.m_Awoken; }
    static uint32_t Hooks(const Component& c) { return c.m_Hooks; }
    static void SetHooks(Component& c, SceneObject& o, uint32_t mask) {
        c.m_Object = &o;
        c.SetName(o.Name());
        c.m_Seq = GetObjectLists().nextSeq++;
        c.m_Hooks = mask;
        // typeid of the reference gives the most derived class, so an order set for a base class
        // does not carry over to classes derived from it.
        c.m_Order = ComponentRegistry::ExecutionOrderOf(typeid(c));
    }
    static bool RunStartIfDue(Component& c) {
        if (c.IsDestroyed()) return false;
        if (c.m_StartState != Component::StartState::Queued) return false;
        // Back to NotQueued, so that the next Enable queues the component again and its Start is
        // postponed rather than lost.
        if (!c.m_HookEnabled) {
            c.m_StartState = Component::StartState::NotQueued;
            return false;
        }
        // State and ready flag are set before Start is called. If Start disables or destroys its
        // own component, the ready flag cleared on that path then stands; setting it afterwards
        // would bring the per-frame calls back.
        c.m_StartState = Component::StartState::Done;
        SetReady(c, true);
        if (c.m_Hooks & kHookStart) Guarded([&] { c.Start(); });
        return true;
    }
};

// ---- deferral ----

HookDeferral::HookDeferral() {
    // A count rather than a flag, so scopes can nest. While it is above zero, attaching or
    // enabling a component runs no hooks; Awaken can run them later.
    ++GetObjectLists().deferral;
}
HookDeferral::~HookDeferral() {
    --GetObjectLists().deferral;
}
bool HookDeferral::Active() {
    return GetObjectLists().deferral > 0;
}

// ---- activation ----

void Lifecycle::Attach(SceneObject& object, Component& component, uint32_t hookMask) {
    // Comes before the list insertion, because the lists sort by the order and index set here.
    LifecycleAccess::SetHooks(component, object, hookMask);
    ForEachList(
        hookMask, [](detail::HookList& l, Component* x) { l.Insert(x); }, &component);
    // A component added to an object already marked for destruction is marked as well and does not
    // wake here.
    if (object.IsDestroyed()) {
        LifecycleAccess::MarkPending(component);
        return;
    }
    if (!object.ActiveInHierarchy() || HookDeferral::Active()) return;
    WalkScope walk;
    LifecycleAccess::Activate(object, component);
}

// Updates flags only; SyncActivate or SyncDeactivate must follow to run the hooks. Each object is
// settled before its children, which read its flag: a child with its own flag on under an inactive
// parent comes out inactive.
void Lifecycle::RefreshActiveInHierarchy(SceneObject& object) {
    bool parentActive = !object.m_Parent || object.m_Parent->m_ActiveInHierarchy;
    object.m_ActiveInHierarchy = object.m_ActiveSelf && parentActive;
    for (auto& child : object.m_Children) RefreshActiveInHierarchy(*child);
}

namespace {

// A copy of an object's pointer list that hooks may change meanwhile; short
// lists (nearly all) stay on the stack, so waking a scene allocates nothing per object.
template <class T>
class PointerCopy {
public:
    template <class List>
    explicit PointerCopy(const List& list) : m_Size(list.size()) {
        if (m_Size > kInline) {
            m_Heap.reserve(m_Size);
            for (auto& p : list) m_Heap.push_back(p.get());
            m_Data = m_Heap.data();
        } else {
            for (size_t i = 0; i < m_Size; ++i) m_Inline[i] = list[i].get();
            m_Data = m_Inline;
        }
    }
    T* const* begin() const { return m_Data; }
    T* const* end() const { return m_Data + m_Size; }

private:
    // A list of 8 is copied into m_Inline; one of 9 goes to m_Heap entirely.
    static constexpr size_t kInline = 8;
    T* m_Inline[kInline];
    std::vector<T*> m_Heap;
    // Can point into m_Inline of this very object, so an instance must stay where it was built and
    // not be copied or moved.
    T** m_Data;
    size_t m_Size;
};

}  // namespace

void Lifecycle::SyncActivate(SceneObject& object) {
    if (!object.m_ActiveInHierarchy || object.IsDestroyed()) return;
    // The copies below hold raw pointers; the open walk keeps components and children that a hook
    // destroys in the graveyard until this is over.
    WalkScope walk;
    const PointerCopy<Component> components(object.m_Components);
    for (Component* c : components) {
        // A hook of an earlier component may have deactivated the object; the remaining ones then
        // stay asleep until it is activated again.
        if (!object.m_ActiveInHierarchy) return;
        if (c->IsDestroyed() || c->SceneObjectOrNull() != &object) continue;
        LifecycleAccess::Activate(object, *c);
    }
    // Copied only after the component hooks have run, so children added by an Awake are woken too.
    const PointerCopy<SceneObject> children(object.m_Children);
    for (SceneObject* ch : children) {
        if (!object.m_ActiveInHierarchy) return;
        // A child that a hook moved to another parent is no longer part of this walk.
        if (ch->m_Parent == &object) SyncActivate(*ch);
    }
}

void Lifecycle::SyncDeactivate(SceneObject& object) {
    if (object.m_ActiveInHierarchy) return;
    WalkScope walk;
    std::vector<Component*> components;
    components.reserve(object.m_Components.size());
    for (auto& c : object.m_Components) components.push_back(c.get());
    // Components keep their own enabled flag, so SyncActivate can enable them again later. If an
    // OnDisable reactivates the object, the rest are left enabled.
    for (Component* c : components)
        if (LifecycleAccess::HookEnabled(*c) && !object.m_ActiveInHierarchy) LifecycleAccess::Disable(*c);
    std::vector<SceneObject*> children;
    for (auto& ch : object.m_Children) children.push_back(ch.get());
    for (SceneObject* ch : children)
        if (ch->m_Parent == &object) SyncDeactivate(*ch);
}

void Lifecycle::Awaken(const std::vector<SceneObject*>& roots) {
    WalkScope walk;
    for (SceneObject* r : roots)
        if (r) SyncActivate(*r);
}

void Lifecycle::Awaken(SceneObject& root) {
    Awaken(std::vector<SceneObject*>{&root});
}

void Lifecycle::ComponentEnabledChanged(Component& c, bool enabled) {
    SceneObject* o = c.SceneObjectOrNull();
    if (!o || c.IsDestructed()) return;
    if (enabled) {
        if (c.IsDestroyed() || HookDeferral::Active()) return;
        // A component that has not awoken just keeps the new flag; Activate reads it right after
        // Awake.
        if (o->ActiveInHierarchy() && LifecycleAccess::Awoken(c) && !LifecycleAccess::HookEnabled(c)) {
            WalkScope walk;
            LifecycleAccess::Enable(c);
        }
    } else if (LifecycleAccess::HookEnabled(c)) {
        WalkScope walk;
        LifecycleAccess::Disable(c);
    }
}

// ---- destruction ----

void Lifecycle::MarkSubtreePendingDestroy(SceneObject& object) {
    // Marks the whole subtree at once, so children and components count as destroyed immediately,
    // while their hooks and release come later.
    object.MarkPendingDestroy();
    for (auto& c : object.m_Components) LifecycleAccess::MarkPending(*c);
    for (auto& ch : object.m_Children) MarkSubtreePendingDestroy(*ch);
}

namespace {

void CollectPreOrder(SceneObject& o, std::vector<std::shared_ptr<SceneObject>>& out) {
    // The shared pointers keep each object alive while hooks rearrange or destroy parts of the
    // tree.
    out.push_back(std::static_pointer_cast<SceneObject>(o.shared_from_this()));
    for (auto& ch : o.Children()) CollectPreOrder(*ch, out);
}

// Detaches the object from its parent or scene; returns the owning pointer.
std::shared_ptr<SceneObject> Detach(SceneObject& o);

}  // namespace

struct SceneObjectAccess {
    static std::shared_ptr<SceneObject> Detach(SceneObject& o) {
        std::shared_ptr<SceneObject> self;
        if (o.m_Parent) {
            auto& siblings = o.m_Parent->m_Children;
            for (auto it = siblings.begin(); it != siblings.end(); ++it) {
                if (it->get() == &o) {
                    // Ownership is taken out before the erase, which could otherwise drop the last
                    // owner and free the object while it is still in use.
                    self = std::move(*it);
                    siblings.erase(it);
                    break;
                }
            }
            o.m_Parent = nullptr;
        } else {
            self = SceneStore::RemoveRoot(o.m_Scene, &o);
        }
        return self;
    }
    // Runs no OnDisable or OnDestroy itself; the caller does that first. Owning pointers move to
    // the graveyard instead of being dropped, so loops further up the stack can still touch these
    // objects.
    static void Release(SceneObject& o) {
        auto& w = GetObjectLists();
        for (auto& c : o.m_Components) {
            if (!c->IsDestructed()) LifecycleAccess::Retire(*c);
            w.graveyard.push_back(std::move(c));
        }
        o.m_Components.clear();
        o.m_Transform = nullptr;
        for (auto& ch : o.m_Children) {
            ch->m_Parent = nullptr;
            Release(*ch);
            w.graveyard.push_back(std::move(ch));
        }
        o.m_Children.clear();
        o.MarkDestroyed();
        o.m_ActiveInHierarchy = false;
    }
    static std::vector<std::shared_ptr<Component>>& Components(SceneObject& o) { return o.m_Components; }
};

namespace {
std::shared_ptr<SceneObject> Detach(SceneObject& o) {
    return SceneObjectAccess::Detach(o);
}
}  // namespace

void Lifecycle::DestroyRootsNow(const std::vector<SceneObject*>& roots) {
    WalkScope walk;
    std::vector<std::shared_ptr<SceneObject>> objects;
    for (SceneObject* r : roots) {
        if (!r || r->IsDestructed()) continue;
        MarkSubtreePendingDestroy(*r);
        CollectPreOrder(*r, objects);
    }
    // Collected over all roots before any hook runs. With component A on a parent and B on its
    // child, the calls are A.OnDisable, B.OnDisable, A.OnDestroy, B.OnDestroy.
    std::vector<std::shared_ptr<Component>> components;
    for (auto& o : objects)
        for (auto& c : o->Components()) components.push_back(c);
    // OnDisable pass, then OnDestroy pass, each in pre-order.
    for (auto& c : components)
        if (!c->IsDestructed() && LifecycleAccess::HookEnabled(*c)) LifecycleAccess::Disable(*c);
    for (auto& c : components) {
        // A component that never awoke gets no OnDestroy. One that a hook has already destroyed
        // outright is passed over.
        if (c->IsDestructed() || !LifecycleAccess::Awoken(*c)) continue;
        if (LifecycleAccess::Hooks(*c) & kHookOnDestroy) Guarded([&] { c->OnDestroy(); });
    }
    for (SceneObject* r : roots) {
        // Tested again because a hook, or the release of an earlier root that contains this one,
        // may have finished it off.
        if (!r || r->IsDestructed()) continue;
        auto self = Detach(*r);
        SceneObjectAccess::Release(*r);
        if (self) GetObjectLists().graveyard.push_back(std::move(self));
    }
    // Anything left over (objects moved out of the subtree by a hook) still dies.
    for (auto& o : objects)
        if (!o->IsDestructed() && o->IsDestroyed()) {
            auto self = Detach(*o);
            SceneObjectAccess::Release(*o);
            if (self) GetObjectLists().graveyard.push_back(std::move(self));
        }
    // The local references go to the graveyard too, so leaving this function frees nothing during
    // a walk. An object may appear there several times; each entry is just one more reference.
    for (auto& o : objects) GetObjectLists().graveyard.push_back(std::move(o));
    for (auto& c : components) GetObjectLists().graveyard.push_back(std::move(c));
}

void Lifecycle::DestroyObjectNow(SceneObject& object) {
    DestroyRootsNow({&object});
}

void Lifecycle::DestroyComponentNow(Component& c) {
    if (c.IsDestructed()) return;
    WalkScope walk;
    // Holds the component through its own hooks and past its removal from the object's list, where
    // it also serves as the value to search for.
    auto keep = std::static_pointer_cast<Component>(c.shared_from_this());
    LifecycleAccess::MarkPending(c);
    if (LifecycleAccess::HookEnabled(c)) LifecycleAccess::Disable(c);
    if (LifecycleAccess::Awoken(c) && (LifecycleAccess::Hooks(c) & kHookOnDestroy))
        Guarded([&] { c.OnDestroy(); });
    // OnDestroy may itself have destroyed the component or its object, in which case the cleanup
    // is already done.
    if (c.IsDestructed()) return;
    SceneObject* o = c.SceneObjectOrNull();
    LifecycleAccess::Retire(c);
    if (o) {
        auto& list = SceneObjectAccess::Components(*o);
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    }
    GetObjectLists().graveyard.push_back(std::move(keep));
}

// ---- public destroy ----

void Destroy(Object& object, float delay) {
    detail::RequireMainThread("Destroy");
    // The marks set below make this true, so a second Destroy in the same frame does not queue the
    // object again.
    if (object.IsDestroyed()) return;
    if (dynamic_cast<Transform*>(&object)) {
        Log::Error("Destroy: a transform cannot be destroyed; destroy its object instead.");
        return;
    }
    auto shared = object.weak_from_this().lock();
    // A delayed object is not marked yet and goes on working as usual until ProcessDelayedDestroys
    // finds it due.
    if (delay > 0) {
        // Due in scaled seconds from the start of this frame.
        if (shared) GetObjectLists().delayed.push_back({std::move(shared), Time::Driver::FrameElapsed() + delay});
        return;
    }
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        Lifecycle::MarkSubtreePendingDestroy(*o);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        LifecycleAccess::MarkPending(*c);
    } else {
        object.MarkPendingDestroy();
    }
    // The queue holds owning pointers. An object that no shared pointer owns cannot be queued and
    // is marked destroyed at once.
    if (shared)
        GetObjectLists().destroyQueue.push_back(std::move(shared));
    else
        object.MarkDestroyed();
}

void Destroy(const Ref<Object>& object, float delay) {
    if (object.IsSet()) Destroy(*object.Get(), delay);
}

void DestroyImmediate(Object& object) {
    detail::RequireMainThread("DestroyImmediate");
    // Tests for destructed, not merely destroyed, so an object already waiting in the destroy
    // queue can still be finished now; the queue then skips it.
    if (object.IsDestructed()) return;
    if (dynamic_cast<Transform*>(&object)) {
        Log::Error("Destroy: a transform cannot be destroyed; destroy its object instead.");
        return;
    }
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        Lifecycle::DestroyObjectNow(*o);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        Lifecycle::DestroyComponentNow(*c);
    } else {
        object.MarkDestroyed();
    }
    // Frees memory right away only outside a walk; when called from a hook, the object stays in
    // the graveyard for a later collection.
    detail::CollectGarbage();
}

namespace detail {

void ProcessDestroyQueue() {
    WalkScope walk;
    auto& q = GetObjectLists().destroyQueue;
    // The size is read again on each turn, so objects that an OnDestroy passes to Destroy are
    // appended and handled in this same pass.
    for (size_t i = 0; i < q.size(); ++i) {
        // A copy, not a reference: such an append can reallocate the queue while this object is
        // being destroyed.
        std::shared_ptr<Object> obj = q[i];
        if (obj->IsDestructed()) continue;
        if (auto* o = dynamic_cast<SceneObject*>(obj.get())) {
            Lifecycle::DestroyObjectNow(*o);
        } else if (auto* c = dynamic_cast<Component*>(obj.get())) {
            Lifecycle::DestroyComponentNow(*c);
        } else {
            obj->MarkDestroyed();
        }
    }
    q.clear();
}

void ProcessDelayedDestroys(double frameElapsed) {
    auto& d = GetObjectLists().delayed;
    if (d.empty()) return;
    // Entries due now are treated as a Destroy issued in this frame, in call order.
    std::vector<std::shared_ptr<Object>> due;
    for (size_t i = 0; i < d.size();) {
        // The small margin absorbs rounding: an entry due at 2.000005 counts as due at frame time
        // 2.0. After an erase the index stays, as the next entry has moved into its place.
        if (d[i].at <= frameElapsed + 1e-5) {
            due.push_back(std::move(d[i].object));
            d.erase(d.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& o : due) Destroy(*o);
}

// ---- per-frame passes ----

void ForgetComponent(Component* c) {
    if (g_ListsGone) return;
    ObjectLists& w = TheObjectLists();
    for (auto& list : w.lists) list.Remove(c);
    std::erase(w.pendingStarts, c);
    // Replaced with null rather than erased, because RunPendingStarts may be going through the
    // snapshot by index.
    std::replace(w.startSnapshot.begin(), w.startSnapshot.end(), c, static_cast<Component*>(nullptr));
}

void RunPendingStarts() {
    ObjectLists& w = GetObjectLists();
    if (w.pendingStarts.empty()) return;
    WalkScope walk;
    // Takes the queue as it stands; components that a Start enables for the first time land in
    // pendingStarts and wait for the next call.
    w.startSnapshot.swap(w.pendingStarts);
    w.pendingStarts.clear();
    std::sort(w.startSnapshot.begin(), w.startSnapshot.end(), Before);
    for (size_t i = 0; i < w.startSnapshot.size(); ++i) {
        Component* c = w.startSnapshot[i];
        if (c) LifecycleAccess::RunStartIfDue(*c);
    }
    w.startSnapshot.clear();
}

namespace {
// One loop per hook, so the call in the loop is a plain virtual call. The
// list is read in place (see HookList); size and entries are read again
// after every call, which may add, remove, enable or disable components.
template <void (Component::*Hook)()>
void RunEach(HookList& list) {
    constexpr std::size_t kAhead = 8;  // components are separate allocations: ask for them early
    list.BeginWalk();
    // Closes the walk on every way out of the function, so the list cannot be left in its walking
    // state with holes and additions unmerged.
    struct End {
        HookList& list;
        ~End() { list.EndWalk(); }
    } end{list};
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (i + kAhead < list.items.size())
            if (const HookEntry& next = list.items[i + kAhead]; next.ready) {
                // The header's lines and the first fields of the derived class.
                const char* p = reinterpret_cast<const char*>(next.component);
                __builtin_prefetch(p);
                __builtin_prefetch(p + 64);
                __builtin_prefetch(p + 128);
            }
        const HookEntry& e = list.items[i];
        // One test covers everything that rules a component out: removed, disabled, not started
        // yet or marked for destruction all leave ready false.
        if (!e.ready) continue;
        Component* c = e.component;
        // Each call has its own try, so one throwing component is logged and the rest still get
        // their turn.
        try {
            (c->*Hook)();
        } catch (const std::exception& ex) {
            Log::Exception(ex);
        } catch (...) {
            Log::Error("Unknown exception in a callback");
        }
    }
}
}  // namespace

void RunHookList(HookListId id) {
    HookList& list = GetObjectLists().lists[id];
    if (list.items.empty()) return;
    WalkScope walk;
    switch (id) {
        case kListFixed:
            return RunEach<&Component::FixedUpdate>(list);
        case kListUpdate:
            return RunEach<&Component::Update>(list);
        case kListLate:
            return RunEach<&Component::LateUpdate>(list);
        case kListOverlay:
            return RunEach<&Component::OnOverlayGUI>(list);
        default:
            return;
    }
}

void RunAppEvent(HookListId id, bool value) {
    HookList& list = GetObjectLists().lists[id];
    if (list.items.empty()) return;
    WalkScope walk;
    // A snapshot is used because this loop does not call BeginWalk, so a hook that adds or removes
    // components changes items directly.
    std::vector<Component*> snap;
    snap.reserve(list.items.size());
    for (const HookEntry& e : list.items)
        if (e.component) snap.push_back(e.component);
    for (Component* c : snap) {
        // Asks for enabled, not ready, so a component whose Start is still to come also receives
        // application events.
        if (c->IsDestroyed() || !LifecycleAccess::HookEnabled(*c)) continue;
        Guarded([&] {
            if (id == kListPause)
                c->OnApplicationPause(value);
            else if (id == kListFocus)
                c->OnApplicationFocus(value);
            else
                c->OnApplicationQuit();
        });
    }
}

namespace {
// Index loops, no copies: searches run every frame in some areas and must not allocate.
bool Walk(SceneObject& o, bool includeInactive, bool (*fn)(Component&, void*), void* ctx) {
    // Cuts off the whole subtree, since nothing below an inactive object is active in the
    // hierarchy. A true result means fn asked to stop, and it is passed up through every level.
    if (!includeInactive && !o.ActiveInHierarchy()) return false;
    if (o.IsDestroyed()) return false;
    const auto& components = o.Components();
    for (size_t i = 0; i < components.size(); ++i)
        if (!components[i]->IsDestroyed() && fn(*components[i], ctx)) return true;
    const auto& children = o.Children();
    for (size_t i = 0; i < children.size(); ++i)
        if (Walk(*children[i], includeInactive, fn, ctx)) return true;
    return false;
}

bool WalkScene(int handle, bool includeInactive, bool (*fn)(Component&, void*), void* ctx) {
    SceneData* s = SceneStore::Get(handle);
    if (!s) return false;
    for (size_t i = 0; i < s->roots.size(); ++i)
        if (Walk(*s->roots[i], includeInactive, fn, ctx)) return true;
    return false;
}
}  // namespace

void ForEachComponentInScenes(bool includeInactive, bool (*fn)(Component&, void*), void* context) {
    const auto& loaded = SceneStore::Loaded();
    for (size_t i = 0; i < loaded.size(); ++i)
        if (WalkScene(loaded[i], includeInactive, fn, context)) return;
    // Reached only if no loaded scene ended the search. A handle of 0 means there is no kept
    // scene.
    if (int kept = SceneStore::KeptIfAny()) WalkScene(kept, includeInactive, fn, context);
}

}  // namespace detail
}  // namespace engine

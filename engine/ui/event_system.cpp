/*
 * Finds the UI graphics under a screen point and turns the primary pointer's state into hover,
 * press, drag, click and selection events on their objects. Each input phase applies the input,
 * places the canvases, lets the current event system process the pointer and then passes on to the
 * world colliders whether the UI was hit. Raycasts share one cache of hierarchy and matrices,
 * which is brought up to date on demand, while flags such as enabled states and raycast targets
 * are read live. A press fixes the objects that receive its later events, and the release clears
 * them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/base/log.h"

#include "engine/base/static_reset.h"
#include "engine/ui/canvas.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/render/draw_order.h"
#include "engine/runtime/frame_order.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/click_log.h"
#include "engine/ui/collider_pointer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"

namespace engine::ui {
namespace {

// Enabled systems in the order they were enabled; the last one is current.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

// The raycast cache. Its structure (every transform on a graphic's parent
// chain, the canvas batches, masks and groups) is rebuilt once per frame or
// when the set of enabled graphics changes; its geometry (world-to-local
// matrices and rects) whenever a transform was written. A raycast then only
// maps the point once per canvas batch and once per target.
struct Node {
    SceneObject* object;                 // an ancestor (or the object) of an enabled graphic
    int parent;                          // node index; -1 at the root
    std::vector<Ref<Behaviour>> groups;  // canvas groups on the object
    std::vector<Ref<Behaviour>> masks;   // masks and rect masks on the object
    Canvas* canvas;                      // nearest canvas at or above
    bool hitTestable;                    // an enabled hit-test marker at or above
    // Geometry.
    Matrix4x4 toLocal;
    Matrix4x4 toWorld;
    // In the object's own local space, so points go through toLocal before they are tested against
    // it.
    Rect rect;
    bool hasRect;
    bool collapsed;  // scaled to nothing on x or y here or above: covers no point
};

struct Entry {
    Graphic* graphic;  // enabled graphics leave the registry (and so the cache) when disabled
    int node;
};

struct Batch {
    Ref<Canvas> canvas;
    bool overlay;
    std::vector<Entry> entries;
};

// Version and frame tell whether the structure is current, writes whether the geometry is. The
// starting values, frame -1 and all bits set, make the first raycast build both.
struct RaycastCache {
    uint64_t version = 0;
    int frame = -1;
    uint64_t writes = ~uint64_t{0};
    std::vector<Node> nodes;
    std::vector<Batch> batches;
};

RaycastCache& Cache() {
    static RaycastCache c;
    return c;
}

ENGINE_STATIC_RESET([] {
    Systems().clear();
    Cache() = RaycastCache{};
});

// Adds the object and its missing ancestors, and returns the node's index. The parent is added
// first, which gives the parents-before-children order that UpdateGeometry relies on. Ancestors
// shared by several graphics get a single node through the index map.
int NodeOf(SceneObject* o, std::vector<Node>& nodes, std::unordered_map<const SceneObject*, int>& index) {
    if (!o) return -1;
    if (auto it = index.find(o); it != index.end()) return it->second;
    // Kept as an index and not a pointer, since later additions can reallocate the vector.
    const int parent = NodeOf(o->Parent(), nodes, index);
    Node n{o,
           parent,
           {},
           {},
           parent >= 0 ? nodes[parent].canvas : nullptr,
           parent >= 0 && nodes[parent].hitTestable,
           Matrix4x4::Identity(),
           Matrix4x4::Identity(),
           {},
           false};
    Canvas* own = nullptr;
    for (auto& c : o->Components()) {
        Component* comp = c.get();
        if (!own)
            if (auto* cv = engine::detail::CastTo<Canvas>(comp)) own = cv;
        if (auto* h = engine::detail::CastTo<GraphicHitTest>(comp); h && h->Enabled()) n.hitTestable = true;
        // Groups and masks are stored even when disabled, because PassesClipsAndGroups checks
        // their enabled state at each raycast.
        if (auto* g = engine::detail::CastTo<CanvasGroup>(comp)) n.groups.emplace_back(g);
        if (engine::detail::CastTo<Mask>(comp) || engine::detail::CastTo<RectMask>(comp))
            n.masks.emplace_back(static_cast<Behaviour*>(comp));
    }
    // A canvas on the object itself replaces the one inherited from the parent.
    if (own) n.canvas = own;
    nodes.push_back(std::move(n));
    const int id = static_cast<int>(nodes.size()) - 1;
    index.emplace(o, id);
    return id;
}

void RebuildStructure() {
    RaycastCache& cache = Cache();
    cache.nodes.clear();
    cache.batches.clear();
    std::unordered_map<const SceneObject*, int> index;
    std::unordered_map<const Canvas*, std::size_t> batchIndex;
    std::unordered_map<const Canvas*, std::size_t> canvasBatch;
    for (Graphic* g : Graphic::AllEnabled()) {
        SceneObject* o = g->SceneObjectOrNull();
        if (!o) continue;
        const int id = NodeOf(o, cache.nodes, index);
        Canvas* canvas = cache.nodes[id].canvas;
        // Graphics outside a canvas or without an enabled marker above them can never be hit, so
        // they get no entry.
        if (!canvas || !cache.nodes[id].hitTestable) continue;
        // Graphics of one canvas share its batch.
        auto [known, fresh] = canvasBatch.emplace(canvas, 0);
        // The batch is looked up once per canvas. A root canvas and a plain nested one end up in
        // the same batch, while a nested canvas that overrides sorting gets its own.
        if (fresh) {
            Canvas& batch = CanvasSpace::BatchOf(*canvas);
            auto [it, added] = batchIndex.emplace(&batch, cache.batches.size());
            if (added)
                cache.batches.push_back(
                    Batch{Ref<Canvas>(&batch), CanvasSpace::IsScreenOverlay(*canvas), {}});
            known->second = it->second;
        }
        cache.batches[known->second].entries.push_back(Entry{g, id});
    }
    cache.version = Graphic::Version();
    cache.frame = Time::FrameCount();
    // New nodes hold identity matrices, so the geometry is marked stale and EnsureCache fills it
    // in before use.
    cache.writes = ~uint64_t{0};
}

// Parents come before their children, so one pass composes every chain.
// False when the hierarchy changed under the cache.
bool UpdateGeometry() {
    RaycastCache& cache = Cache();
    for (Node& n : cache.nodes) {
        const Node* parent = n.parent >= 0 ? &cache.nodes[n.parent] : nullptr;
        // Moving an object to another parent need not change the set of enabled graphics, so the
        // stored parent is compared with the live one.
        if (n.object->Parent() != (parent ? parent->object : nullptr)) return false;
        const Transform& t = n.object->GetTransform();
        const Vector3 s = t.LocalScale();
        // A zero scale has no inverse. Zero stands in to avoid a division by zero, and the
        // collapsed flag keeps such nodes from being hit.
        auto inv = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
        const Matrix4x4 local = Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), s);
        // The inverse undoes the steps in reverse order: translation, rotation, then scale. On one
        // axis with position 10, scale 2 and no rotation, the parent-space point 14 becomes 4 and
        // then 2.
        const Matrix4x4 localInverse = Matrix4x4::Scale({inv(s.x), inv(s.y), inv(s.z)}) *
                                       Matrix4x4::Rotate(Quat::Inverse(t.LocalRotation())) *
                                       Matrix4x4::Translate(-t.LocalPosition());
        n.toWorld = parent ? parent->toWorld * local : local;
        // The order is the reverse of toWorld: a world point is first brought into the parent's
        // space and then into this one.
        n.toLocal = parent ? localInverse * parent->toLocal : localInverse;
        n.collapsed = (parent && parent->collapsed) || s.x == 0 || s.y == 0;
        const RectTransform* rt = n.object->GetRectTransform();
        n.hasRect = rt != nullptr;
        if (rt) n.rect = rt->GetRect();
    }
    // Recorded only after a full pass; an early return leaves the geometry marked stale.
    cache.writes = Transform::WriteCount();
    return true;
}

void EnsureCache() {
    RaycastCache& cache = Cache();
    if (cache.version != Graphic::Version() || cache.frame != Time::FrameCount()) RebuildStructure();
    if (cache.writes == Transform::WriteCount()) return;
    // The rebuild reads the parents anew, so the second pass works on a matching hierarchy.
    if (!UpdateGeometry()) {
        RebuildStructure();
        UpdateGeometry();
    }
}

// Masks above the object must contain the point; groups must let raycasts through.
bool PassesClipsAndGroups(const std::vector<Node>& nodes, int id, const Vector3& world) {
    // Walks from the object to the root. A group that ignores its parents ends the group checks
    // for the ancestors, but their masks still clip.
    bool groupsDone = false;
    for (int i = id; i >= 0; i = nodes[i].parent) {
        const Node& n = nodes[i];
        bool ignoreParents = false;
        if (!groupsDone)
            for (const Ref<Behaviour>& ref : n.groups) {
                auto* g = static_cast<CanvasGroup*>(ref.Get());
                if (!ref || !g->Enabled()) continue;
                if (!g->BlocksRaycasts()) return false;
                if (g->IgnoreParentGroups()) ignoreParents = true;
            }
        // The object's own rect has already been tested by the caller, so its own mask would add
        // nothing.
        if (i != id && n.hasRect)
            for (const Ref<Behaviour>& m : n.masks) {
                if (!m || !m->Enabled()) continue;
                if (!n.rect.Contains(Vector2(n.toLocal.MultiplyPoint3x4(world)))) return false;
            }
        // Applied after the loop, so another group on the same object can still block the raycast.
        if (ignoreParents) groupsDone = true;
    }
    return true;
}

struct Candidate {
    int slot;  // index into the raycast's canvas slots
    Hit hit;
    std::vector<int> path;  // sibling indices from the batch's object down
};

// The top object itself is left out: sibling index 2 under a parent with index 1, directly below
// top, gives {1, 2}.
std::vector<int> PathFrom(const SceneObject& top, const SceneObject& object) {
    std::vector<int> path;
    for (const SceneObject* o = &object; o && o != &top; o = o->Parent())
        path.push_back(o->GetTransform().SiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

// Later-drawn first: canvases in the renderer's order, within one reverse hierarchy order.
struct DrawnAfter {
    const std::vector<CanvasSlot>& slots;
    bool operator()(const Candidate& a, const Candidate& b) const {
        // The arguments are swapped to turn drawing order into hit order, so the canvas drawn last
        // comes first.
        if (a.slot != b.slot) return CanvasDrawnBefore(slots[b.slot], slots[a.slot]);
        // A child is drawn over its parent, and the comparison follows that: {1, 0} sorts ahead of
        // {1}, and {2} ahead of both.
        return std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(), a.path.end());
    }
};

// Calls fn on each live, enabled component of the object that implements H. Handlers may add or
// remove components or destroy the object, so the loop runs over a copy that shares ownership and
// checks the object again before each call.
template <class H, class F>
void Execute(const Ref<SceneObject>& object, F&& fn) {
    if (!object) return;
    std::vector<std::shared_ptr<Component>> components = object->Components();
    for (auto& c : components) {
        if (!object) return;
        if (c->IsDestroyed() || !c->IsHookEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) Guarded([&] { fn(*h); });
    }
}

Ref<SceneObject> RefOf(SceneObject* o) {
    return o ? Ref<SceneObject>(o) : Ref<SceneObject>();
}

// The order matters: canvases are placed before raycasts read their transforms, and colliders come
// last because they need to know whether the UI was hit.
void RunInputPhase() {
    Input::ApplyFrame();
    Guarded([] { CanvasSpace::UpdateAll(); });
    bool hitUI = false;
    if (auto es = EventSystem::Current()) {
        bool allowed = true;
        // A missing module allows input. A disabled one skips the UI and leaves hitUI false, so
        // world colliders still receive the pointer.
        if (auto module = es->GetSceneObject().GetComponent<InputModule>(); module.IsSet())
            allowed = module->Enabled();
        if (allowed) {
            es->Process();
            hitUI = es->PointerHitUIThisFrame();
        }
    }
    Guarded([hitUI] { ColliderPointer::Process(hitUI); });
}

// Initialising this constant registers the phase at program start; the value itself is not read.
[[maybe_unused]] const int g_InputHook =
    FrameHooks::Register(FramePhase::Input, &RunInputPhase, frame_order::kInputEventSystem);

}  // namespace

namespace detail {

// Uses the same tests as Execute, so a component that Execute would skip does not make its object
// a carrier.
bool CarriesHandler(const SceneObject& object, bool (*matches)(Component&)) {
    if (object.IsDestroyed()) return false;
    for (auto& c : object.Components())
        if (!c->IsDestroyed() && c->IsHookEnabled() && matches(*c)) return true;
    return false;
}

SceneObject* ParentOf(SceneObject* object) {
    return object ? object->Parent() : nullptr;
}

}  // namespace detail

Ref<EventSystem> EventSystem::Current() {
    auto& list = Systems();
    // Disabling the newest system hands control back to the one enabled before it.
    return list.empty() ? Ref<EventSystem>() : Ref<EventSystem>(list.back());
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void EventSystem::Fields(FieldVisitor& v) {
    v("m_DragThreshold", m_DragThreshold);
}

std::vector<Hit> EventSystem::RaycastAll(Vector2 screenPoint) const {
    if (!IsActiveAndEnabled()) return {};
    return RaycastGraphics(screenPoint);
}

std::vector<Hit> EventSystem::RaycastGraphics(Vector2 screen) {
    EnsureCache();
    const RaycastCache& cache = Cache();
    std::vector<Candidate> found;
    std::vector<CanvasSlot> slots;
    for (const Batch& batch : cache.batches) {
        // Read live, because a canvas can be switched off after the cache was built in the same
        // frame.
        if (!batch.canvas || !batch.canvas.Get()->Enabled()) continue;
        int slot = -1;  // placed on the first hit: sorting is read live, the rest is cached
        // The screen point on the batch's plane (overlays: the screen itself).
        const Vector3 world = batch.overlay ? Vector3{screen.x, screen.y, 0}
                                            : CanvasSpace::ScreenToWorld(*batch.canvas.Get(), screen);
        for (const Entry& e : batch.entries) {
            Graphic* g = e.graphic;
            if (!g->RaycastTarget() || !g->IsHookEnabled() || g->IsDestroyed()) continue;
            const Node& n = cache.nodes[e.node];
            if (!n.hasRect || n.collapsed) continue;
            // The world point is shared by the whole batch, so each entry costs only this one
            // transform before the rect test.
            const Vector2 local(n.toLocal.MultiplyPoint3x4(world));
            if (!n.rect.Contains(local)) continue;
            if (!PassesClipsAndGroups(cache.nodes, e.node, world)) continue;
            if (slot < 0) {
                slot = static_cast<int>(slots.size());
                slots.push_back(CanvasSlotOf(*batch.canvas.Get()));
            }
            // The local point is extended with z = 0 before it goes back to world space, so the
            // reported position lies on the graphic's own plane.
            Candidate c{slot,
                        Hit{Ref<Graphic>(g), Ref<SceneObject>(n.object),
                            n.toWorld.MultiplyPoint3x4(Vector3(local)), screen},
                        {}};
            if (SceneObject* top = batch.canvas.Get()->SceneObjectOrNull())
                c.path = PathFrom(*top, *n.object);
            found.push_back(std::move(c));
        }
    }
    // The best hit ends up in front, which Process relies on. Equal candidates keep the order in
    // which they were found.
    std::stable_sort(found.begin(), found.end(), DrawnAfter{slots});
    std::vector<Hit> hits;
    hits.reserve(found.size());
    for (auto& c : found) hits.push_back(std::move(c.hit));
    return hits;
}

// Casts anew instead of using the result of the last Process call, and falls back to the mouse
// position when no pointer is present.
bool EventSystem::IsPointerOverUI() const {
    const Input::Pointer& p = Input::PrimaryPointer();
    Vector2 at = p.present ? p.position : Vector2(Input::MousePosition());
    return !RaycastAll(at).empty();
}

void EventSystem::SetSelected(SceneObject* object) {
    Ref<SceneObject> next = RefOf(object);
    if (next == m_Selected) return;
    PointerEvent e(*this);
    Ref<SceneObject> previous = m_Selected;
    // Stored before the callbacks, so handlers that ask for the selection see the new one. Passing
    // null only deselects.
    m_Selected = next;
    Execute<ISelect>(previous, [&](ISelect& h) { h.OnDeselect(e); });
    Execute<ISelect>(next, [&](ISelect& h) { h.OnSelect(e); });
}

void EventSystem::Submit(SceneObject& object) {
    PointerEvent e(*this);
    Execute<ISubmit>(RefOf(&object), [&](ISubmit& h) { h.OnSubmit(e); });
}

// Hover covers the top object and all its ancestors. Moving between two buttons in one panel sends
// exit to the first and enter to the second, while the panel is in both chains and gets neither. A
// null top sends exit to everything hovered.
void EventSystem::UpdateHover(SceneObject* top, PointerEvent& e) {
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = top; o; o = o->Parent()) chain.push_back(Ref<SceneObject>(o));
    auto contains = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    std::vector<Ref<SceneObject>> previous = std::move(m_Hovered);
    m_Hovered = chain;
    for (auto& o : previous)
        if (!contains(chain, o)) Execute<IPointerExit>(o, [&](IPointerExit& h) { h.OnPointerExit(e); });
    for (auto& o : chain)
        if (!contains(previous, o)) Execute<IPointerEnter>(o, [&](IPointerEnter& h) { h.OnPointerEnter(e); });
}

namespace {
// Shared by UI and collider logging, which reads it through LogClicks.
bool g_LogClicks = false;

std::string Where(Vector2 p) {
    return "(" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.y)) + ")";
}
}  // namespace

void SetLogClicks(bool enabled) {
    g_LogClicks = enabled;
}

bool LogClicks() {
    return g_LogClicks;
}

void EventSystem::Process() {
    const Input::Pointer& p = Input::PrimaryPointer();
    m_HitUI = false;
    std::vector<Hit> hits;
    if (p.present) hits = RaycastAll(p.position);
    SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
    if (top && top->IsDestroyed()) top = nullptr;
    m_HitUI = top != nullptr;

    // One event object serves all pointer handlers of this frame. It starts with the press data of
    // earlier frames, which a new press overwrites below.
    PointerEvent e(*this);
    e.SetPosition(p.position);
    e.SetDelta(p.delta);
    e.SetPressPosition(m_PressPosition);
    e.SetHoverTarget(RefOf(top));
    e.SetPressTarget(m_ClickCarrier);
    if (!hits.empty()) e.SetCurrentHit(hits.front());

    // A mouse hovers in every frame it is present. A touch hovers only from its press to its
    // release, so those two branches update it instead.
    if (!p.fromTouch && p.present) UpdateHover(top, e);

    if (p.down) {
        if (p.fromTouch) UpdateHover(top, e);
        m_Pressed = true;
        m_Dragging = false;
        m_PressPosition = p.position;
        e.SetPressPosition(p.position);
        // The object actually hit is kept beside the carriers, because the handlers for the start
        // and end of a drag are looked up from it.
        m_PressRaw = RefOf(top);
        // Fixed for the whole press, so moving over other objects does not redirect its up and
        // drag events.
        m_DownCarrier = RefOf(FindCarrier<IPointerDown>(top));
        m_ClickCarrier = RefOf(FindCarrier<IPointerClick>(top));
        m_DragCarrier = RefOf(FindCarrier<IDrag>(top));
        e.SetPressTarget(m_ClickCarrier);
        if (g_LogClicks) Log::Info("Press at " + Where(p.position) + (top ? " on '" + top->Path() + "'" : ""));
        // Runs before the down handlers. A press with nothing selectable under it clears the
        // selection.
        SetSelected(FindCarrier<ISelect>(top));
        Execute<IPointerDown>(m_DownCarrier, [&](IPointerDown& h) { h.OnPointerDown(e); });
    }

    // The press frame is left out because the distance is still zero. The release frame is
    // included, so a quick movement that ends at once can still count as a drag.
    if (m_Pressed && (p.held || p.up) && !p.down) {
        // The distance must exceed the threshold: with a threshold of 10, moving exactly 10 pixels
        // is still a click and 11 starts a drag. Without a drag carrier the press remains a
        // possible click however far it moves.
        if (!m_Dragging && m_DragCarrier &&
            Vector2::Distance(p.position, m_PressPosition) > static_cast<float>(m_DragThreshold)) {
            m_Dragging = true;
            m_ClickCarrier.Reset();  // a drag is no click
            e.SetPressTarget({});
            Execute<IBeginDrag>(RefOf(FindCarrier<IBeginDrag>(m_PressRaw.Get())),
                                [&](IBeginDrag& h) { h.OnBeginDrag(e); });
        }
        // Also runs in the frame the drag begins, after the begin handler. Frames without movement
        // send nothing.
        if (m_Dragging && p.delta.SqrMagnitude() > 0)
            Execute<IDrag>(m_DragCarrier, [&](IDrag& h) { h.OnDrag(e); });
    }

    if (m_Pressed && p.up) {
        // Goes to the object that took the press, wherever the pointer is now, and comes before
        // click and end of drag.
        Execute<IPointerUp>(m_DownCarrier, [&](IPointerUp& h) { h.OnPointerUp(e); });
        // Carriers are compared, not the raw hits, so pressing a button's label and releasing on
        // its image is still a click.
        SceneObject* releaseCarrier = FindCarrier<IPointerClick>(top);
        if (m_ClickCarrier && !m_Dragging && releaseCarrier == m_ClickCarrier.Get()) {
            e.SetClickCount(1);
            if (g_LogClicks)
                Log::Info("Click at " + Where(p.position) + " on '" + m_ClickCarrier->Path() + "'");
            Execute<IPointerClick>(m_ClickCarrier, [&](IPointerClick& h) { h.OnPointerClick(e); });
        }
        if (m_Dragging)
            Execute<IEndDrag>(RefOf(FindCarrier<IEndDrag>(m_PressRaw.Get())),
                              [&](IEndDrag& h) { h.OnEndDrag(e); });
        // Cleared only after the up, click and end-drag handlers, which still need these
        // references.
        m_Pressed = false;
        m_Dragging = false;
        m_PressRaw.Reset();
        m_DownCarrier.Reset();
        m_ClickCarrier.Reset();
        m_DragCarrier.Reset();
        // A lifted finger points at nothing, so everything it hovered gets its exit event.
        if (p.fromTouch) UpdateHover(nullptr, e);
    }

    // Independent of the pointer, so the selected object can be submitted while no press is going
    // on.
    if (Input::GetKeyDown(KeyCode::Return) && m_Selected) Submit(*m_Selected);
}

ENGINE_COMPONENT(EventSystem, "engine::ui::EventSystem");
ENGINE_COMPONENT(InputModule, "engine::ui::InputModule");

}  // namespace engine::ui

#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/canvas.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/collider_pointer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"

namespace engine::ui {
namespace {

std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> list;
    return list;
}

struct Entry {
    Graphic* graphic;  // enabled graphics leave the registry (and so the cache) when disabled
    Ref<Canvas> batch;
    bool hitTestable;
    bool overlay;
};

struct RaycastCache {
    uint64_t version = 0;
    int frame = -1;
    std::vector<Entry> entries;
};

RaycastCache& Cache() {
    static RaycastCache c;
    return c;
}

ENGINE_STATIC_RESET([] {
    Systems().clear();
    Cache() = RaycastCache{};
});

void RebuildCache() {
    RaycastCache& cache = Cache();
    cache.entries.clear();
    for (Graphic* g : Graphic::AllEnabled()) {
        SceneObject* o = g->SceneObjectOrNull();
        if (!o) continue;
        Canvas* canvas = nullptr;
        bool hitTestable = false;
        for (SceneObject* p = o; p; p = p->Parent()) {
            for (auto& c : p->Components()) {
                if (!canvas)
                    if (auto* cv = dynamic_cast<Canvas*>(c.get())) canvas = cv;
                if (auto* h = dynamic_cast<GraphicHitTest*>(c.get()); h && h->Enabled()) hitTestable = true;
            }
        }
        if (!canvas) continue;
        cache.entries.push_back(Entry{g, Ref<Canvas>(&CanvasSpace::BatchOf(*canvas)), hitTestable,
                                      CanvasSpace::IsScreenOverlay(*canvas)});
    }
    cache.version = Graphic::Version();
    cache.frame = Time::FrameCount();
}

// Masks above the object must contain the point; groups must let raycasts through.
bool PassesClipsAndGroups(const SceneObject& object, const Vector3& world) {
    bool groupsDone = false;
    for (const SceneObject* p = &object; p; p = p->Parent()) {
        bool ignoreParents = false;
        for (auto& c : p->Components()) {
            Component* comp = c.get();
            if (!groupsDone) {
                if (auto* g = dynamic_cast<CanvasGroup*>(comp); g && g->Enabled()) {
                    if (!g->BlocksRaycasts()) return false;
                    if (g->IgnoreParentGroups()) ignoreParents = true;
                    continue;
                }
            }
            if (p == &object) continue;
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (b && b->Enabled() && (dynamic_cast<Mask*>(b) || dynamic_cast<RectMask*>(b))) {
                if (RectTransform* rt = p->GetRectTransform()) {
                    Vector2 local(rt->InverseTransformPoint(world));
                    if (!rt->GetRect().Contains(local)) return false;
                }
            }
        }
        if (ignoreParents) groupsDone = true;
    }
    return true;
}

struct Candidate {
    const Entry* entry;
    Hit hit;
    std::vector<int> path;  // sibling indices from the batch's object down
};

std::vector<int> PathFrom(const SceneObject& top, const SceneObject& object) {
    std::vector<int> path;
    for (const SceneObject* o = &object; o && o != &top; o = o->Parent())
        path.push_back(o->GetTransform().SiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

// Later-drawn first: overlays over camera and world canvases, then sorting order, then creation.
bool DrawnAfter(const Candidate& a, const Candidate& b) {
    const Canvas* ca = a.entry->batch.Get();
    const Canvas* cb = b.entry->batch.Get();
    if (ca != cb) {
        if (a.entry->overlay != b.entry->overlay) return a.entry->overlay;
        if (ca->SortingOrder() != cb->SortingOrder()) return ca->SortingOrder() > cb->SortingOrder();
        return ca->CreationIndex() > cb->CreationIndex();
    }
    return std::lexicographical_compare(b.path.begin(), b.path.end(), a.path.begin(), a.path.end());
}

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

void RunInputPhase() {
    Input::ApplyFrame();
    Guarded([] { CanvasSpace::UpdateAll(); });
    bool hitUI = false;
    if (auto es = EventSystem::Current()) {
        bool allowed = true;
        if (auto module = es->GetSceneObject().GetComponent<InputModule>(); module.IsSet())
            allowed = module->Enabled();
        if (allowed) {
            es->Process();
            hitUI = es->PointerHitUIThisFrame();
        }
    }
    Guarded([hitUI] { ColliderPointer::Process(hitUI); });
}

[[maybe_unused]] const int g_InputHook = FrameHooks::Register(FramePhase::Input, &RunInputPhase, -100);

}  // namespace

namespace detail {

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
    RaycastCache& cache = Cache();
    if (cache.version != Graphic::Version() || cache.frame != Time::FrameCount()) RebuildCache();
    std::vector<Candidate> found;
    // Camera and world canvases: the screen point on each batch's plane, once per raycast.
    std::vector<std::pair<const Canvas*, Vector3>> planes;
    auto onPlane = [&](const Canvas& batch) {
        for (auto& p : planes)
            if (p.first == &batch) return p.second;
        planes.emplace_back(&batch, CanvasSpace::ScreenToWorld(batch, screen));
        return planes.back().second;
    };
    for (const Entry& e : cache.entries) {
        Graphic* g = e.graphic;
        if (!e.hitTestable || !g->RaycastTarget() || !g->IsHookEnabled() || g->IsDestroyed()) continue;
        SceneObject* o = g->SceneObjectOrNull();
        RectTransform* rt = o ? o->GetRectTransform() : nullptr;
        if (!rt || !e.batch || !e.batch.Get()->Enabled()) continue;
        Vector3 world = e.overlay ? Vector3{screen.x, screen.y, 0} : onPlane(*e.batch.Get());
        Vector2 local(rt->InverseTransformPoint(world));
        if (!rt->GetRect().Contains(local)) continue;
        if (!PassesClipsAndGroups(*o, world)) continue;
        Candidate c{
            &e, Hit{Ref<Graphic>(g), Ref<SceneObject>(o), rt->TransformPoint(Vector3(local)), screen}, {}};
        if (SceneObject* top = e.batch.Get()->SceneObjectOrNull()) c.path = PathFrom(*top, *o);
        found.push_back(std::move(c));
    }
    std::stable_sort(found.begin(), found.end(), DrawnAfter);
    std::vector<Hit> hits;
    hits.reserve(found.size());
    for (auto& c : found) hits.push_back(std::move(c.hit));
    return hits;
}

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
    m_Selected = next;
    Execute<ISelect>(previous, [&](ISelect& h) { h.OnDeselect(e); });
    Execute<ISelect>(next, [&](ISelect& h) { h.OnSelect(e); });
}

void EventSystem::Submit(SceneObject& object) {
    PointerEvent e(*this);
    Execute<ISubmit>(RefOf(&object), [&](ISubmit& h) { h.OnSubmit(e); });
}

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

void EventSystem::Process() {
    const Input::Pointer& p = Input::PrimaryPointer();
    m_HitUI = false;
    std::vector<Hit> hits;
    if (p.present) hits = RaycastAll(p.position);
    SceneObject* top = hits.empty() ? nullptr : hits.front().object.Get();
    if (top && top->IsDestroyed()) top = nullptr;
    m_HitUI = top != nullptr;

    PointerEvent e(*this);
    e.SetPosition(p.position);
    e.SetDelta(p.delta);
    e.SetPressPosition(m_PressPosition);
    e.SetHoverTarget(RefOf(top));
    e.SetPressTarget(m_ClickCarrier);
    if (!hits.empty()) e.SetCurrentHit(hits.front());

    if (!p.fromTouch && p.present) UpdateHover(top, e);

    if (p.down) {
        if (p.fromTouch) UpdateHover(top, e);
        m_Pressed = true;
        m_Dragging = false;
        m_PressPosition = p.position;
        e.SetPressPosition(p.position);
        m_PressRaw = RefOf(top);
        m_DownCarrier = RefOf(FindCarrier<IPointerDown>(top));
        m_ClickCarrier = RefOf(FindCarrier<IPointerClick>(top));
        m_DragCarrier = RefOf(FindCarrier<IDrag>(top));
        e.SetPressTarget(m_ClickCarrier);
        SetSelected(FindCarrier<ISelect>(top));
        Execute<IPointerDown>(m_DownCarrier, [&](IPointerDown& h) { h.OnPointerDown(e); });
    }

    if (m_Pressed && (p.held || p.up) && !p.down) {
        if (!m_Dragging && m_DragCarrier &&
            Vector2::Distance(p.position, m_PressPosition) > static_cast<float>(m_DragThreshold)) {
            m_Dragging = true;
            m_ClickCarrier.Reset();  // a drag is no click
            e.SetPressTarget({});
            Execute<IBeginDrag>(RefOf(FindCarrier<IBeginDrag>(m_PressRaw.Get())),
                                [&](IBeginDrag& h) { h.OnBeginDrag(e); });
        }
        if (m_Dragging && p.delta.SqrMagnitude() > 0)
            Execute<IDrag>(m_DragCarrier, [&](IDrag& h) { h.OnDrag(e); });
    }

    if (m_Pressed && p.up) {
        Execute<IPointerUp>(m_DownCarrier, [&](IPointerUp& h) { h.OnPointerUp(e); });
        SceneObject* releaseCarrier = FindCarrier<IPointerClick>(top);
        if (m_ClickCarrier && !m_Dragging && releaseCarrier == m_ClickCarrier.Get()) {
            e.SetClickCount(1);
            Execute<IPointerClick>(m_ClickCarrier, [&](IPointerClick& h) { h.OnPointerClick(e); });
        }
        if (m_Dragging)
            Execute<IEndDrag>(RefOf(FindCarrier<IEndDrag>(m_PressRaw.Get())),
                              [&](IEndDrag& h) { h.OnEndDrag(e); });
        m_Pressed = false;
        m_Dragging = false;
        m_PressRaw.Reset();
        m_DownCarrier.Reset();
        m_ClickCarrier.Reset();
        m_DragCarrier.Reset();
        if (p.fromTouch) UpdateHover(nullptr, e);
    }

    if (Input::GetKeyDown(KeyCode::Return) && m_Selected) Submit(*m_Selected);
}

ENGINE_COMPONENT(EventSystem, "engine::ui::EventSystem");
ENGINE_COMPONENT(InputModule, "engine::ui::InputModule");

}  // namespace engine::ui

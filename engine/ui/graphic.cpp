/*
 * Keeps one shared list of enabled graphics with a version number beside it, and works out the
 * values a graphic takes from the canvas groups around it. OnEnable appends and OnDisable removes,
 * so the list stays in enable order, and both raise the version so that a cache can compare one
 * number instead of the list. The three CanvasGroup queries share one walk up the parents.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/material.h"

namespace engine::ui {
namespace {

std::vector<Graphic*>& Registry() {
    static std::vector<Graphic*> list;
    return list;
}

// Only counts up, even across a static reset, so a number read before a change does not match
// afterwards.
uint64_t g_Version = 1;

ENGINE_STATIC_RESET([] {
    Registry().clear();
    ++g_Version;
});

// Calls fn for every enabled group at and above the object, nearest first,
// stopping after a group that ignores its parents.
template <class F>
void ForEachGroup(const SceneObject& object, F&& fn) {
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto& c : o->Components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c.get());
            if (!g || !g->Enabled() || g->IsDestroyed()) continue;
            fn(*g);
            if (g->IgnoreParentGroups()) stop = true;
        }
        // Checked after the whole component loop, so other groups on the same object still count
        // when one ignores its parents.
        if (stop) return;
    }
}

}  // namespace

// A graphic freed without a destroy must not stay in the list the hit test reads.
Graphic::~Graphic() {
    auto& r = Registry();
    // Already removed by OnDisable: leaving here keeps the version, and the caches that depend on
    // it, unchanged.
    if (std::find(r.begin(), r.end(), this) == r.end()) return;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    ++g_Version;
}

void Graphic::SetMaterial(Ref<engine::Material> material) {
    m_Material = std::move(material);
}

RectTransform& Graphic::GetRectTransform() const {
    SceneObject& o = GetSceneObject();
    if (auto* r = o.GetRectTransform()) return *r;
    // Adds the component despite the const method; Awake calls this early so that later calls
    // normally just find it.
    return *o.AddComponent<RectTransform>();
}

Ref<Canvas> Graphic::GetCanvas() const {
    SceneObject* o = SceneObjectOrNull();
    return o ? Canvas::Of(*o) : Ref<Canvas>();
}

engine::Color Graphic::DrawColor() const {
    engine::Color c = m_Color * m_Tint;
    // Groups and fade touch alpha only: colour alpha 0.8, tint 1, fade 0.5 and a group at 0.5 give
    // 0.2.
    c.a *= m_FadeAlpha;
    if (SceneObject* o = SceneObjectOrNull()) c.a *= CanvasGroup::AlphaOf(*o);
    return c;
}

const std::vector<Graphic*>& Graphic::AllEnabled() {
    return Registry();
}
uint64_t Graphic::Version() {
    return g_Version;
}
void Graphic::Invalidate() {
    ++g_Version;
}

void Graphic::Fields(FieldVisitor& v) {
    v("m_Color", m_Color);
    v("m_RaycastTarget", m_RaycastTarget);
    v("m_Material", m_Material);
}

void Graphic::Awake() {
    GetRectTransform();
}

void Graphic::OnEnable() {
    Registry().push_back(this);
    ++g_Version;
}

void Graphic::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    ++g_Version;
}

float CanvasGroup::AlphaOf(const SceneObject& object) {
    // Starts at the neutral value, so an object without groups stays opaque; nested groups of 0.5
    // and 0.5 give 0.25.
    float a = 1;
    ForEachGroup(object, [&](CanvasGroup& g) { a *= g.Alpha(); });
    return a;
}

bool CanvasGroup::InteractableOf(const SceneObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](CanvasGroup& g) { ok = ok && g.Interactable(); });
    return ok;
}

bool CanvasGroup::BlocksRaycastsOf(const SceneObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](CanvasGroup& g) { ok = ok && g.BlocksRaycasts(); });
    return ok;
}

void CanvasGroup::Fields(FieldVisitor& v) {
    v("m_Alpha", m_Alpha);
    v("m_Interactable", m_Interactable);
    v("m_BlocksRaycasts", m_BlocksRaycasts);
    v("m_IgnoreParentGroups", m_IgnoreParentGroups);
}

ENGINE_COMPONENT(CanvasGroup, "engine::ui::CanvasGroup");

}  // namespace engine::ui

/*
 * Keeps the list of enabled canvases and answers where a canvas stands in its hierarchy. Enabling
 * inserts a canvas by creation index, and disabling or destroying removes it, so passes over the
 * list see a steady order whatever the order of enabling. The list holds plain pointers and owns
 * nothing.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

namespace engine::ui {
namespace {

std::vector<Canvas*>& List() {
    static std::vector<Canvas*> list;
    return list;
}

ENGINE_STATIC_RESET([] { List().clear(); });

}  // namespace

const std::vector<Canvas*>& Canvas::ActiveList() {
    return List();
}

void Canvas::OnEnable() {
    auto& list = List();
    auto at = std::lower_bound(list.begin(), list.end(), this, [](const Canvas* a, const Canvas* b) {
        return a->CreationIndex() < b->CreationIndex();
    });
    // Enabling twice adds no second entry.
    if (at == list.end() || *at != this) list.insert(at, this);
}

void Canvas::OnDisable() {
    std::erase(List(), this);
}

Canvas::~Canvas() {
    // Leaves no dangling pointer in the list; erasing an absent canvas does nothing.
    Canvas::OnDisable();
}

bool Canvas::IsRootCanvas() const {
    SceneObject* o = SceneObjectOrNull();
    // Starts at the parent, so the canvas does not count itself.
    for (SceneObject* p = o ? o->Parent() : nullptr; p; p = p->Parent())
        if (p->GetComponent<Canvas>().IsSet()) return false;
    return true;
}

Ref<Canvas> Canvas::Of(const SceneObject& object) {
    return object.GetComponentInParent<Canvas>();
}

void Canvas::Fields(FieldVisitor& v) {
    v("m_RenderMode", m_RenderMode);
    v("m_Camera", m_WorldCamera);
    v("m_PlaneDistance", m_PlaneDistance);
    v("m_SortingOrder", m_SortingOrder);
    v("m_SortingLayerName", m_SortingLayerName);
    v("m_OverrideSorting", m_OverrideSorting);
    v("m_ScaleFactor", m_ScaleFactor);
}

ENGINE_COMPONENT(Canvas, "engine::ui::Canvas");

}  // namespace engine::ui

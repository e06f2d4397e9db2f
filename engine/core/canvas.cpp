/*
 * Tells whether a canvas is nested in another and names the fields it exchanges with scene data.
 */
#include "engine/core/canvas.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

namespace engine::ui {

// Starts at the parent, so the canvas on its own object does not count. Without an object the loop
// is skipped and the answer is true.
bool Canvas::IsRootCanvas() const {
    SceneObject* o = SceneObjectOrNull();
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

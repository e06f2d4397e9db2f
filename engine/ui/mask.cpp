/*
 * Tells which objects clip their children, by looking for an enabled mask of either kind on one
 * object or up its chain of parents.
 */
#include "engine/ui/mask.h"

#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"

namespace engine::ui {

void Mask::Fields(FieldVisitor& v) {
    v("m_ShowMaskGraphic", m_ShowMaskGraphic);
}

bool IsClipping(const SceneObject& object) {
    for (auto& c : object.Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->Enabled() && !b->IsDestroyed() &&
            (dynamic_cast<Mask*>(b) != nullptr || dynamic_cast<RectMask*>(b) != nullptr))
            return true;
    }
    return false;
}

std::vector<const SceneObject*> ClippingAncestors(const SceneObject& object) {
    std::vector<const SceneObject*> out;
    // Starts at the parent, so a mask doesn't clip the object it sits on. A root gives an empty
    // list.
    for (const SceneObject* p = object.Parent(); p; p = p->Parent())
        if (IsClipping(*p)) out.push_back(p);
    return out;
}

ENGINE_COMPONENT(Mask, "engine::ui::Mask");
ENGINE_COMPONENT(RectMask, "engine::ui::RectMask");

}  // namespace engine::ui

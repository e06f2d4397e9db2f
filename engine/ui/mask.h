#pragma once
// Clipping: children of a mask draw and take hits only inside its rect.
#include <vector>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

// Clips children to its rect; the mask's own graphic draws unless ShowMaskGraphic is off.
class Mask : public Behaviour {
public:
    bool ShowMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool show) { m_ShowMaskGraphic = show; }
    void Fields(FieldVisitor& v) override;

    bool m_ShowMaskGraphic = true;
};

// Rectangular clip without a graphic.
class RectMask : public Behaviour {};

// True when an enabled Mask or RectMask sits on the object.
bool IsClipping(const SceneObject& object);
// The enabled masks strictly above the object (nearest first): their rects clip it.
std::vector<const SceneObject*> ClippingAncestors(const SceneObject& object);

}  // namespace engine::ui

#pragma once
// The canvas a UI hierarchy draws into. Geometry, scaling and drawing belong
// to the UI toolkit; this is the data it reads.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    engine::ui::RenderMode RenderMode() const { return m_RenderMode; }
    void SetRenderMode(engine::ui::RenderMode mode) { m_RenderMode = mode; }
    // The camera of a ScreenSpaceCamera canvas (a Camera component); unset: drawn as an overlay.
    Ref<Component> WorldCamera() const { return m_WorldCamera; }
    void SetWorldCamera(Ref<Component> camera) { m_WorldCamera = std::move(camera); }
    float PlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    const std::string& SortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
    bool OverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    // Set by the canvas scaler; 1 by default.
    float ScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float factor) { m_ScaleFactor = factor; }
    // True when no canvas above it in the hierarchy.
    bool IsRootCanvas() const;
    // The nearest canvas at or above the object; unset when none.
    static Ref<Canvas> Of(const SceneObject& object);
    // Canvases between OnEnable and OnDisable, by creation; the frame's passes read this, never a search.
    static const std::vector<Canvas*>& ActiveList();

    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;

    void Fields(FieldVisitor& v) override;

    // Data field names.
    engine::ui::RenderMode m_RenderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
    Ref<Component> m_WorldCamera;
    float m_PlaneDistance = 100;
    int m_SortingOrder = 0;
    std::string m_SortingLayerName = "Default";
    bool m_OverrideSorting = false;
    float m_ScaleFactor = 1;
};

}  // namespace engine::ui

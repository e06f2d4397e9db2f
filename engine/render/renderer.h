#pragma once
// Base of everything a camera draws: enabled flag, sorting layer and order,
// materials and bounds. Enabled renderers on active objects are listed for
// the software renderer in creation order.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"

namespace engine {

class Material;
struct DrawContext;

class Renderer : public Component {
public:
    ~Renderer() override;

    bool Enabled() const { return EnabledFlag(); }
    void SetEnabled(bool enabled) { SetEnabledFlag(enabled); }

    // An empty or unknown name puts the renderer on "Default", silently.
    std::string SortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    int SortingLayerId() const { return m_SortingLayerID; }
    // An unknown id is kept and sorts as "Default".
    void SetSortingLayerId(int id);
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // The asset; setting it drops the renderer's own copy.
    Ref<Material> SharedMaterial() const { return m_Material; }
    void SetSharedMaterial(Ref<Material> material);
    // The renderer's own copy of the shared material, made on first access
    // (of the type's default material when none is set).
    Ref<Material> GetMaterial();
    // The materials in use (one: the own copy when made, else the shared one).
    std::vector<Ref<Material>> Materials() const;
    // The material drawn with: own copy, shared, or null for the default.
    const Material* DrawMaterial() const;

    // World bounds, from the current world matrix at each call.
    engine::Bounds Bounds() const;
    // In the object's local space.
    virtual engine::Bounds LocalBounds() const { return {}; }

    // Draws into the camera pass. The renderer of an active object, enabled.
    virtual void Draw(const DrawContext&) {}
    // The shader the type draws with when no material is set.
    virtual const char* DefaultShader() const;

    // Enabled renderers on active objects, in creation order.
    static const std::vector<Renderer*>& Active();

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Data field names.
    int m_SortingLayerID = 0;
    std::string m_SortingLayerName;  // read at Awake when data gives a name
    int m_SortingOrder = 0;
    Ref<Material> m_Material;

private:
    Ref<Material> m_Instance;
};

}  // namespace engine

#pragma once
// Sorting layer and order of a whole object at once (its renderers and those
// of all descendants, inactive ones too), keeping the parts' relative order.
// What each renderer had when first seen is cached per object until the next
// scene unload.
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/reflect/enum_info.h"

namespace engine {
class SceneObject;
}

class LayerController : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(LayerDirection, (Min, 0), (Max, 1))

    struct LayerContainer {
        int SortingLayerID = 0;
        std::string SortingLayerName = "Default";
        int SortingOrder = 0;
    };

    // Start-up after the first scene: empties the cache on every scene unload.
    static void Initialize();

    static void SetOrderInLayer(engine::SceneObject& obj, int layer,
                                LayerDirection layerDirection = LayerDirection::Min);
    // The readers throw ArgumentOutOfRangeException for an object without renderers.
    static int GetOrderInLayer(engine::SceneObject& obj, LayerDirection layerDirection = LayerDirection::Min);
    static void SetSortingLayerName(engine::SceneObject& obj, const std::string& Name);
    static void SetSortingLayerID(engine::SceneObject& obj, int ID);
    static int GetSortingLayerID(engine::SceneObject& obj);
    static std::string GetSortingLayerName(engine::SceneObject& obj);
    static void SetInitialParams(engine::SceneObject& obj);
    // Sprite renderers only.
    static void ChangeColor(engine::SceneObject& obj, const engine::Color& color);
    static void DoColor(engine::SceneObject& obj, const engine::Color& color, float Duration);

    // Objects with a cache entry (for tests of the unload reset).
    static int CachedCount();
};

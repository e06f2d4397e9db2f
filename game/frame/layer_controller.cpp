/*
 * Applies sorting and colour changes to an object's whole renderer tree. Calls on an object start
 * with AddSceneObject, which creates or refreshes its cache entry, and then work on the renderers
 * that still exist. The entry also holds the values seen first, which SetInitialParams writes
 * back. Initialize has to run for the cache to be emptied on scene unload; after an unload, the
 * next call on an object takes new snapshots.
 */
#include "game/frame/layer_controller.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/render_tweens.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

ENGINE_COMPONENT(LayerController, "LayerController");

namespace {

struct Entry {
    engine::Ref<engine::SceneObject> owner;  // keeps the key's address from being reused
    std::vector<engine::Ref<engine::Renderer>> renderers;
    // Runs parallel to renderers: initial[i] belongs to renderers[i], so both grow together and
    // destroyed renderers keep their slot.
    std::vector<LayerController::LayerContainer> initial;
};

std::map<const engine::SceneObject*, Entry> s_Cache;
ENGINE_STATIC_RESET([] { s_Cache.clear(); });

void OnSceneUnloaded(engine::Scene) {
    s_Cache.clear();
    engine::Log::Info("LayerController reload");
}

LayerController::LayerContainer Snapshot(const engine::Renderer& r) {
    return {r.SortingLayerId(), r.SortingLayerName(), r.SortingOrder()};
}

// Refresh: renderers found since the last call are appended with their values now.
Entry& AddSceneObject(engine::SceneObject& obj) {
    Entry& e = s_Cache[&obj];
    if (!e.owner) e.owner = engine::Ref<engine::SceneObject>(&obj);
    for (auto& r : obj.GetComponentsInChildren<engine::Renderer>(true)) {
        // A known renderer keeps its first snapshot: seen at order 3 and since moved to 10, it
        // still resets to 3.
        if (std::find(e.renderers.begin(), e.renderers.end(), r) != e.renderers.end()) continue;
        // Read before the next line moves r away.
        e.initial.push_back(Snapshot(*r));
        e.renderers.push_back(std::move(r));
    }
    return e;
}

std::vector<engine::Ref<engine::Renderer>> Live(const Entry& e) {
    std::vector<engine::Ref<engine::Renderer>> out;
    for (const auto& r : e.renderers)
        if (r) out.push_back(r);
    return out;
}

engine::Renderer& First(const Entry& e, const char* what) {
    for (const auto& r : e.renderers)
        if (r) return *r;
    throw engine::ArgumentOutOfRangeException(std::string("LayerController.") + what + ": the object has no renderer");
}

std::vector<engine::Ref<engine::Renderer>> Sorted(const Entry& e, LayerController::LayerDirection d) {
    auto list = Live(e);
    // Min puts the lowest order in front and Max the highest; callers use that front element as
    // the reference, and ties keep the order of discovery.
    std::stable_sort(list.begin(), list.end(), [d](const auto& a, const auto& b) {
        return d == LayerController::LayerDirection::Min ? a->SortingOrder() < b->SortingOrder()
                                                         : a->SortingOrder() > b->SortingOrder();
    });
    return list;
}

}  // namespace

ENGINE_STARTUP(AfterFirstScene, "LayerController", &LayerController::Initialize);

void LayerController::Initialize() {
    auto& unloaded = engine::SceneManager::SceneUnloaded();
    const engine::Action<engine::Scene> handler(&OnSceneUnloaded);
    // Removing first keeps a single subscription if this runs again.
    unloaded.Remove(handler);
    unloaded.Add(handler);
}

void LayerController::SetOrderInLayer(engine::SceneObject& obj, int layer, LayerDirection layerDirection) {
    auto list = Sorted(AddSceneObject(obj), layerDirection);
    if (list.empty()) throw engine::ArgumentOutOfRangeException("LayerController.SetOrderInLayer: the object has no renderer");
    // Taken once before the loop, which changes the front renderer too. Orders 2, 5, 9 with layer
    // 10 become 10, 13, 17 for Min (difference -8) and 3, 6, 10 for Max (difference -1).
    const int difference = list.front()->SortingOrder() - layer;
    for (auto& r : list) r->SetSortingOrder(r->SortingOrder() - difference);
}

int LayerController::GetOrderInLayer(engine::SceneObject& obj, LayerDirection layerDirection) {
    auto list = Sorted(AddSceneObject(obj), layerDirection);
    if (list.empty()) throw engine::ArgumentOutOfRangeException("LayerController.GetOrderInLayer: the object has no renderer");
    return list.front()->SortingOrder();
}

void LayerController::SetSortingLayerName(engine::SceneObject& obj, const std::string& Name) {
    for (auto& r : Live(AddSceneObject(obj))) r->SetSortingLayerName(Name);
}

void LayerController::SetSortingLayerID(engine::SceneObject& obj, int ID) {
    for (auto& r : Live(AddSceneObject(obj))) r->SetSortingLayerId(ID);
}

int LayerController::GetSortingLayerID(engine::SceneObject& obj) {
    // Answers for the first surviving renderer only; the others may be on different layers.
    return First(AddSceneObject(obj), "GetSortingLayerID").SortingLayerId();
}

std::string LayerController::GetSortingLayerName(engine::SceneObject& obj) {
    return First(AddSceneObject(obj), "GetSortingLayerName").SortingLayerName();
}

void LayerController::SetInitialParams(engine::SceneObject& obj) {
    // For an object without a cache entry this takes the snapshot now, so the loop writes back the
    // present values and nothing changes.
    Entry& e = AddSceneObject(obj);
    for (size_t i = 0; i < e.renderers.size(); ++i) {
        auto& r = e.renderers[i];
        if (!r) continue;
        r->SetSortingLayerId(e.initial[i].SortingLayerID);
        r->SetSortingOrder(e.initial[i].SortingOrder);
    }
}

void LayerController::ChangeColor(engine::SceneObject& obj, const engine::Color& color) {
    for (auto& r : Live(AddSceneObject(obj)))
        if (auto sprite = r.As<engine::SpriteRenderer>()) sprite->SetColor(color);
}

void LayerController::DoColor(engine::SceneObject& obj, const engine::Color& color, float Duration) {
    // Tweens the material rather than the sprite colour, so it also reaches renderers that are not
    // sprites and skips those without a material.
    for (auto& r : Live(AddSceneObject(obj)))
        if (auto material = r->GetMaterial()) engine::tween::Color(*material, color, Duration);
}

int LayerController::CachedCount() {
    return static_cast<int>(s_Cache.size());
}

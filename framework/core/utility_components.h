#pragma once
// Small components and markers of the framework's toolbox.
#include <string>

#include "engine/core/component.h"

namespace engine {
class FieldVisitor;
}  // namespace engine

namespace Zell {

// Marks text fields that hold a scene name (for the editor's scene picker); no behaviour.
struct SceneNameAttribute {};

namespace Utility {

struct UsedAssemblies {
    static constexpr const char* custom = "game";
    static constexpr const char* custom_editor = "game-Editor";
    static constexpr const char* zell_ads_editor = "Zell.ADS-Editor";
    static constexpr const char* asset_bundles = "Zell.AssetBundles";
    static constexpr const char* asset_bundles_editor = "Zell.AssetBundles-Editor";
    static constexpr const char* video = "Zell.VideoModule";
};

// Scene events call OnStart to destroy the object after `seconds` of scaled time.
class DestroyWithDelay : public engine::Behaviour {
public:
    void OnStart();
    void Fields(engine::FieldVisitor& v) override;

    float seconds = 3;
};

// Logs that the object is obsolete and deactivates it when it starts.
class ObsoletedPrefabComponent : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;

    std::string comment;

protected:
    void Start() override;
};

}  // namespace Utility
}  // namespace Zell

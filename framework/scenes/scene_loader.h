#pragma once
// The game's typed front of the scene loader: scenes named by Zell::Scenes
// values, the active-scene-changed event in those values, and the optional
// splash movie before the first scene.
#include <functional>
#include <optional>
#include <string>

#include "engine/events/action.h"
#include "engine/scene/scene.h"
#include "engine/services/ads.h"
#include "framework/scenes/scene_loader_base.h"
#include "framework/scenes/scenes.h"

namespace Zell {

class SceneLoader : public SceneManagement::SceneLoaderBase {
public:
    // The scene left and the scene entered.
    using OnSceneLoadedDelegate = engine::Action<Scenes, Scenes>;

    // The name forms of the base stay reachable.
    using SceneLoaderBase::SimulateTransition;
    using SceneLoaderBase::SwitchToScene;

    // A negative duration means the settings' transition duration.
    static TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration = -1);
    // The load mode is ignored: the loader always replaces the whole scene.
    static TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration, engine::LoadMode mode);
    [[deprecated("transition methods are obsolete")]] static TransitionPtr SwitchToScene(
        Scenes target_scene, SceneManagement::TransitionMethod transition_type, float fade_duration = -1,
        engine::LoadMode mode = engine::LoadMode::Single);

    // The active scene; None when its name is no value's name.
    static Scenes GetCurrentScene();
    // Case is ignored; None for names that are no value's name.
    static Scenes ToScene(const std::string& name);

    // Fades out and in without changing the scene; with `show_ads` a ready
    // interstitial shows while the screen is dark.
    static TransitionPtr SimulateTransition(engine::Action<> on_screen_obscured, bool show_ads = true,
                                            float override_duration = -1);

    // Both last until the end of the scene.
    static void OverrideBannerSettings(
        std::optional<bool> visible = std::nullopt,
        engine::ads::BannerPosition pos = engine::ads::BannerPosition::Undefined);

    // Raised on every change of the active scene, not only the loader's.
    static void AddOnSceneLoaded(const OnSceneLoadedDelegate& handler);
    static void RemoveOnSceneLoaded(const OnSceneLoadedDelegate& handler);
    // Whether the engine notification is hooked (exactly while handlers exist).
    static bool IsSceneLoadedHooked();

private:
    static void SceneLoadedReady(engine::Scene last, engine::Scene next);
};

namespace SceneManagement {

// Start-up before the first scene: plays the settings' splash movie, if any.
class SplashMovie {
public:
    static void Play();
};

}  // namespace SceneManagement

}  // namespace Zell

/*
 * Translates Scenes values into the scene names SceneLoaderBase works with and leaves the
 * transitions to it. In the other direction it relays the engine's active scene change as a typed
 * event, through one engine hook shared by all handlers. The handler list and the hook flag live
 * together in one FrontState, so adding, removing and raising must all go through State(). Banner
 * overrides, adverts in simulated transitions and the splash movie are passed on to the ads
 * manager and the movie player.
 */
#include "framework/scenes/scene_loader.h"

#include "engine/base/static_reset.h"
#include "engine/runtime/runtime.h"
#include "engine/services/movie.h"
#include "framework/ads/ads_manager.h"
#include "framework/core/utils.h"
#include "framework/core/zell_settings.h"

namespace Zell {

namespace {

struct FrontState {
    engine::Event<Scenes, Scenes> onSceneLoaded;
    bool hooked = false;
};

// Created on first use. A reset assigns into the same object, so its address stays valid as part
// of the hook's action key.
FrontState& State() {
    static FrontState state;
    return state;
}

// The engine forgets its own notification handlers on reset.
ENGINE_STATIC_RESET([] { State() = FrontState{}; });

}  // namespace

SceneLoader::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene, float fade_duration) {
    return SceneLoaderBase::SwitchToScene(SceneName(target_scene), fade_duration);
}

SceneLoader::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene, float fade_duration,
                                                      engine::LoadMode) {
    return SceneLoaderBase::SwitchToScene(SceneName(target_scene), fade_duration);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
SceneLoader::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene,
                                                      SceneManagement::TransitionMethod transition_type,
                                                      float fade_duration, engine::LoadMode mode) {
    return SceneLoaderBase::SwitchToScene(SceneName(target_scene), transition_type, fade_duration, mode);
}
#pragma GCC diagnostic pop

Scenes SceneLoader::GetCurrentScene() {
    return ToScene(GetCurrentSceneName());
}

Scenes SceneLoader::ToScene(const std::string& name) {
    return Utils::ToEnum(name, Scenes::None);
}

SceneLoader::TransitionPtr SceneLoader::SimulateTransition(engine::Action<> on_screen_obscured, bool show_ads,
                                                           float override_duration) {
    // Stays empty when adverts are not wanted or none is ready. Readiness is checked at the time
    // of this call, not when the screen goes dark.
    engine::Action<> show;
    if (show_ads && AdsManager::IsAdReady(engine::ads::AdType::Interstitial))
        show = engine::Action<>(&AdsManager::ShowInterstitial);
    return SceneLoaderBase::SimulateTransition(std::move(on_screen_obscured), std::move(show),
                                               override_duration);
}

void SceneLoader::OverrideBannerSettings(std::optional<bool> visible, engine::ads::BannerPosition pos) {
    AdsManager::SetBannerPosition(pos);
    // Without a value only the position changes and the banner's visibility stays as it was.
    if (!visible) return;
    if (*visible)
        AdsManager::ShowSmallBanner();
    else
        AdsManager::HideSmallBanner();
}

// ---- active scene changes ----

namespace {

void Unhook() {
    auto& state = State();
    if (!state.hooked) return;
    state.hooked = false;
    // Removal goes by the key, the state's address plus the name, so the lambda here is only a
    // filler and is not the one that was added.
    engine::SceneManager::ActiveSceneChanged().Remove(engine::Action<engine::Scene, engine::Scene>(
        engine::ActionKey(&state, "SceneLoadedReady"), [](engine::Scene, engine::Scene) {}));
}

}  // namespace

void SceneLoader::AddOnSceneLoaded(const OnSceneLoadedDelegate& handler) {
    if (!handler) return;
    auto& state = State();
    // Only the first handler installs the engine hook; a second hook would raise the event twice
    // for each change.
    if (state.onSceneLoaded.Count() == 0 && !state.hooked) {
        state.hooked = true;
        engine::SceneManager::ActiveSceneChanged().Add(engine::Action<engine::Scene, engine::Scene>(
            engine::ActionKey(&state, "SceneLoadedReady"),
            [](engine::Scene last, engine::Scene next) { SceneLoadedReady(last, next); }));
    }
    state.onSceneLoaded.Add(handler);
}

void SceneLoader::RemoveOnSceneLoaded(const OnSceneLoadedDelegate& handler) {
    auto& state = State();
    // An unknown handler changes nothing, so the hook is dropped only after a real removal empties
    // the list.
    if (!state.onSceneLoaded.Remove(handler)) return;
    if (state.onSceneLoaded.Count() == 0) Unhook();
}

bool SceneLoader::IsSceneLoadedHooked() {
    return State().hooked;
}

// Handlers receive None for an invalid scene and also for one whose name matches no Scenes value.
void SceneLoader::SceneLoadedReady(engine::Scene last, engine::Scene next) {
    // A scene that is gone has no name any more.
    const Scenes from = last.IsValid() ? ToScene(last.Name()) : Scenes::None;
    const Scenes to = next.IsValid() ? ToScene(next.Name()) : Scenes::None;
    State().onSceneLoaded.Invoke(from, to);
}

// ---- splash ----

void SceneManagement::SplashMovie::Play() {
    const std::string& path = ZellSettings::settings().splash_video_path;
    // An empty path means no splash movie, and start-up simply goes on.
    if (path.empty()) return;
    engine::MoviePlayer::Play(path, engine::Color(1, 1, 1, 1), false, engine::MovieScaling::FillCrop);
}

ENGINE_STARTUP(BeforeFirstScene, "Zell::SceneManagement::SplashMovie", &SceneManagement::SplashMovie::Play);

}  // namespace Zell

/*
 * Keeps one pause state fed from two sides, user calls through SetPause and application
 * notifications through OnApplicationPause. Both end in ApplyPauseState, which sets the time scale
 * and sound, starts the routine that holds the scale at 0, and raises the event. Tweens are paused
 * by a handler of that same event, registered at start-up, so they follow either source. A user
 * pause clears allowAppPause, which makes the application side stand back until the user resumes.
 */
#include "framework/core/pause_manager.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/audio/source.h"
#include "engine/base/static_reset.h"
#include "engine/time/time.h"
#include "engine/runtime/runtime.h"
#include "framework/ads/ads_interop.h"
#include "framework/core/application_event_agent.h"
#include "framework/core/awake_static.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/safe_event.h"
#include "framework/core/zell_debug.h"

namespace Zell {

namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

struct PauseState {
    SafeEventPtr<bool> pauseEvent = std::make_shared<SafeEvent<engine::Action<bool>>>();
    bool pauseState = false;
    bool allowAppPause = true;
};

PauseState s_Pause;
std::optional<std::vector<engine::tween::Tween>> s_PausedTweens;

ENGINE_STATIC_RESET([] {
    s_Pause = PauseState{};
    s_PausedTweens.reset();
});

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void PauseManager::AddOnPause(const Handler& handler) {
    s_Pause.pauseEvent = s_Pause.pauseEvent + handler;
}

void PauseManager::RemoveOnPause(const Handler& handler) {
    s_Pause.pauseEvent = s_Pause.pauseEvent - handler;
}

void PauseManager::StaticAwake() {
    AwakeStatic::Done<PauseManager>();
    ApplicationEventAgent::AddOnPause(Handler(&PauseManager::OnApplicationPause));
}

void PauseManager::SetPause(bool pause) {
    // The flag is the opposite of the user pause, so equal values mean a change. SetPause(true)
    // with the flag true clears it; a second SetPause(true) finds it false and neither changes nor
    // logs anything.
    if (pause == s_Pause.allowAppPause) {
        s_Pause.allowAppPause = !pause;
        ZellDebugExtensions::Log(ZellDebug::SceneLoader,
                                 std::string("App pause ") + (pause ? "locked" : "unlocked"));
    }
    // If the application had already paused the game, this call changes nothing more, but the lock
    // set above now keeps the application's resume from ending the pause.
    ApplyPauseState(pause);
}

void PauseManager::TogglePause() {
    // Toggles the actual state, whichever side set it, so it also ends a pause that came from the
    // application.
    SetPause(!s_Pause.pauseState);
}

bool PauseManager::IsPaused() {
    return s_Pause.pauseState;
}

bool PauseManager::AllowAppPause() {
    return s_Pause.allowAppPause;
}

void PauseManager::ApplyPauseState(bool newState) {
    if (newState == s_Pause.pauseState) return;
    // Set before the routine starts and the event is raised, because both the routine and handlers
    // calling IsPaused read it.
    s_Pause.pauseState = newState;
    // A resume always comes back to 1, whatever the scale was before the pause.
    engine::Time::SetTimeScale(newState ? 0.0f : 1.0f);
    engine::audio::Listener::SetPaused(newState);
    if (newState) CoroutineHandler::Start(std::make_shared<UpdateTimeScale>());
    if (auto ev = s_Pause.pauseEvent) ev->Invoke(newState);
}

void PauseManager::OnApplicationPause(bool paused) {
    if (!s_Pause.allowAppPause || ADS::Core::AdsInterop::isFullscreenAdVisible()) return;
    ZellDebugExtensions::Log(ZellDebug::SceneLoader, std::string("App pause changed to ") + BoolText(paused) +
                                                         " (application pause event)");
    ApplyPauseState(paused);
}

bool PauseManager::UpdateTimeScale::MoveNext() {
    // The first call only starts the wait, so the scale is first written again after a physics
    // step has passed. Reset restores this first wait.
    if (!m_Waiting) {
        m_Waiting = true;
        return true;
    }
    // The routine ends without touching the scale, which ApplyPauseState has already set back to
    // 1.
    if (!IsPaused()) return false;
    engine::Time::SetTimeScale(0.0f);
    return true;
}

namespace Initialize {

void TweenInit::InitDefault() {
    AwakeStatic::Done<TweenInit>();
    engine::tween::Settings::safeMode = true;
    engine::tween::Settings::logLevel = engine::tween::LogLevel::Errors;
    PauseManager::AddOnPause(PauseManager::Handler(&TweenInit::OnPause));
}

void TweenInit::OnPause(bool paused) {
    if (paused) {
        // Taken before PauseAll to tell tweens that were already paused from those stopped here.
        // With A paused and B and C running, the list before is A, the list after is A, B, C, and
        // only B and C are kept for the resume.
        auto before = engine::tween::PausedTweens();
        if (engine::tween::PauseAll() == 0) return;
        std::vector<engine::tween::Tween> stopped;
        for (auto& t : engine::tween::PausedTweens())
            if (std::find(before.begin(), before.end(), t) == before.end()) stopped.push_back(t);
        s_PausedTweens = std::move(stopped);
        return;
    }
    if (!s_PausedTweens) return;
    // Moving the vector out leaves the optional set, so it is reset explicitly. This happens
    // before any tween plays, so pausedTweens is already unset by then.
    auto tweens = std::move(*s_PausedTweens);
    s_PausedTweens.reset();
    for (auto& t : tweens) t.Play();
}

const std::optional<std::vector<engine::tween::Tween>>& TweenInit::pausedTweens() {
    return s_PausedTweens;
}

}  // namespace Initialize

ENGINE_STARTUP(AfterFirstScene, "Zell::PauseManager", &PauseManager::StaticAwake);
ENGINE_STARTUP(AfterFirstScene, "Zell::Initialize::TweenInit", &Initialize::TweenInit::InitDefault);

}  // namespace Zell

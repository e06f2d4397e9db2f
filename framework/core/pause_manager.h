#pragma once
// The game pause: time scale 0, the sound output paused, an OnPause event.
// It follows the application's pause notifications unless a user pause holds
// it, and ignores them while a full-screen advert covers the screen.
#include <optional>
#include <vector>

#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace Zell {

class PauseManager {
public:
    using Handler = engine::Action<bool>;

    // Handlers (bool paused), called when the pause state changes.
    static void AddOnPause(const Handler& handler);
    static void RemoveOnPause(const Handler& handler);

    // Gated start-up routine: from here on application pauses are followed.
    static void StaticAwake();

    // A user pause: while it is on, application pause notifications are ignored.
    static void SetPause(bool pause);
    static void TogglePause();
    static bool IsPaused();
    static bool AllowAppPause();

    // The state change itself; nothing happens when the state is unchanged.
    static void ApplyPauseState(bool newState);

    // Holds the time scale at 0 after every physics step while paused (other
    // code may have set it meanwhile); ends at the first step after the resume.
    class UpdateTimeScale : public engine::IEnumerator {
    public:
        bool MoveNext() override;
        engine::Yield Current() const override { return fixedDelay; }
        void Reset() override { m_Waiting = false; }

        engine::WaitForFixedUpdate fixedDelay;

    private:
        bool m_Waiting = false;
    };

private:
    static void OnApplicationPause(bool paused);
};

namespace Initialize {

// Tween defaults, and pausing and resuming exactly the tweens a game pause stopped.
class TweenInit {
public:
    static void InitDefault();
    static void OnPause(bool paused);

    // The tweens the last game pause stopped; unset when none wait for a resume.
    static const std::optional<std::vector<engine::tween::Tween>>& pausedTweens();
};

}  // namespace Initialize
}  // namespace Zell

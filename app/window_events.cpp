#include "app/window_events.h"

#include <SDL2/SDL.h>

#include "engine/base/log.h"
#include "engine/runtime/runtime.h"

WindowSignal ToWindowSignal(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return WindowSignal::Closed;
        case SDL_APP_WILLENTERBACKGROUND:
            return WindowSignal::Minimised;
        case SDL_APP_DIDENTERFOREGROUND:
            return WindowSignal::Restored;
        case SDL_WINDOWEVENT:
            break;
        default:
            return WindowSignal::None;
    }
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowSignal::FocusGained;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowSignal::FocusLost;
        // Not HIDDEN/SHOWN: a new window is hidden, then shown, before anyone sees it.
        case SDL_WINDOWEVENT_MINIMIZED:
            return WindowSignal::Minimised;
        case SDL_WINDOWEVENT_RESTORED:
            return WindowSignal::Restored;
        case SDL_WINDOWEVENT_CLOSE:
            return WindowSignal::Closed;
        default:
            return WindowSignal::None;
    }
}

void ApplicationEvents::Apply(WindowSignal signal) {
    switch (signal) {
        case WindowSignal::FocusGained:
        case WindowSignal::FocusLost: {
            const bool focused = signal == WindowSignal::FocusGained;
            if (focused == m_Focused) return;
            m_Focused = focused;
            m_Runtime.SetApplicationFocus(focused);
            engine::Log::Info(focused ? "tibbystar: window focused" : "tibbystar: window lost focus");
            return;
        }
        case WindowSignal::Minimised:
        case WindowSignal::Restored: {
            const bool paused = signal == WindowSignal::Minimised;
            if (paused == m_Paused) return;
            m_Paused = paused;
            m_Runtime.SetApplicationPaused(paused);
            engine::Log::Info(paused ? "tibbystar: window minimised, game paused"
                                     : "tibbystar: window restored, game resumed");
            return;
        }
        case WindowSignal::Closed:
            if (!m_Runtime.IsQuitting()) {
                engine::Log::Info("tibbystar: window closed, quitting");
                m_Runtime.Quit();
            }
            return;
        case WindowSignal::None:
            return;
    }
}

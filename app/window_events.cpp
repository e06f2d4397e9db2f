/*
 * Sorts SDL events into two streams and reports which UI elements a click can reach.
 * ToWindowSignal reduces an event to a signal, and ApplicationEvents::Apply passes real changes of
 * focus, pause and quit on to the runtime. InputEvents::Forward hands mouse, finger, key and text
 * events to the platform input, and EndPump must follow each batch to close the input frame. The
 * click target functions stand apart: they read the live scene, write the result as text and
 * compare two results.
 */
#include "app/window_events.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/runtime/runtime.h"

namespace {

// SDL2 keeps ASCII key codes; the others map onto the engine's numbering.
bool MapKey(SDL_Keycode key, engine::KeyCode& out) {
    // The cast is enough here because SDL sets a high bit on the codes of keys without a
    // character, so arrows and function keys cannot fall into this range.
    if (key >= 0 && key < 128) {
        out = static_cast<engine::KeyCode>(key);
        return true;
    }
    switch (key) {
        case SDLK_UP:
            out = engine::KeyCode::UpArrow;
            return true;
        case SDLK_DOWN:
            out = static_cast<engine::KeyCode>(274);
            return true;
        case SDLK_RIGHT:
            out = static_cast<engine::KeyCode>(275);
            return true;
        case SDLK_LEFT:
            out = static_cast<engine::KeyCode>(276);
            return true;
        // The Android back button acts as Escape.
        case SDLK_AC_BACK:
            out = engine::KeyCode::Escape;
            return true;
        default:
            break;
    }
    // SDL numbers F1 to F12 without gaps, so the offset carries over: F5 is 4 past F1 and gives
    // 286.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        out = static_cast<engine::KeyCode>(282 + (key - SDLK_F1));
        return true;
    }
    // `out` is left unwritten here, so a caller may read it only after true.
    return false;
}

}  // namespace

WindowSignal ToWindowSignal(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return WindowSignal::Closed;
        // Going to the background on a phone shares the pause path of a minimised desktop window.
        case SDL_APP_WILLENTERBACKGROUND:
            return WindowSignal::Minimised;
        case SDL_APP_DIDENTERFOREGROUND:
            return WindowSignal::Restored;
        case SDL_WINDOWEVENT:
            break;
        default:
            return WindowSignal::None;
    }
    // Only SDL_WINDOWEVENT gets this far. SDL_Event is a union, so its `window` member may not be
    // read for other types.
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

// Focus and pause are tracked separately, so a window that loses focus and is then minimised
// causes both runtime calls. The state starts as focused and not paused, which means a first
// FocusGained or Restored changes nothing and is dropped.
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
            // Closing the last window makes SDL send both a close event and SDL_QUIT, and both
            // arrive here as Closed. Asking the runtime keeps the second from quitting again.
            if (!m_Runtime.IsQuitting()) {
                engine::Log::Info("tibbystar: window closed, quitting");
                m_Runtime.Quit();
            }
            return;
        case WindowSignal::None:
            return;
    }
}

// A finger that is already listed keeps its id, so a repeated down event adds no second entry.
int InputEvents::FingerDown(SDL_FingerID finger) {
    for (auto& [f, id] : m_Fingers)
        if (f == finger) return id;
    // Counts up until no listed finger holds the id. With 0 and 2 in use, the new finger gets 1.
    int id = 0;
    while (std::any_of(m_Fingers.begin(), m_Fingers.end(), [id](const auto& p) { return p.second == id; })) ++id;
    m_Fingers.emplace_back(finger, id);
    return id;
}

// -1 for a finger that never came down.
int InputEvents::FingerId(SDL_FingerID finger) const {
    for (auto& [f, id] : m_Fingers)
        if (f == finger) return id;
    return -1;
}

// Drops the finger's entry, which frees its touch id for the next finger down. An unknown finger
// changes nothing.
void InputEvents::FingerUp(SDL_FingerID finger) {
    m_Fingers.erase(std::remove_if(m_Fingers.begin(), m_Fingers.end(),
                                   [finger](const auto& p) { return p.first == finger; }),
                    m_Fingers.end());
}

// Returning false also leaves m_Forwarded alone, so a pump of ignored events ends no input frame.
bool InputEvents::Forward(const SDL_Event& e) {
    const float h = static_cast<float>(m_Height);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Touch screens also send mouse events made from the touches; the touches count.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            // Screen coordinates run from the bottom-left, y up.
            engine::PlatformInput::MouseMove({static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            // The engine's order is left 0, right 1; the middle button and any extra side buttons
            // all become 2.
            const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                               : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : 2;
            engine::PlatformInput::MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                               {static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window, y down.
            const engine::Vector2 at{e.tfinger.x * static_cast<float>(m_Width), h - e.tfinger.y * h};
            // In a 1280 x 720 window a finger at (0.25, 0.25) gives (320, 540): x is scaled by the
            // width, y is scaled by the height and then flipped.
            if (e.type == SDL_FINGERDOWN) {
                engine::PlatformInput::TouchEvent(FingerDown(e.tfinger.fingerId), engine::TouchPhase::Began, at);
                break;
            }
            const int id = FingerId(e.tfinger.fingerId);
            // Without a recorded down event there is no touch id to move or end, so the event is
            // dropped.
            if (id < 0) return false;
            if (e.type == SDL_FINGERMOTION) {
                engine::PlatformInput::TouchEvent(id, engine::TouchPhase::Moved, at);
            } else {
                // The end is sent under the finger's own id before FingerUp releases that id for
                // reuse.
                engine::PlatformInput::TouchEvent(id, engine::TouchPhase::Ended, at);
                FingerUp(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            engine::KeyCode key;
            // Auto-repeat of a held key is no new press. Repeated characters still arrive, since
            // SDL sends them separately as SDL_TEXTINPUT. `key` has no value until MapKey returns
            // true.
            if (e.key.repeat || !MapKey(e.key.keysym.sym, key)) return false;
            engine::PlatformInput::Key(key, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            engine::PlatformInput::Text(e.text.text);
            break;
        default:
            return false;
    }
    m_Forwarded = true;
    return true;
}

void InputEvents::EndPump() {
    // The flag covers one pump only and is cleared below, so the next pump has to forward
    // something itself to end a frame.
    if (!m_Forwarded) return;
    m_Forwarded = false;
    engine::PlatformInput::EndFrame();
}

std::vector<ClickTarget> ClickTargets() {
    std::vector<ClickTarget> out;
    for (const auto& c : engine::FindObjectsOfType<engine::Component>()) {
        // The test runs per component, so an object with two enabled click handlers is listed
        // twice.
        if (!c || !c->IsHookEnabled() || !dynamic_cast<engine::ui::IPointerClick*>(c.Get())) continue;
        // A handler that is not a Selectable has no interactable state and passes.
        if (auto* s = dynamic_cast<engine::ui::Selectable*>(c.Get()); s && !s->IsInteractable()) continue;
        const engine::SceneObject& o = c->GetSceneObject();
        auto* rect = dynamic_cast<const engine::RectTransform*>(&o.GetTransform());
        if (!rect) continue;
        const engine::Vector3 centre = rect->Position();
        const engine::ui::Canvas* root = nullptr;
        // The walk goes on to the top of the hierarchy and each canvas found replaces the last, so
        // nested canvases yield the outermost one.
        for (auto* t = &o.GetTransform(); t; t = t->Parent())
            if (auto canvas = t->GetSceneObject().GetComponent<engine::ui::Canvas>()) root = canvas.Get();
        engine::Vector2 screen{centre.x, centre.y};
        // Only a camera-space canvas needs projecting. Otherwise the element's position already
        // serves as its screen position.
        if (root && root->RenderMode() == engine::ui::RenderMode::ScreenSpaceCamera && root->WorldCamera())
            if (auto* camera = dynamic_cast<engine::Camera*>(root->WorldCamera().Get()))
                screen = engine::Vector2(camera->WorldToScreenPoint(centre));
        // Only what a press at its centre reaches: not under a cover, not scaled away.
        const auto hits = engine::ui::EventSystem::RaycastGraphics(screen);
        // Only the front hit counts. It may be the element itself or a descendant, so a button
        // whose label lies on top is still reached, while one behind another object's graphic is
        // not.
        bool reached = false;
        if (!hits.empty())
            for (const engine::SceneObject* h = hits.front().object.Get(); h && !reached; h = h->Parent())
                reached = h == &o;
        if (!reached) continue;
        // The casts cut off fractions: 100.9 becomes 100.
        out.push_back({o.Path(), static_cast<int>(screen.x), static_cast<int>(screen.y)});
    }
    return out;
}

std::string ClickTargetsText(const std::vector<ClickTarget>& targets) {
    std::string out;
    for (const auto& t : targets) {
        if (!out.empty()) out += " | ";
        out += t.path + "@" + std::to_string(t.x) + "," + std::to_string(t.y);
    }
    return out;
}

// Entries are compared by index, so the same elements in another order count as different. The
// limit is inclusive: with `pixels` 2, a move from 10 to 12 is no difference, but 10 to 13 is. The
// size check comes first and keeps b[i] in range.
bool ClickTargetsDiffer(const std::vector<ClickTarget>& a, const std::vector<ClickTarget>& b, int pixels) {
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || std::abs(a[i].x - b[i].x) > pixels || std::abs(a[i].y - b[i].y) > pixels)
            return true;
    return false;
}

/*
 * Passes vibration requests to a static Java class on Android, provided the player's setting
 * allows it. The public calls go through CallNative, which checks the platform, loads the setting
 * on first need and creates the class handle lazily. A missing class or a failed call turns
 * vibration off until the state is reset. SetEnabled changes the setting and informs the
 * listeners.
 */
#include "framework/services/vibration.h"

#include <exception>
#include <optional>
#include <string>

#include "engine/android/java.h"
#include "engine/base/static_reset.h"
#include "engine/store/key_value_store.h"
#include "framework/core/catched_exception.h"
#include "framework/core/next_frame_call.h"

namespace Zell {
namespace {

struct State {
    int valid_state = Vibration::code_unknown;
    std::optional<engine::android::JavaClass> native_android_class;
    std::vector<Vibration::Handler> onVibroEnabled;
};

State& S() {
    // Built on first use, so it is ready even when called during the static initialisation of
    // another source file.
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] { S() = State{}; });

}  // namespace

void Vibration::ReadState() {
    // Reads the store only while the state is unknown, so code_invalid is not overwritten. No
    // stored value means enabled; any value but code_enabled means disabled.
    if (S().valid_state == code_unknown)
        S().valid_state = engine::Store().GetInt(settings_enabled, code_enabled) == code_enabled
                              ? code_enabled
                              : code_disabled;
}

bool Vibration::IsEnabled() {
    ReadState();
    return S().valid_state == code_enabled;
}

int Vibration::valid_state() {
    // Does not load the setting, so it can still answer code_unknown where IsEnabled would not.
    return S().valid_state;
}

void Vibration::SetEnabled(bool enabled, bool save_settings) {
    if (save_settings) {
        engine::Store().SetInt(settings_enabled, enabled ? 1 : 0);
        NextFrameCall::SavePrefs();
    }
    // An invalid state stays, though the choice is still saved on request and the listeners are
    // still told.
    if (S().valid_state != code_invalid) S().valid_state = enabled ? code_enabled : code_disabled;
    // A multicast call: a throwing handler ends the raise.
    try {
        // Copied so that a handler may add or remove handlers during the raise.
        auto handlers = S().onVibroEnabled;
        for (auto& h : handlers) h(enabled);
    } catch (const std::exception& e) {
        Utils::LogException(e, "Vibration");
    }
}

template <class... Args>
void Vibration::CallNative(const char* method, Args&&... args) {
    if (!IsAllowPlatform(engine::App::Platform())) return;
    ReadState();
    if (S().valid_state != code_enabled) return;
    try {
        auto& handle = S().native_android_class;
        if (!handle) handle.emplace(native_android_class_name);
        // A device without the plug-in simply has no vibration: quiet, for the rest of the run.
        if (handle->IsMissing()) {
            S().valid_state = code_invalid;
            return;
        }
        handle->InvokeStatic(method, std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        Utils::LogException(e,
                            std::string("Vibration: ") + native_android_class_name + " class not found!\n");
        S().valid_state = code_invalid;
    }
}

void Vibration::Vibrate(int64_t milliseconds) {
    CallNative("Vibrate", milliseconds);
}

void Vibration::VibratePattern(const std::vector<int64_t>& pattern) {
    CallNative("VibratePattern", pattern);
}

void Vibration::Cancel() {
    // Passes the same checks as a vibration, so it has to come before SetEnabled(false) to have an
    // effect.
    CallNative("Stop");
}

bool Vibration::IsAllowPlatform(engine::RuntimePlatform platform) {
    return platform == engine::RuntimePlatform::Android;
}

void Vibration::AddOnVibroEnabled(const Handler& handler) {
    // Duplicates are kept, and a removal takes out just the first match, so each add needs its own
    // remove.
    if (handler) S().onVibroEnabled.push_back(handler);
}

void Vibration::RemoveOnVibroEnabled(const Handler& handler) {
    auto& list = S().onVibroEnabled;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == handler) {
            list.erase(it);
            return;
        }
    }
}

}  // namespace Zell

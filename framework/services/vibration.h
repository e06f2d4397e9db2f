#pragma once
// The player's vibration setting and the bridge to the Android vibration
// plug-in. The bridge switches itself off for the rest of the run after its
// first failing call.
#include <cstdint>
#include <vector>

#include "engine/platform/app.h"
#include "engine/events/action.h"

namespace Zell {

class Vibration {
public:
    using Handler = engine::Action<bool>;

    static constexpr const char* native_android_class_name = "com.zellplugins.nativevibration.Vibration";
    static constexpr const char* settings_enabled = "vibroEnabled";
    static constexpr int code_invalid = -5;
    static constexpr int code_unknown = -1;
    static constexpr int code_disabled = 0;
    static constexpr int code_enabled = 1;

    // Reads the stored setting on first use; false once the plug-in proved unusable.
    static bool IsEnabled();
    // Raises OnVibroEnabled also when the plug-in is unusable (the state then stays invalid).
    static void SetEnabled(bool enabled, bool save_settings = false);

    static void Vibrate(int64_t milliseconds);
    static void VibratePattern(const std::vector<int64_t>& pattern);
    static void Cancel();

    static bool IsAllowPlatform(engine::RuntimePlatform platform);

    static void AddOnVibroEnabled(const Handler& handler);
    static void RemoveOnVibroEnabled(const Handler& handler);

    // -1 unread, 0 off, 1 on, -5 unusable.
    static int valid_state();

private:
    template <class... Args>
    static void CallNative(const char* method, Args&&... args);
    static void ReadState();
};

}  // namespace Zell

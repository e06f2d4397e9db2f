#pragma once
// Framework log lines tagged "Zell <Category> ► "; information lines print only
// while their category is switched on. Warnings, errors and exceptions always print.
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/base/type_name.h"
#include "engine/reflect/enum_info.h"

namespace Zell::Utility {

enum class ZellDebug : int32_t {
    Game = 0,
    ADS = 1,
    Audio = 2,
    Analytics = 3,
    AssetBundles = 4,
    // 5 is reserved and names no category.
    SceneLoader = 6,
    Localization = 7,
};
ENGINE_ENUM_NAMES(ZellDebug, Game, ADS, Audio, Analytics, AssetBundles, SceneLoader, Localization)

class ZellDebugExtensions {
public:
    static constexpr int kCategoryCount = 8;

    static bool IsEnabled(ZellDebug type);
    static void SetEnabled(ZellDebug type, bool on);
    static std::string GetTag(ZellDebug type);

    static void Log(ZellDebug type, const std::string& message);
    // The target's dynamic short type name goes right before the message; pointers
    // name what they point at.
    template <class Target>
    static void Log(ZellDebug type, const Target& target, const std::string& message) {
        if (!IsEnabled(type)) return;
        if constexpr (std::is_pointer_v<Target>)
            LogTyped(type, target ? engine::ShortTypeName(typeid(*target)) : std::string(), message);
        else
            LogTyped(type, engine::ShortTypeName(typeid(target)), message);
    }
    static void Warning(ZellDebug type, const std::string& message);
    static void Error(ZellDebug type, const std::string& message);
    static void Exception(ZellDebug type, const std::string& message, const std::exception& e);

    // The hidden menu's "Debug Zell" toggle: every category forced on, or all back to default.
    static bool ToggleShownOn();
    static void OnDebugToggleChanged(bool on);

    // 0 = default switch, 1 = forced on, anything else = forced off.
    static uint8_t debugMode[kCategoryCount];

private:
    static void LogTyped(ZellDebug type, const std::string& typeName, const std::string& message);
};

}  // namespace Zell::Utility

/*
 * Decides for each category whether information lines print, and puts the category tag before log
 * text. One byte per category holds an override, and 0 hands the decision to DefaultSwitch. Public
 * calls that take a category go through Index, directly or by way of IsEnabled or GetTag, so a
 * number outside the table throws before it can be used as an array index.
 */
#include "framework/core/zell_debug.h"

#include <cstring>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "framework/core/catched_exception.h"
#include "framework/core/development_build.h"
#include "framework/core/zell_settings.h"

namespace Zell::Utility {

uint8_t ZellDebugExtensions::debugMode[ZellDebugExtensions::kCategoryCount] = {};

namespace {

ENGINE_STATIC_RESET([] {
    std::memset(ZellDebugExtensions::debugMode, 0, sizeof ZellDebugExtensions::debugMode);
});

int Index(ZellDebug type) {
    int i = static_cast<int>(type);
    // The highest category is 7, hence a table of 8 bytes; a category numbered 8 would throw here
    // until kCategoryCount grows.
    if (i < 0 || i >= ZellDebugExtensions::kCategoryCount) throw engine::ArgumentOutOfRangeException("type");
    return i;
}

// Evaluated at each query and not cached, so a changed setting takes effect with the next line
// logged.
bool DefaultSwitch(ZellDebug type) {
    switch (type) {
        case ZellDebug::Audio:
            return ZellSettings::settings().audio_controller_debug;
        case ZellDebug::SceneLoader:
            return ZellSettings::settings().scene_loader_debug;
        case ZellDebug::Analytics:
            return false;
        default:
            return IsDevelopmentBuild();
    }
}

}  // namespace

bool ZellDebugExtensions::IsEnabled(ZellDebug type) {
    uint8_t mode = debugMode[Index(type)];
    if (mode == 0) return DefaultSwitch(type);
    return mode == 1;
}

void ZellDebugExtensions::SetEnabled(ZellDebug type, bool on) {
    // Off is stored as 2, because 0 would bring back the default switch, which may be on.
    debugMode[Index(type)] = on ? 1 : 2;
}

std::string ZellDebugExtensions::GetTag(ZellDebug type) {
    // Called only for its range check, before the value is used for the name lookup.
    Index(type);
    return std::string("Zell ") + engine::EnumInfo<ZellDebug>::Name(type) + " \u25BA ";
}

void ZellDebugExtensions::Log(ZellDebug type, const std::string& message) {
    if (IsEnabled(type)) engine::Log::Info(GetTag(type) + message);
}

void ZellDebugExtensions::LogTyped(ZellDebug type, const std::string& typeName, const std::string& message) {
    // Does not test the switch, since the Log template has already done so before calling.
    engine::Log::Info(GetTag(type) + typeName + message);
}

void ZellDebugExtensions::Warning(ZellDebug type, const std::string& message) {
    engine::Log::Warning(GetTag(type) + message);
}

void ZellDebugExtensions::Error(ZellDebug type, const std::string& message) {
    engine::Log::Error(GetTag(type) + message);
}

void ZellDebugExtensions::Exception(ZellDebug type, const std::string& message, const std::exception& e) {
    CatchedException::Log(GetTag(type) + message, e);
}

bool ZellDebugExtensions::ToggleShownOn() {
    // Game's byte answers for the whole table, as the toggle writes the same value everywhere.
    // SetEnabled on Game alone therefore changes the shown state too.
    return debugMode[static_cast<int>(ZellDebug::Game)] == 1;
}

void ZellDebugExtensions::OnDebugToggleChanged(bool on) {
    // Switching off writes 0, not 2, so categories follow their defaults again instead of falling
    // silent. Either way, earlier SetEnabled choices are overwritten. Filling by memset works
    // because each element is a single byte.
    std::memset(debugMode, on ? 1 : 0, sizeof debugMode);
}

}  // namespace Zell::Utility

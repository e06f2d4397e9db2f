#pragma once
// The framework's analytics facade: named events with a few typed fields,
// checked here and handed, on mobile platforms, to the providers subscribed
// to OnLogEvent; a screen event on every change of the active scene.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "engine/scene/scene.h"

namespace Zell {

ENGINE_ENUM(AnalyticsEvents, (StartApplication, 0), (CloseApplication, 1), (LogScreen, 2), (Promo, 3),
            (VersionApplication, 4), (Custom, 7), (LevelComplete, 10), (DownloadFromServer, 11),
            (Notification, 12))

// A field's value; monostate is "no value".
using AnalyticsValue = std::variant<std::monostate, int32_t, int64_t, float, double, std::string>;

// Field names to values in insertion order; a name occurs once.
class AnalyticsFields {
public:
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsFields() = default;
    AnalyticsFields(std::initializer_list<Entry> entries);

    // Throws ArgumentException when the name is already there.
    void Add(const std::string& name, AnalyticsValue value);
    const AnalyticsValue* Find(const std::string& name) const;
    bool empty() const { return m_Entries.empty(); }
    size_t size() const { return m_Entries.size(); }
    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

// The value's text form ("3", "1.5", "easy"; empty for no value).
std::string AnalyticsValueText(const AnalyticsValue& value);

class AnalyticsManager {
public:
    using EventHandler = engine::Action<const std::string&, const AnalyticsFields&>;
    // May rewrite the screen name.
    using ScreenViewHandler = engine::Action<std::string&, const engine::Scene&>;

    static constexpr char field_separator = ';';
    static constexpr char value_separator = ':';
    static constexpr size_t event_name_limit = 40;
    static constexpr const char* default_field_name = "message";

    // Above 0 the screen name gets "_" and the number.
    static int game_mode;

    static void Log(const std::string& eventName, const AnalyticsFields& fields = {});
    // One field "message"; none when the text is empty.
    static void Log(const std::string& eventName, const std::string& value);
    static void Log(const std::string& eventName, const char* value) { Log(eventName, std::string(value)); }
    static void Log(const std::string& eventName, const std::string& fieldName, AnalyticsValue value);
    static void Log(AnalyticsEvents event, const AnalyticsFields& fields = {});
    static void Log(AnalyticsEvents event, const std::string& value);
    static void Log(AnalyticsEvents event, const char* value) { Log(event, std::string(value)); }
    // Fields from "name:value;name:value"; a message that cannot be converted is logged and dropped.
    static void LogEvent(const std::string& eventName, const std::string& message);
    static void LogEvent(AnalyticsEvents event, const std::string& message);
    static void LogStartApplication();

    // Throws ArgumentException for a field name given twice.
    static AnalyticsFields ConvertStringToFieldss(const std::string& message);
    static std::string ConvertFieldsToString(const AnalyticsFields& fields);
    static bool validateParam(const std::string& name);

    static void OnActiveSceneChanged(engine::Scene previous, engine::Scene next);

    // Adds and removes are safe from any thread.
    static void AddOnLogEvent(const EventHandler& handler);
    static void RemoveOnLogEvent(const EventHandler& handler);
    static void AddOnScreenViewLog(const ScreenViewHandler& handler);
    static void RemoveOnScreenViewLog(const ScreenViewHandler& handler);

    // The facade's first use: follows the engine's active-scene changes from here on.
    static void EnsureStarted();
};

}  // namespace Zell

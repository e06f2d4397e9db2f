#include "framework/analytics/analytics_manager.h"

#include <memory>
#include <mutex>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/static_reset.h"
#include "engine/formats/culture.h"
#include "engine/formats/text.h"
#include "framework/core/zell_debug.h"

namespace Zell {

namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

// Handler lists are replaced whole under the lock; a raise walks its snapshot.
template <class H>
struct HandlerList {
    std::mutex lock;
    std::shared_ptr<const std::vector<H>> list;

    void Add(const H& handler) {
        if (!handler) return;
        std::lock_guard guard(lock);
        auto next = list ? std::make_shared<std::vector<H>>(*list) : std::make_shared<std::vector<H>>();
        next->push_back(handler);
        list = std::move(next);
    }
    void Remove(const H& handler) {
        std::lock_guard guard(lock);
        if (!list) return;
        auto next = std::make_shared<std::vector<H>>(*list);
        for (auto it = next->begin(); it != next->end(); ++it) {
            if (*it == handler) {
                next->erase(it);
                break;
            }
        }
        list = std::move(next);
    }
    std::shared_ptr<const std::vector<H>> Snapshot() {
        std::lock_guard guard(lock);
        return list;
    }
    void Clear() {
        std::lock_guard guard(lock);
        list.reset();
    }
};

HandlerList<AnalyticsManager::EventHandler>& LogHandlers() {
    static HandlerList<AnalyticsManager::EventHandler> handlers;
    return handlers;
}

HandlerList<AnalyticsManager::ScreenViewHandler>& ScreenHandlers() {
    static HandlerList<AnalyticsManager::ScreenViewHandler> handlers;
    return handlers;
}

bool g_Started = false;

ENGINE_STATIC_RESET([] {
    LogHandlers().Clear();
    ScreenHandlers().Clear();
    AnalyticsManager::game_mode = 0;
    g_Started = false;  // the engine forgets its own notification handlers on reset
});

void Error(const std::string& message) {
    ZellDebugExtensions::Error(ZellDebug::Analytics, message);
}

bool AllDigits(const std::string& text, int& dots) {
    dots = 0;
    if (text.empty()) return false;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

AnalyticsValue ParseValue(const std::string& text) {
    int dots = 0;
    if (AllDigits(text, dots)) {
        if (dots == 0) {
            int value = 0;
            if (engine::text::TryParseInt(text, value)) return int32_t{value};
        } else if (dots == 1 && text.size() > 1) {
            float value = 0;
            if (engine::text::TryParseFloat(text, engine::Culture::Current(), value)) return value;
        }
    }
    return text;
}

// Splits on the separator, dropping empty pieces.
std::vector<std::string> SplitDropEmpty(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

size_t CodePointCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

int AnalyticsManager::game_mode = 0;

// ---- fields ----

AnalyticsFields::AnalyticsFields(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) Add(e.first, e.second);
}

void AnalyticsFields::Add(const std::string& name, AnalyticsValue value) {
    if (Find(name)) throw engine::ArgumentException("An item with the same key has already been added. Key: " + name);
    m_Entries.emplace_back(name, std::move(value));
}

const AnalyticsValue* AnalyticsFields::Find(const std::string& name) const {
    for (const auto& e : m_Entries)
        if (e.first == name) return &e.second;
    return nullptr;
}

std::string AnalyticsValueText(const AnalyticsValue& value) {
    struct Visit {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return engine::text::ToString(v); }
        std::string operator()(double v) const { return engine::text::ToString(v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visit{}, value);
}

// ---- logging ----

void AnalyticsManager::Log(const std::string& eventName, const AnalyticsFields& fields) {
    EnsureStarted();
    if (eventName.empty() || CodePointCount(eventName) > event_name_limit) {
        Error("Invalid parameter name: Param names can be 1..40 characters long!");
        return;
    }
    if (engine::App::IsEditor()) {
        ZellDebugExtensions::Log(ZellDebug::Analytics, eventName + " " + ConvertFieldsToString(fields));
        if (!validateParam(eventName)) return;
        for (const auto& field : fields)
            if (!validateParam(field.first)) return;
    }
    if (!engine::App::IsMobilePlatform()) return;
    auto handlers = LogHandlers().Snapshot();
    if (!handlers) return;
    // One failing provider must not keep the event from the others.
    for (const auto& handler : *handlers) {
        try {
            handler(eventName, fields);
        } catch (const std::exception& e) {
            ZellDebugExtensions::Exception(ZellDebug::Analytics, "Log Event", e);
        }
    }
}

void AnalyticsManager::Log(const std::string& eventName, const std::string& value) {
    if (value.empty())
        Log(eventName, AnalyticsFields{});
    else
        Log(eventName, AnalyticsFields{{default_field_name, value}});
}

void AnalyticsManager::Log(const std::string& eventName, const std::string& fieldName, AnalyticsValue value) {
    Log(eventName, AnalyticsFields{{fieldName, std::move(value)}});
}

void AnalyticsManager::Log(AnalyticsEvents event, const AnalyticsFields& fields) {
    Log(engine::EnumInfo<AnalyticsEvents>::ToString(event), fields);
}

void AnalyticsManager::Log(AnalyticsEvents event, const std::string& value) {
    Log(engine::EnumInfo<AnalyticsEvents>::ToString(event), value);
}

void AnalyticsManager::LogEvent(const std::string& eventName, const std::string& message) {
    AnalyticsFields fields;
    try {
        if (!message.empty()) fields = ConvertStringToFieldss(message);
    } catch (const std::exception& e) {
        ZellDebugExtensions::Exception(ZellDebug::Analytics, "Log Event " + eventName, e);
        return;
    }
    Log(eventName, fields);
}

void AnalyticsManager::LogEvent(AnalyticsEvents event, const std::string& message) {
    LogEvent(engine::EnumInfo<AnalyticsEvents>::ToString(event), message);
}

void AnalyticsManager::LogStartApplication() {
    Log(AnalyticsEvents::StartApplication);
}

// ---- conversion ----

AnalyticsFields AnalyticsManager::ConvertStringToFieldss(const std::string& message) {
    AnalyticsFields fields;
    for (const auto& part : SplitDropEmpty(message, field_separator)) {
        const auto pieces = SplitDropEmpty(part, value_separator);
        if (pieces.size() < 2) {
            fields.Add(default_field_name, part);
            continue;
        }
        fields.Add(pieces[0], ParseValue(std::string(engine::text::Trim(pieces[1]))));
    }
    return fields;
}

std::string AnalyticsManager::ConvertFieldsToString(const AnalyticsFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += field_separator;
        out += name;
        out += value_separator;
        out += AnalyticsValueText(value);
    }
    return out;
}

bool AnalyticsManager::validateParam(const std::string& name) {
    if (name.find_first_of(" :.") == std::string::npos) return true;
    Error("Invalid parameter name: Param names may only contain alphanumeric characters and underscores '_', "
          "and must start with an alphabetic character.\nName: " +
          name);
    return false;
}

// ---- screen events ----

void AnalyticsManager::OnActiveSceneChanged(engine::Scene, engine::Scene next) {
    std::string name = next.IsValid() ? next.Name() : std::string();
    if (name.empty() || name == "None") return;
    if (game_mode > 0) name += "_" + std::to_string(game_mode);
    if (auto handlers = ScreenHandlers().Snapshot()) {
        try {
            for (const auto& handler : *handlers) handler(name, next);
        } catch (const std::exception& e) {
            ZellDebugExtensions::Exception(ZellDebug::Analytics, "OnScreenViewLog", e);
        }
    }
    if (name.empty()) return;
    Log("LogScreen", AnalyticsFields{{default_field_name, name}});
}

void AnalyticsManager::EnsureStarted() {
    if (g_Started) return;
    g_Started = true;
    engine::SceneManager::ActiveSceneChanged().Add(engine::Action<engine::Scene, engine::Scene>(
        engine::ActionKey(&g_Started, "AnalyticsScreen"), &AnalyticsManager::OnActiveSceneChanged));
}

void AnalyticsManager::AddOnLogEvent(const EventHandler& handler) {
    LogHandlers().Add(handler);
}

void AnalyticsManager::RemoveOnLogEvent(const EventHandler& handler) {
    LogHandlers().Remove(handler);
}

void AnalyticsManager::AddOnScreenViewLog(const ScreenViewHandler& handler) {
    ScreenHandlers().Add(handler);
}

void AnalyticsManager::RemoveOnScreenViewLog(const ScreenViewHandler& handler) {
    ScreenHandlers().Remove(handler);
}

}  // namespace Zell

#include "framework/analytics/analytics_cloud.h"

#include <limits>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/formats/text.h"
#include "engine/math/random.h"
#include "engine/runtime/runtime.h"
#include "framework/remote_config/remote_config.h"

namespace Zell::AnalyticsLog {

namespace {

using engine::analytics::Param;

ENGINE_STATIC_RESET([] {
    AnalyticsCloud::screenViewReduceFactor = 1;
    AnalyticsCloud::collectScreenView = true;
});

std::string CutCodePoints(const std::string& text, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit) return text.substr(0, i);
    }
    return text;
}

AnalyticsManager::EventHandler Handler() {
    return AnalyticsManager::EventHandler(&AnalyticsCloud::Log);
}

}  // namespace

int AnalyticsCloud::screenViewReduceFactor = 1;
bool AnalyticsCloud::collectScreenView = true;

void AnalyticsCloud::Subscribe() {
    engine::Log::Info("Analytics: cloud services start");
    AnalyticsManager::EnsureStarted();
    AnalyticsManager::RemoveOnLogEvent(Handler());
    AnalyticsManager::AddOnLogEvent(Handler());
    RefreshCollectScreenViewEvent();
    Services::RemoteConfig::Update(engine::Action<>(&RefreshCollectScreenViewEvent));
}

void AnalyticsCloud::RefreshCollectScreenViewEvent() {
    const int n = Services::RemoteConfig::GetInt(screen_view_factor_key, screenViewReduceFactor, false);
    collectScreenView = n <= 1 || engine::Random::Range(1, n + 1) == 1;
}

Param AnalyticsCloud::GetParameter(const std::string& name, const AnalyticsValue& value) {
    struct Visit {
        const std::string& name;
        Param operator()(std::monostate) const { return {name, int64_t{0}}; }
        Param operator()(int32_t v) const { return {name, int64_t{v}}; }
        Param operator()(int64_t v) const {
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                throw engine::OverflowException("Value was either too large or too small for an Int32.");
            return {name, v};
        }
        Param operator()(float v) const { return {name, static_cast<double>(v)}; }
        Param operator()(double v) const { return {name, v}; }
        Param operator()(const std::string& v) const {
            return {name, CutCodePoints(std::string(engine::text::Trim(v)), text_limit)};
        }
    };
    return std::visit(Visit{name}, value);
}

void AnalyticsCloud::Log(const std::string& eventName, const AnalyticsFields& fields) {
    try {
        const std::string name = CutCodePoints(eventName, AnalyticsManager::event_name_limit);
        if (fields.empty()) {
            engine::analytics::Cloud::Event(name);
            return;
        }
        if (name != "LogScreen") {
            std::vector<Param> params;
            for (const auto& [field, value] : fields) params.push_back(GetParameter(field, value));
            engine::analytics::Cloud::Event(name, params);
            return;
        }
        if (!collectScreenView) return;
        const AnalyticsValue* screen = fields.Find(AnalyticsManager::default_field_name);
        if (!screen) throw engine::KeyNotFoundException("The screen event has no \"message\" field");
        std::vector<Param> extra;
        for (const auto& [field, value] : fields)
            if (field != AnalyticsManager::default_field_name) extra.push_back(GetParameter(field, value));
        engine::analytics::Cloud::ScreenView("game.scene", AnalyticsValueText(*screen), extra);
    } catch (const std::exception& e) {
        engine::Log::Exception(e);
    }
}

ENGINE_STARTUP(AfterFirstScene, "Zell::AnalyticsLog::AnalyticsCloud", &AnalyticsCloud::Subscribe);

}  // namespace Zell::AnalyticsLog

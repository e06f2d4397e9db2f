#pragma once
// The analytics provider that forwards the facade's events to the cloud
// analytics service with typed parameters; screen events become the service's
// screen views, sent only in a sampled share of runs.
#include <string>

#include "engine/services/analytics.h"
#include "framework/analytics/analytics_manager.h"

namespace Zell::AnalyticsLog {

class AnalyticsCloud {
public:
    static constexpr const char* screen_view_factor_key = "\xD0\xA1uttingScreenViewEvent";  // Cyrillic Es first
    static constexpr size_t text_limit = 100;

    // Default sampling factor when the remote configuration has none.
    static int screenViewReduceFactor;
    // Screen views are sent in this run.
    static bool collectScreenView;

    // Start-up after the first scene; subscribes once however often it runs.
    static void Subscribe();
    static void RefreshCollectScreenViewEvent();
    // The facade's event handler.
    static void Log(const std::string& eventName, const AnalyticsFields& fields);
    // Throws OverflowException for a 64-bit integer outside 32 bits.
    static engine::analytics::Param GetParameter(const std::string& name, const AnalyticsValue& value);
};

}  // namespace Zell::AnalyticsLog

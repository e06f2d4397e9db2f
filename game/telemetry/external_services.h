#pragma once
// The start-up of the services outside the game, and the next-morning reminder.
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace Game::Scripts::Metrics {
class MetricsInit;
}
namespace Game::Scripts::RemoteConfig {
class RemoteConfigController;
}

namespace Any::ExternalServices {

// Starts the analytics SDK, then the remote configuration, 0.5 s after it first runs.
class InitExternalServices : public engine::Behaviour {
public:
    static constexpr float kStartDelay = 0.5f;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    engine::Ref<Game::Scripts::Metrics::MetricsInit> metricsInit;
    engine::Ref<Game::Scripts::RemoteConfig::RemoteConfigController> remoteConfigController;

private:
    engine::Routine Run();
};

}  // namespace Any::ExternalServices

class NotificationUtil {
public:
    static constexpr const char* NotificationIntentName = "OPEN_PUSH";
    static constexpr const char* NotificationIdParameter = "NofId";
    static constexpr int NotificationId = 0;

    static bool IsLoadedByPush;

    static const char* const m_RussianTitle;
    static const char* const m_EnglishTitle;
    static const char* const m_RussianMessage;
    static const char* const m_EnglishMessage;

    // Replaces the reminder with one for tomorrow 07:00 local time.
    static void Init();
    // Whether this start came from the reminder; reports it when it did.
    static void CheckLoadingPush();
};

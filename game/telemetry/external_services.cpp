/*
 * Starts the analytics and remote configuration services after a delay and manages the daily gift
 * reminder. InitExternalServices keeps its object alive across scene loads so that its coroutine
 * can finish. NotificationUtil schedules one local notification for the next morning and can tell
 * whether the app was opened from it, because both sides use the same intent name.
 */
#include "game/telemetry/external_services.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/date_time.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/core/utils.h"
#include "framework/localization/languages.h"
#include "framework/services/native_notifications.h"
#include "game/telemetry/metrics.h"
#include "game/telemetry/remote_config.h"

ENGINE_COMPONENT(Any::ExternalServices::InitExternalServices, "Any::ExternalServices::InitExternalServices");

namespace Any::ExternalServices {

void InitExternalServices::Fields(engine::FieldVisitor& v) {
    v("metricsInit", metricsInit);
    v("remoteConfigController", remoteConfigController);
}

void InitExternalServices::Awake() {
    // Made here rather than at Start: the start-up scene is left within its first frame.
    engine::SceneManager::KeepAcrossLoads(GetSceneObject().Root());
}

void InitExternalServices::Start() {
    StartCoroutine(Run());
}

// Metrics start before the remote configuration. A service that is not set is logged as an error
// and does not hold back the other.
engine::Routine InitExternalServices::Run() {
    co_yield engine::WaitForSeconds{kStartDelay};
    if (metricsInit)
        metricsInit->Init();
    else
        engine::Log::Error("InitExternalServices: no MetricsInit set; the analytics SDK is not started");
    if (remoteConfigController)
        remoteConfigController->Init();
    else
        engine::Log::Error("InitExternalServices: no RemoteConfigController set; the remote configuration is not started");
    co_yield nullptr;
}

}  // namespace Any::ExternalServices

bool NotificationUtil::IsLoadedByPush = false;
const char* const NotificationUtil::m_RussianTitle = "Tibby Star";
const char* const NotificationUtil::m_EnglishTitle = "Tibby Star";
const char* const NotificationUtil::m_RussianMessage = "Привет! Тебя ждет подарок!";
const char* const NotificationUtil::m_EnglishMessage = "Hey! A gift is waiting for you!";
ENGINE_STATIC_RESET([] { NotificationUtil::IsLoadedByPush = false; });

// Replaces the pending reminder, so it always falls on the morning after the latest call. Called
// on 5 May at 06:00, it cancels the one due at 07:00 that day and books 6 May at 07:00.
void NotificationUtil::Init() {
    auto& store = engine::Store();
    if (store.HasKey(NotificationIdParameter)) Zell::NativeNotifications::CancelById(NotificationId);
    // The stored key marks that a reminder has been booked, which is what the next call checks
    // before cancelling.
    store.SetInt(NotificationIdParameter, NotificationId);
    // Every language other than Russian gets the English text.
    const bool russian = Languages::GetLanguage() == Languages::Language::Russian;
    // The day is added before the date is split up, so month ends work out: 31 March gives 1
    // April.
    const engine::DateTime tomorrow = engine::DateTime::Today().AddDays(1);
    // Built from the calendar date, so a clock change overnight still lands at 07:00.
    const engine::DateTime at(tomorrow.Year(), tomorrow.Month(), tomorrow.Day(), 7, 0, 0, engine::DateTimeKind::Local);
    Zell::NativeNotifications::Builder(NotificationId, russian ? m_RussianTitle : m_EnglishTitle,
                                       russian ? m_RussianMessage : m_EnglishMessage)
        .TargetTime(at)
        .OpenIntent(NotificationIntentName)
        .VisibleIcon(false)
        .Background("push_1")
        .Build();
}

// Writes the flag on each call, so an ordinary launch sets it to false; a launch without an intent
// is compared as an empty string. The analytics event is sent only when the intent is the
// reminder's own.
void NotificationUtil::CheckLoadingPush() {
    IsLoadedByPush = Zell::NativeNotifications::GetLaunchIntent().value_or("") == NotificationIntentName;
    if (!IsLoadedByPush) return;
    Zell::AnalyticsManager::Log("open_by_push", Zell::AnalyticsFields{{"user_id", Zell::Utils::GetUID()},
                                                                      {"start_time", engine::DateTime::Now().ToString()}});
}

/*
 * Turns scene changes, play time and the install source into analytics events, and lets an event
 * out only when the remote configuration allows it. Awake restores the session count, lifetime and
 * scene list from the key-value store; scene loads and unloads then drive SendLoadAnalytics and
 * ChangeSceneEvent. Once the remote values are in, OnRemoteLoadingDone runs Init, which reports
 * the session, restarts the ten-second counter and asks for the install referrer. The remote
 * configuration reads SessionCount and IsFirstInit in turn, so Awake has to run before remote
 * values are applied.
 */
#include "game/telemetry/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/services/referrer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/selectable.h"
#include "game/telemetry/main_thread_call.h"
#include "game/telemetry/remote_config.h"

#ifndef TIBBY_METRICS_API_KEY
#define TIBBY_METRICS_API_KEY ""
#endif

ENGINE_COMPONENT(Game::Scripts::Metrics::MetricsInit, "Game::Scripts::Metrics::MetricsInit");
ENGINE_COMPONENT(Game::Scripts::Metrics::AnalyticsManager, "Game::Scripts::Metrics::AnalyticsManager");
ENGINE_COMPONENT(Game::Scripts::Metrics::MetricsClickButtonEvent, "Game::Scripts::Metrics::MetricsClickButtonEvent");
ENGINE_METHOD(Game::Scripts::Metrics::MetricsInit, Init);
ENGINE_METHOD(Game::Scripts::Metrics::AnalyticsManager, OnSettingsPanel);

namespace Game::Scripts::Metrics {

using RemoteConfig::ConfigKey;
using RemoteConfig::RemoteConfigController;
using RemoteConfig::RemoteConfigStore;

int AnalyticsManager::SessionCount = 0;
bool AnalyticsManager::IsFirstInit = false;
ENGINE_STATIC_RESET([] {
    AnalyticsManager::SessionCount = 0;
    AnalyticsManager::IsFirstInit = false;
});

namespace {

using Json = engine::json::Value;

// {key: value}
Json One(const std::string& key, Json value) {
    // Calls nest: One("2", One("1", "3")) gives {"2": {"1": "3"}}, the shape user_flow uses.
    Json o = Json::object();
    o[key] = std::move(value);
    return o;
}

// Seconds of game time since start, taken up to the next whole second.
int NowUp() {
    return static_cast<int>(std::ceil(engine::Time::Elapsed()));
}

// Tens of seconds, rounded up, as text: 25 s gives "3", exactly 20 s gives "2" and 0 s gives "0".
std::string TensUp(float seconds) {
    return std::to_string(static_cast<long long>(std::ceil(seconds / 10.0f)));
}

const char* KindName(engine::analytics::AdKind kind) {
    switch (kind) {
        case engine::analytics::AdKind::Banner: return "Banner";
        case engine::analytics::AdKind::Interstitial: return "Interstitial";
        case engine::analytics::AdKind::Rewarded: return "Rewarded";
        case engine::analytics::AdKind::Other: return "Other";
    }
    return "Other";
}

// SendInstallReferrer brings this to the main thread. The flag is stored before the result is
// examined, so a failed query also counts as answered and Init does not ask again at later starts.
void OnReferrer(const engine::referrer::Result& result) {
    engine::Store().SetInt(AnalyticsManager::InstallReferrerKey, 1);
    engine::Store().Save();
    if (!result.ok) {
        engine::Log::Error("Error occurred!");
        AnalyticsManager::ReportEvent("Partner", One("Error", ""));
        return;
    }
    // A case-sensitive search anywhere in the text, so "utm_medium=organic" counts as organic.
    const bool organic = result.referrer.find("organic") != std::string::npos;
    AnalyticsManager::ReportEvent("Partner", One(organic ? "Organic" : "Aquired", ""));
    // On the path through OnRemoteLoadingDone the remote values are already active, so the "_org"
    // variants can be looked up by now.
    RemoteConfigStore::RefreshOrganicConfig(organic);
}

}  // namespace

// ---- SDK activation ----

std::string MetricsInit::ApiKey() {
    // A variable that is set but empty counts as absent and falls through to the compiled-in key.
    if (const char* key = std::getenv("TIBBY_METRICS_API_KEY"); key && *key) return key;
    return TIBBY_METRICS_API_KEY;
}

void MetricsInit::Init() {
    engine::Log::Info("MetricsInit: activating the analytics SDK");
    engine::analytics::MobileConfig config;
    config.apiKey = ApiKey();
    if (config.apiKey.empty()) {
        engine::Log::Warning("MetricsInit: this build has no analytics key; the analytics SDK stays off");
        return;
    }
    config.logs = true;
    config.firstActivationAsUpdate = false;
    engine::analytics::Mobile::Activate(config);
}

// ---- reports ----

void AnalyticsManager::ReportEvent(const std::string& name, const engine::json::Value& parameters) {
    // Writing the JSON happens inside the try as well, so parameters that cannot be written end in
    // a warning and not in the caller.
    try {
        const std::string json = engine::json::Write(parameters);
        // The switch is tested first: HasEvent, which reads the whitelist and may fix it for the
        // run, is not called while the switch is off.
        if (RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled) != 2 || !RemoteConfigStore::HasEvent(name)) return;
        engine::analytics::Mobile::Event(name, json);
        engine::Log::Info("Metrics event " + name + " " + json);
    } catch (const std::exception& e) {
        engine::Log::Warning("Metrics event " + name + " not sent: " + e.what());
    }
}

void AnalyticsManager::ReportEvent(const std::string& name) {
    try {
        if (RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled) != 2 || !RemoteConfigStore::HasEvent(name)) return;
        engine::analytics::Mobile::Event(name);
        engine::Log::Info("Metrics event " + name);
    } catch (const std::exception& e) {
        engine::Log::Warning("Metrics event " + name + " not sent: " + e.what());
    }
}

void AnalyticsManager::ReportAdRevenue(const engine::ads::Impression& meta, engine::analytics::AdKind adType,
                                       bool ignoreConfig) {
    // Ad revenue skips the whitelist, and ignoreConfig lets it past the switch too.
    if (RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled) != 2 && !ignoreConfig) return;
    engine::analytics::AdRevenue revenue;
    // A CPM is the price of a thousand impressions, so one impression at 2.5 is worth 0.0025.
    revenue.amount = meta.cpm / 1000.0;
    revenue.currency = "USD";
    revenue.adNetwork = meta.network;
    revenue.adUnitId = meta.identifier;
    revenue.adUnitName = meta.identifier;
    revenue.kind = adType;
    revenue.precision = "publisher_defined";
    engine::analytics::Mobile::Revenue(revenue);
    engine::Log::Info(std::string("Metrics ad revenue ") + KindName(adType));
}

// ---- manager ----

void AnalyticsManager::Awake() {
    engine::SceneManager::KeepAcrossLoads(GetSceneObject().Root());
    auto& store = engine::Store();
    // The first run finds no count, takes 0 and becomes session 1, which is what IsFirstInit tests
    // below.
    SessionCount = store.GetInt(SessionCountKey, 0) + 1;
    _lifeTime = store.GetInt(LifeTimeKey, 0);
    if (store.HasKey(SceneListKey)) {
        JsonListWrapper<std::string> stored;
        try {
            engine::json::FromJson(store.GetString(SceneListKey), stored);
            _sceneList = stored.list;
        } catch (const std::exception& e) {
            // A damaged list costs the discoveries, not the start.
            engine::Log::Warning(std::string("Stored scene list unreadable, starting a new one: ") + e.what());
        }
    }
    IsFirstInit = SessionCount == 1;
    // Saved at once, so a run that ends without a pause or quit call is still counted.
    store.SetInt(SessionCountKey, SessionCount);
    store.Save();
}

void AnalyticsManager::OnEnable() {
    engine::SceneManager::SceneLoaded() += engine::Action<engine::Scene, engine::LoadMode>(
        this, &AnalyticsManager::OnSceneLoaded);
    engine::SceneManager::SceneUnloaded() += engine::Action<engine::Scene>(this, &AnalyticsManager::OnSceneUnloaded);
    // OnDisable leaves this handler in place, so it is removed before it is added; otherwise each
    // disable and enable would add another and Init would run several times per signal.
    const engine::Action<> done(this, &AnalyticsManager::OnRemoteLoadingDone);
    RemoteConfigController::RemoveOnRemoteLoadingDone(done);
    RemoteConfigController::AddOnRemoteLoadingDone(done);
}

void AnalyticsManager::OnDisable() {
    engine::SceneManager::SceneLoaded() -= engine::Action<engine::Scene, engine::LoadMode>(
        this, &AnalyticsManager::OnSceneLoaded);
    engine::SceneManager::SceneUnloaded() -= engine::Action<engine::Scene>(this, &AnalyticsManager::OnSceneUnloaded);
}

void AnalyticsManager::OnDestroy() {
    RemoteConfigController::RemoveOnRemoteLoadingDone(engine::Action<>(this, &AnalyticsManager::OnRemoteLoadingDone));
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    // Mobile systems may end a suspended app without a quit call, so the pause is the dependable
    // moment to save.
    if (paused) SaveData();
}

void AnalyticsManager::OnApplicationQuit() {
    SaveData();
}

void AnalyticsManager::OnSceneLoaded(engine::Scene scene, engine::LoadMode) {
    SendLoadAnalytics(scene.Name());
}

void AnalyticsManager::OnSceneUnloaded(engine::Scene scene) {
    ChangeSceneEvent(scene.Name(), NowUp(), false);
}

void AnalyticsManager::OnRemoteLoadingDone() {
    // Removes itself first, so one subscription leads to one Init.
    RemoteConfigController::RemoveOnRemoteLoadingDone(engine::Action<>(this, &AnalyticsManager::OnRemoteLoadingDone));
    Init();
}

void AnalyticsManager::Init() {
    ReportEvent("session_numb", One(std::to_string(SessionCount), ""));
    RestartCounter();
    // The flag is set when an answer arrives, so a run that ends before the answer asks again at
    // the next start.
    if (!engine::Store().HasKey(InstallReferrerKey)) SendInstallReferrer();
}

void AnalyticsManager::RestartCounter() {
    // At most one counter runs: the old one is stopped and its handle cleared before a new one
    // starts. A manager that is disabled when the remote signal arrives gets no counter.
    if (!m_Counter.IsNone()) StopCoroutine(m_Counter);
    m_Counter = {};
    if (IsActiveAndEnabled()) m_Counter = StartCoroutine(Counter());
}

engine::Routine AnalyticsManager::Counter() {
    for (;;) {
        // The wait comes first, and each scene entry restarts the routine, so a scene left after 8
        // s sends no 10_counter.
        co_yield engine::WaitForSeconds{10};
        ReportEvent("10_counter", One(_currentScene, ""));
    }
}

void AnalyticsManager::SendInstallReferrer() {
    // The result is captured by value, because the callback's reference need not live until the
    // main thread runs the work.
    engine::referrer::Client::Query([](const engine::referrer::Result& result) {
        Telemetry::OnMainThread([result] { OnReferrer(result); });
    });
}

void AnalyticsManager::SendLoadAnalytics(const std::string& name) {
    const float now = engine::Time::Elapsed();
    RestartCounter();
    ChangeSceneEvent(name, static_cast<int>(std::ceil(now)), true);
    // Reports the visit that is ending, so it must come before the fields below are overwritten.
    // Entered at 20 s and left at 45 s, the visit lasts 25 s and is sent as "3". The first load
    // has no earlier scene and sends nothing here.
    if (!_currentScene.empty())
        ReportEvent("user_flow", One(std::to_string(SessionCount),
                                     One(std::to_string(_sceneNumber),
                                         One(_currentScene, TensUp(now - _roomEnterTime)))));
    // Names restored by Awake count as known. For a new one the time includes earlier runs: 300 s
    // stored plus 42 s now is 342 s, sent as "35".
    if (std::find(_sceneList.begin(), _sceneList.end(), name) == _sceneList.end()) {
        engine::Log::Info(SceneListJson());
        _sceneList.push_back(name);
        ReportEvent("Discovered", One(name, TensUp(now + static_cast<float>(_lifeTime))));
    }
    _currentScene = name;
    ++_sceneNumber;
    _roomEnterTime = now;
}

void AnalyticsManager::ChangeSceneEvent(const std::string& sceneName, int time, bool isEnter) {
    // Minutes are not folded into hours: 125 gives "2:05" and 3725 gives "62:05".
    const int seconds = time % 60;
    const std::string clock = std::to_string(time / 60) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
    ReportEvent("funnel", One(sceneName, One(isEnter ? "Enter" : "Exit", clock)));
}

void AnalyticsManager::OnSettingsPanel(bool isShow) {
    const int now = NowUp();
    const std::string active = engine::SceneManager::ActiveScene().Name();
    // The panel is treated as a scene of its own: showing it leaves the active scene and enters
    // "Settings", hiding it does the reverse. A hide while another scene is current is ignored, so
    // no exit is reported without a matching entry.
    if (isShow) {
        ChangeSceneEvent(active, now, false);
        SendLoadAnalytics("Settings");
    } else if (_currentScene == "Settings") {
        ChangeSceneEvent("Settings", now, false);
        SendLoadAnalytics(active);
    }
}

std::string AnalyticsManager::SceneListJson() const {
    // The list is wrapped in an object under "list", and Awake reads it back through the same
    // wrapper, so both sides must change together.
    return engine::json::ToJson(JsonListWrapper<std::string>(_sceneList));
}

void AnalyticsManager::SaveData() {
    const int played = static_cast<int>(engine::Time::Elapsed());
    engine::Log::Info("Try save: " + SceneListJson() + " " + std::to_string(_lifeTime) + " " + std::to_string(played));
    if (_sceneList.empty()) return;
    auto& store = engine::Store();
    // _lifeTime keeps the value loaded in Awake, so repeated saves do not count time twice: with
    // 300 stored, saves at 40 s and 90 s write 340 and then 390.
    store.SetInt(LifeTimeKey, _lifeTime + played);
    store.SetString(SceneListKey, SceneListJson());
    store.Save();
}

// ---- button ----

void MetricsClickButtonEvent::Fields(engine::FieldVisitor& v) {
    v("button", button);
}

void MetricsClickButtonEvent::Awake() {
    // A button that is already assigned is kept; otherwise the one on the same object is used, and
    // without either the enable and disable steps do nothing.
    if (!button) button = GetSceneObject().GetComponent<engine::ui::Button>();
}

void MetricsClickButtonEvent::OnEnable() {
    if (button) button->OnClick().AddListener(engine::Action<>(this, &MetricsClickButtonEvent::OnClick));
}

void MetricsClickButtonEvent::OnDisable() {
    // Only our own handler: the button's other listeners belong to others.
    if (button) button->OnClick().RemoveListener(engine::Action<>(this, &MetricsClickButtonEvent::OnClick));
}

void MetricsClickButtonEvent::OnClick() {}

}  // namespace Game::Scripts::Metrics

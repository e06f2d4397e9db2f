/*
 * Holds the game's remote switches in one static list and brings them up to date from the cloud
 * service. RemoteConfigController::Init fills the list from defaults and cached texts, then runs a
 * chain of asynchronous steps: readiness check, fetch, activation. Each service answer is moved to
 * the main thread before it touches the state. OnActivated writes the new values into the list and
 * the cache, sends the state event and finally raises the done signal that AnalyticsManager waits
 * for. Reports read the switches back through GetValue and HasEvent.
 */
#include "game/telemetry/remote_config.h"

#include <set>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/formats/json_record.h"
#include "engine/formats/text.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "game/telemetry/main_thread_call.h"
#include "game/telemetry/metrics.h"

ENGINE_COMPONENT(Game::Scripts::RemoteConfig::RemoteConfigStore, "Game::Scripts::RemoteConfig::RemoteConfigStore");
ENGINE_COMPONENT(Game::Scripts::RemoteConfig::RemoteConfigController,
                 "Game::Scripts::RemoteConfig::RemoteConfigController");
ENGINE_COMPONENT(Game::Scripts::RemoteConfig::RemoteConfigLog, "Game::Scripts::RemoteConfig::RemoteConfigLog");
ENGINE_METHOD(Game::Scripts::RemoteConfig::RemoteConfigController, Init);
ENGINE_METHOD(Game::Scripts::RemoteConfig::RemoteConfigStore, SetDefaultConfig);

namespace Game::Scripts::RemoteConfig {
namespace {

using engine::remoteconfig::Service;

// Shared by the static methods of the store and the controller. It has no lock, so it belongs to
// the main thread.
struct State {
    std::vector<ConfigData> list;
    std::vector<std::string> events;
    // A malformed whitelist is reported once and then stays empty for the run.
    bool optionsRejected = false;
    // Holds "key=text" pairs, so each malformed text is warned about once and a different bad text
    // for the same key is warned about again.
    std::set<std::string> warnedNumbers;
    engine::Event<> done;
};

State& S() {
    // Built on first use, so it does not depend on the order in which static objects of different
    // files are initialised.
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] {
    S().list.clear();
    S().events.clear();
    S().optionsRejected = false;
    S().warnedNumbers.clear();
    S().done.Clear();
    RemoteConfigLog::LogEnabled = true;
});

std::string KeyName(ConfigKey key) {
    return engine::ToString(key);
}

const ConfigData* First(ConfigKey key) {
    // With duplicate entries the earliest wins. The pointer leads into the vector and becomes
    // invalid when entries are added or cleared, so use it at once and do not store it.
    for (auto& e : S().list)
        if (e.Key() == key) return &e;
    return nullptr;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string WithoutOrg(std::string key) {
    // Takes out the first "_org", four characters: "AB_No_coins_org" becomes "AB_No_coins". A key
    // without it comes back unchanged.
    const size_t at = key.find("_org");
    if (at != std::string::npos) key.erase(at, 4);
    return key;
}

const char* FetchStatusName(engine::remoteconfig::FetchStatus status) {
    switch (status) {
        case engine::remoteconfig::FetchStatus::Success: return "Success";
        case engine::remoteconfig::FetchStatus::Failure: return "Failure";
        case engine::remoteconfig::FetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

const char* ReadyStatusName(engine::remoteconfig::ReadyStatus status) {
    switch (status) {
        case engine::remoteconfig::ReadyStatus::Available: return "Available";
        case engine::remoteconfig::ReadyStatus::Unavailable: return "Unavailable";
        case engine::remoteconfig::ReadyStatus::UpdateRequired: return "UpdateRequired";
    }
    return "Unavailable";
}

RemoteValues ActiveValues() {
    // Copies the pairs, so callers can walk them while they change the list and the cache.
    const auto all = Service::Instance().All();
    return RemoteValues(all.begin(), all.end());
}

}  // namespace

bool RemoteConfigLog::LogEnabled = true;

void ConfigData::Fields(engine::FieldVisitor& v) {
    v("_key", _key);
    v("_value", _value);
    v("_initEveryLoad", _initEveryLoad);
}

// ---- store ----

const std::vector<ConfigData>& RemoteConfigStore::ConfigDataList() {
    return S().list;
}

void RemoteConfigStore::Fields(engine::FieldVisitor& v) {
    v("_defaultConfigData", _defaultConfigData);
}

// Appends without clearing, so it must run once per run: a second call would add duplicates behind
// the entries that First finds.
void RemoteConfigStore::SetDefaultConfig() {
    auto& store = engine::Store();
    for (const ConfigData& d : _defaultConfigData) {
        const std::string name = KeyName(d.Key());
        // The cached text wins over the built-in default, which gives the switches their last
        // known values before the fetch answers.
        const std::string value = store.HasKey(name) ? store.GetString(name, d.Value()) : d.Value();
        S().list.emplace_back(d.Key(), value, d.InitEveryLoad());
    }
}

int RemoteConfigStore::GetValue(ConfigKey key) {
    const ConfigData* e = First(key);
    if (!e) return -1;
    int out = 0;
    // Blanks around the number are accepted, so " 2 " reads as 2. A text such as "on" falls
    // through to -1, which is not the 2 that reports require.
    if (engine::text::TryParseInt(engine::text::Trim(e->Value()), out)) return out;
    // A malformed remote value must not stop the reports that read it: it reads as off.
    if (S().warnedNumbers.insert(KeyName(key) + "=" + e->Value()).second)
        engine::Log::Warning("Remote config value of " + KeyName(key) + " is not a whole number: \"" + e->Value() +
                             "\"; read as -1");
    return -1;
}

std::string RemoteConfigStore::GetValueString(ConfigKey key) {
    const ConfigData* e = First(key);
    return e ? e->Value() : std::string();
}

bool RemoteConfigStore::HasEvent(const std::string& key) {
    auto& s = S();
    // Once at least one name has been read, the list stays for the run, even if a later refresh
    // changes MetricsOptions. While the option is missing or empty nothing is fixed, so a later
    // call can still pick up a fetched value.
    if (s.events.empty() && !s.optionsRejected) {
        const ConfigData* options = First(ConfigKey::MetricsOptions);
        if (!options || options->Value().empty()) return false;
        std::vector<std::string> names;
        bool ok = true;
        try {
            const engine::json::Value parsed = engine::json::Parse(options->Value());
            ok = parsed.is_array();
            if (ok)
                for (const auto& item : parsed) {
                    // One item that is not a string rejects the whole array: ["funnel", 3] allows
                    // nothing, not even funnel. The names gather in a local list, so a rejected
                    // array leaves no part of itself behind.
                    if (!item.is_string()) {
                        ok = false;
                        break;
                    }
                    names.push_back(item.get<std::string>());
                }
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            // Later calls skip the parsing and search an empty list, so the warning appears once.
            s.optionsRejected = true;
            engine::Log::Warning("Remote config MetricsOptions is not a JSON array of event names: \"" +
                                 options->Value() + "\"; no game analytics event is allowed in this run");
            return false;
        }
        s.events = std::move(names);
        for (const auto& name : s.events) engine::Log::Info(name);
    }
    for (const auto& name : s.events)
        if (name == key) {
            engine::Log::Info("Event " + key + " is allowed");
            return true;
        }
    engine::Log::Info("Event " + key + " is not allowed");
    return false;
}

void RemoteConfigStore::SetValue(const std::string& key, const std::string& value) {
    for (auto& e : S().list) {
        // The key must equal an entry's name in full, unlike the containment test in
        // RefreshRemoteConfig. A key without an entry changes neither the list nor the cache.
        if (KeyName(e.Key()) != key) continue;
        const std::string old = e.Value();
        e.SetValue(value);
        engine::Store().SetString(key, value);
        engine::Log::Info("Change config " + key + ": " + old + " -> " + value);
    }
}

void RemoteConfigStore::RefreshRemoteConfig(const RemoteValues& values) {
    auto& store = engine::Store();
    for (const auto& [remoteKey, text] : values) {
        for (auto& e : S().list) {
            const std::string name = KeyName(e.Key());
            // Matches by containment, so "AB_No_coins_org" also reaches the entry AB_No_coins.
            // When several remote keys reach one entry, they are applied in the service's order.
            if (!Contains(remoteKey, name)) continue;
            // An entry without the every-load flag takes a remote value only while the cache has
            // nothing under that remote key.
            if (!e.InitEveryLoad() && store.HasKey(remoteKey)) continue;
            // A/B values are accepted in the first session alone, so a player does not change
            // groups later. IsFirstInit comes from AnalyticsManager::Awake, which must have run by
            // now.
            if (!Contains(remoteKey, "AB") || Metrics::AnalyticsManager::IsFirstInit) {
                e.SetValue(text);
                store.SetString(name, text);
                engine::Log::Info(engine::text::Format("SET KEY {0} {1}", name, text));
            } else {
                // Caches the value in use instead of the remote one: if the entry holds "0" and
                // the service now says "1", "0" is kept and stored.
                store.SetString(name, e.Value());
                engine::Log::Info("Isn't new user");
            }
        }
    }
}

void RemoteConfigStore::RefreshOrganicConfig(bool isOrganic) {
    engine::Log::Info(std::string("Is Organic user = ") + (isOrganic ? "True" : "False"));
    const RemoteValues values = ActiveValues();
    for (const auto& [key, text] : values) {
        if (!Contains(key, "_org")) continue;
        engine::Log::Info("Only organic AB Test " + key + " " + text);
        const std::string plain = WithoutOrg(key);
        if (isOrganic) {
            // For an organic install the text of "AB_No_coins_org" replaces the value of
            // AB_No_coins, in the list and in the cache.
            SetValue(plain, text);
            continue;
        }
        // RefreshRemoteConfig may have given the entry the "_org" text, so other installs get the
        // plain key's value put back. If the service has no plain key, the entry stays as it is.
        for (const auto& [other, otherText] : values)
            if (other == plain) SetValue(plain, otherText);
    }
}

void RemoteConfigStore::DebugLogShow() {
    for (const auto& e : S().list)
        engine::Log::Info(
            engine::text::Format("Set Config: nameKey={0}, currentParamValue={1}", KeyName(e.Key()), e.Value()));
}

// ---- controller ----

engine::Event<>& RemoteConfigController::OnRemoteLoadingDone() {
    return S().done;
}

void RemoteConfigController::AddOnRemoteLoadingDone(const engine::Action<>& handler) {
    S().done += handler;
}

void RemoteConfigController::RemoveOnRemoteLoadingDone(const engine::Action<>& handler) {
    S().done -= handler;
}

void RemoteConfigController::Fields(engine::FieldVisitor& v) {
    v("remoteConfigStore", remoteConfigStore);
}

void RemoteConfigController::Awake() {
    if (!remoteConfigStore) remoteConfigStore = GetSceneObject().GetComponentInChildren<RemoteConfigStore>();
    engine::SceneManager::KeepAcrossLoads(GetSceneObject().Root());
}

void RemoteConfigController::Init() {
    // The defaults go in before the service is asked, so the switches can be read while it answers
    // or if it fails. Without a store the list stays empty and GetValue returns -1, but the check
    // still goes ahead.
    if (remoteConfigStore)
        remoteConfigStore->SetDefaultConfig();
    else
        engine::Log::Error("RemoteConfigController has no RemoteConfigStore: the remote switches keep no defaults");
    CheckDependencies();
}

void RemoteConfigController::CheckDependencies() {
    // The callback holds a Ref and tests it on the main thread, because the controller may be gone
    // when the answer arrives.
    engine::Ref<RemoteConfigController> self(this);
    Service::Instance().CheckReady([self](const engine::remoteconfig::ReadyAnswer& answer) {
        Telemetry::OnMainThread([self, answer] {
            if (self) self->OnDependencies(answer);
        });
    });
}

void RemoteConfigController::OnDependencies(const engine::remoteconfig::ReadyAnswer& answer) {
    engine::Log::Info("Remote config: start");
    // Three outcomes: Available goes on to Fetch, another status is logged and ends the chain, and
    // no status at all means the check itself failed and may be retried. Of these, Fetch alone
    // leads to the done signal.
    if (answer.status) {
        if (*answer.status == engine::remoteconfig::ReadyStatus::Available) {
            engine::Log::Info("Remote config: dependencies resolved");
            Fetch();
            return;
        }
        engine::Log::Exception(engine::InvalidOperationException(
            std::string("Could not resolve all remote config dependencies: ") + ReadyStatusName(*answer.status)));
        return;
    }
    if (_isFirstTry) {
        // Cleared before the retry starts, so there is one retry, 100 s later. If that fails as
        // well, the state event goes out on the cached switches.
        _isFirstTry = false;
        m_Retry = StartCoroutine(RetryLater());
    } else {
        SendStateEvent();
    }
    RemoteConfigStore::DebugLogShow();
    engine::Log::Exception(engine::InvalidOperationException("Remote config dependencies were not resolved",
                                                             engine::Exception(answer.error)));
}

engine::Routine RemoteConfigController::RetryLater() {
    co_yield engine::WaitForSeconds{100};
    CheckDependencies();
}

void RemoteConfigController::Fetch() {
    engine::Log::Info("Remote config: cache interval is 0");
    engine::Ref<RemoteConfigController> self(this);
    // The zero interval asks for fresh values at each fetch. The status passed here is ignored,
    // since OnFetched reads the outcome from the service.
    Service::Instance().Fetch(engine::TimeSpan::Zero(), [self](engine::remoteconfig::FetchStatus) {
        Telemetry::OnMainThread([self] {
            if (self) self->OnFetched();
        });
    });
}

void RemoteConfigController::OnFetched() {
    auto& service = Service::Instance();
    // Both checks only log. Activation follows either way, and OnActivated then works with
    // whatever values the service holds.
    if (!service.FetchDone()) engine::Log::Error("Retrieval hasn't finished.");
    if (service.LastFetch() != engine::remoteconfig::FetchStatus::Success)
        engine::Log::Error(engine::text::Format("{0} was unsuccessful\n{1}: {2}", "FetchComplete", "LastFetchStatus",
                                                FetchStatusName(service.LastFetch())));
    engine::Ref<RemoteConfigController> self(this);
    service.Activate([self](bool) {
        Telemetry::OnMainThread([self] {
            if (self) self->OnActivated();
        });
    });
}

void RemoteConfigController::OnActivated() {
    const RemoteValues values = ActiveValues();
    for (const auto& [key, text] : values) {
        engine::Log::Info(key + " " + text);
        _remoteConfigValue[key] = text;
    }
    // The order matters: the state event reads MetricsEnabled, so the list must be refreshed
    // first, and the signal comes last so that its handlers see the new values.
    RemoteConfigStore::RefreshRemoteConfig(values);
    SendStateEvent();
    RemoteConfigStore::DebugLogShow();
    // AnalyticsManager removes its own handler during this call, so the event must allow removal
    // while it is being raised.
    S().done.Invoke();
}

void RemoteConfigController::SendStateEvent() {
    const int value = RemoteConfigStore::GetValue(ConfigKey::MetricsEnabled);
    // The cast is made for 0 to 2 only; -1 for a missing or malformed value, or a number such as
    // 7, becomes Wrong.
    const auto state = value >= 0 && value <= 2 ? static_cast<RemoteConfigState>(value) : RemoteConfigState::Wrong;
    const char* name = Metrics::AnalyticsManager::SessionCount == 1 ? "Received_remote_first_launch"
                                                                     : "Received_remote";
    if (state != RemoteConfigState::Enable) return;
    engine::json::Value parameters = engine::json::Value::object();
    // Sends each key the service delivered, including those without a ConfigKey entry. ReportEvent
    // still checks the whitelist, so the event name must be listed there too.
    for (const auto& [key, text] : _remoteConfigValue) parameters[key] = text;
    Metrics::AnalyticsManager::ReportEvent(name, parameters);
}

void RemoteConfigController::TestLogShowValueServer(const std::map<std::string, std::string>& values) {
    engine::Log::Info("<color=red>Total value: </color>" + std::to_string(values.size()));
    for (const auto& [key, text] : values) {
        engine::Log::Info("<color=red>Key: </color>" + key);
        engine::Log::Info("<color=red>Value: </color>" + text);
    }
}

}  // namespace Game::Scripts::RemoteConfig

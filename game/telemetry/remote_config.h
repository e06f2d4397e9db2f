#pragma once
// The game's switches from the cloud remote configuration: the analytics
// switch and whitelist and the A/B keys, cached so the next start has them
// before the fetch; A/B values taken at the first start stay for good.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/services/remote_config.h"

namespace Game::Scripts::RemoteConfig {

// The value names are the remote keys and the cache keys.
ENGINE_ENUM(ConfigKey, (MetricsEnabled, 0), (MetricsOptions, 1), (AB_More_inter, 2), (AB_Remove_type, 3),
            (AB_Force_play, 4), (AB_Only_custom, 5), (AB_No_coins, 6), (AB_Cake_consistent, 7),
            (AB_Inter_timeout, 8))

class ConfigData {
public:
    ConfigData() = default;
    ConfigData(ConfigKey key, std::string value, bool initEveryLoad)
        : _key(key), _value(std::move(value)), _initEveryLoad(initEveryLoad) {}

    ConfigKey Key() const { return _key; }
    void SetKey(ConfigKey key) { _key = key; }
    const std::string& Value() const { return _value; }
    void SetValue(std::string value) { _value = std::move(value); }
    bool InitEveryLoad() const { return _initEveryLoad; }

    void Fields(engine::FieldVisitor& v);

    ConfigKey _key = ConfigKey::MetricsEnabled;
    std::string _value;
    // Take a new remote value at every start, not only while nothing is cached.
    bool _initEveryLoad = false;
};

// Remote key -> text, in the service's order.
using RemoteValues = std::vector<std::pair<std::string, std::string>>;

class RemoteConfigStore : public engine::Behaviour {
public:
    static const std::vector<ConfigData>& ConfigDataList();

    // The defaults in order, each taking its cached text when there is one.
    void SetDefaultConfig();
    // -1 when the key has no entry or its text is not a whole number.
    static int GetValue(ConfigKey key);
    static std::string GetValueString(ConfigKey key);
    // The allowed list is read from MetricsOptions once per run.
    static bool HasEvent(const std::string& key);
    static void SetValue(const std::string& key, const std::string& value);
    static void RefreshRemoteConfig(const RemoteValues& values);
    // Applies the "_org" variants to organic installs, the plain values to the others.
    static void RefreshOrganicConfig(bool isOrganic);
    static void DebugLogShow();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<ConfigData> _defaultConfigData;
};

class RemoteConfigController : public engine::Behaviour {
public:
    // The MetricsEnabled value as a state.
    enum class RemoteConfigState { Default = 0, Disable = 1, Enable = 2, Wrong = 3 };
    // The names of 1 and 2 are the state event's names.
    enum class RemoteConfigType { RemoteConfig = 0, Received_remote = 1, Received_remote_first_launch = 2 };

    static engine::Event<>& OnRemoteLoadingDone();
    static void AddOnRemoteLoadingDone(const engine::Action<>& handler);
    static void RemoveOnRemoteLoadingDone(const engine::Action<>& handler);

    // Once per start, from the start-up object.
    void Init();
    static void TestLogShowValueServer(const std::map<std::string, std::string>& values);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<RemoteConfigStore> remoteConfigStore;
    bool _isFirstTry = true;
    std::map<std::string, std::string> _remoteConfigValue;

private:
    void CheckDependencies();
    void OnDependencies(const engine::remoteconfig::ReadyAnswer& answer);
    void Fetch();
    void OnFetched();
    void OnActivated();
    void SendStateEvent();
    engine::Routine RetryLater();

    engine::RoutineHandle m_Retry;
};

class RemoteConfigLog : public engine::Behaviour {
public:
    static bool LogEnabled;
};

}  // namespace Game::Scripts::RemoteConfig

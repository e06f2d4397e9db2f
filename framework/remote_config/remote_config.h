#pragma once
// The framework's entry to the remote configuration: typed reads with a
// default, and code run once the remote values have been fetched. The service
// is created by its registered type name on mobile platforms; elsewhere, or
// when that fails, an invalid service answers every read with key-not-found.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/formats/json_record.h"
#include "framework/scenes/loadable.h"

namespace Zell::Services::RemoteConfig {

using Dictionary = std::map<std::string, engine::json::Value>;

class IService : public ILoadable {
public:
    // False when the service is done already: the caller runs the handler itself.
    virtual bool AddOnUpdatedIfNotDone(const engine::Action<>& handler) = 0;
    virtual void RemoveOnUpdated(const engine::Action<>& handler) = 0;
    // Each throws KeyNotFoundException for a missing key.
    virtual std::string GetString(const std::string& key) = 0;
    virtual int GetInt(const std::string& key) = 0;
    virtual bool GetBool(const std::string& key) = 0;
    virtual Dictionary GetDictionary(const std::string& key) = 0;
};

class InvalidService : public IService {
public:
    std::string identifier() override { return "RemoteConfig update"; }
    bool isDone() override { return true; }
    float progress() override { return 1; }
    std::string GetProgressBytesString() override { return {}; }
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override { return nullptr; }
    void Dispose() override {}
    bool AddOnUpdatedIfNotDone(const engine::Action<>&) override { return false; }
    void RemoveOnUpdated(const engine::Action<>&) override {}
    std::string GetString(const std::string& key) override;
    int GetInt(const std::string& key) override;
    bool GetBool(const std::string& key) override;
    Dictionary GetDictionary(const std::string& key) override;
};

using Factory = std::function<std::shared_ptr<IService>()>;

// "Zell.CloudServices.ConfigService, Zell.CloudServices"
extern const char* const service_type_name;

// Start-up registration standing in for a lookup by type name.
void RegisterServiceType(const std::string& typeName, Factory create);
void UnregisterServiceType(const std::string& typeName);

std::shared_ptr<IService> GetService();
// The service exists and is done; never creates it.
bool IsUpdated();
// Runs the callback once the values are fetched: at once when they are.
void Update(const engine::Action<>& callback);
// The next scene transition waits for the remote values.
void UpdateWhileSceneLoading();

std::string GetString(const std::string& key, const std::string& defaultValue = {}, bool throwOnNotFound = false);
int GetInt(const std::string& key, int defaultValue = 0, bool throwOnNotFound = false);
bool GetBool(const std::string& key, bool defaultValue = false, bool throwOnNotFound = false);
Dictionary GetDictionary(const std::string& key, const Dictionary& defaultValue = {}, bool throwOnNotFound = false);

}  // namespace Zell::Services::RemoteConfig

namespace Zell::CloudServices {

// Over the cloud SDK: activates the stored values, then fetches and activates
// the current ones; the end of each step may come on another thread.
class ConfigService : public Services::RemoteConfig::IService,
                      public engine::IEnumerator,
                      public std::enable_shared_from_this<ConfigService> {
public:
    // Starts the update chain.
    static std::shared_ptr<ConfigService> Create();

    std::string identifier() override { return "Remote Config update"; }
    bool isDone() override;
    float progress() override { return isDone() ? 1.0f : 0.0f; }
    std::string GetProgressBytesString() override { return {}; }
    std::shared_ptr<engine::IEnumerator> GetEnumerator() override { return shared_from_this(); }
    void Dispose() override {}
    bool AddOnUpdatedIfNotDone(const engine::Action<>& handler) override;
    void RemoveOnUpdated(const engine::Action<>& handler) override;
    std::string GetString(const std::string& key) override;
    int GetInt(const std::string& key) override;
    bool GetBool(const std::string& key) override;
    Services::RemoteConfig::Dictionary GetDictionary(const std::string& key) override;

    // Keeps waiting while not done.
    bool MoveNext() override { return !isDone(); }
    engine::Yield Current() const override { return {}; }
    void Reset() override {}

private:
    ConfigService() = default;
    void Start();
    void OnActivatedFromStorage();
    void OnActivatedRemote();

    std::mutex m_Lock;
    bool m_IsDone = false;
    std::vector<engine::Action<>> m_OnUpdated;
};

}  // namespace Zell::CloudServices

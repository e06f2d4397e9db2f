/*
 * Answers typed lookups of remote settings through one shared service, created on first use, and
 * falls back to the caller's default when a lookup fails. The service comes from a factory
 * registered by type name on mobile platforms, and elsewhere from a stand-by whose lookups all
 * throw. The real service activates stored values, fetches, activates again and only then releases
 * the waiting callbacks. One lock guards the shared service pointer and another guards each
 * service's done flag and callback list.
 */
#include "framework/remote_config/remote_config.h"

#include <limits>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"
#include "engine/services/remote_config.h"
#include "framework/core/next_frame_call.h"
#include "framework/scenes/scene_loader_base.h"

namespace Zell::Services::RemoteConfig {

const char* const service_type_name = "Zell.CloudServices.ConfigService, Zell.CloudServices";

namespace {

// Types belong to the code, not to a run: no reset.
std::map<std::string, Factory>& Types() {
    // A function-local static is built on first use, so registrations made during static
    // initialization work in whatever order they run.
    static std::map<std::string, Factory> types;
    return types;
}

std::mutex g_Lock;
std::shared_ptr<IService> g_Service;

// Dropping the service makes the next GetService build a new one.
ENGINE_STATIC_RESET([] {
    std::lock_guard guard(g_Lock);
    g_Service.reset();
});

// Being noreturn lets the InvalidService getters end here without returning a value.
[[noreturn]] void NotFound(const std::string& key) {
    throw engine::KeyNotFoundException("The remote configuration has no key '" + key + "'");
}

// Does not return null: a missing factory, a null product or an exception is logged and replaced
// by InvalidService. GetService keeps that replacement too, so creation is not retried until the
// reset.
std::shared_ptr<IService> MakeService() {
    if (!engine::App::IsMobilePlatform()) return std::make_shared<InvalidService>();
    try {
        auto it = Types().find(service_type_name);
        if (it == Types().end() || !it->second)
            throw engine::InvalidOperationException(std::string("Type not found: ") + service_type_name);
        auto made = it->second();
        if (!made) throw engine::InvalidCastException(std::string(service_type_name) + " is no IService");
        return made;
    } catch (const std::exception& e) {
        engine::Log::Exception(e);
    }
    return std::make_shared<InvalidService>();
}

// Any standard exception counts as a failed read, not just a missing key. A stored 3000000000 read
// as an int with default 5 gives 5, or rethrows the overflow when throwOnNotFound is set.
template <class T, class Read>
T ReadOr(const T& defaultValue, bool throwOnNotFound, Read read) {
    try {
        return read(*GetService());
    } catch (const std::exception&) {
        if (throwOnNotFound) throw;
        return defaultValue;
    }
}

// Exists for its initializer, which registers the cloud service's factory at start-up.
[[maybe_unused]] const bool g_Registered = [] {
    RegisterServiceType(service_type_name, [] { return CloudServices::ConfigService::Create(); });
    return true;
}();

}  // namespace

std::string InvalidService::GetString(const std::string& key) { NotFound(key); }
int InvalidService::GetInt(const std::string& key) { NotFound(key); }
bool InvalidService::GetBool(const std::string& key) { NotFound(key); }
Dictionary InvalidService::GetDictionary(const std::string& key) { NotFound(key); }

// Replaces an earlier factory of the same name. A service that already exists is kept, so a new
// factory matters only at the next creation.
void RegisterServiceType(const std::string& typeName, Factory create) {
    Types()[typeName] = std::move(create);
}

void UnregisterServiceType(const std::string& typeName) {
    Types().erase(typeName);
}

std::shared_ptr<IService> GetService() {
    std::lock_guard guard(g_Lock);
    // The factory runs while g_Lock is held, and std::mutex is not recursive, so a factory must
    // not call GetService or IsUpdated.
    if (!g_Service) g_Service = MakeService();
    return g_Service;
}

// Only looks: it does not create the service, and is false until something else has.
bool IsUpdated() {
    std::lock_guard guard(g_Lock);
    return g_Service && g_Service->isDone();
}

void Update(const engine::Action<>& callback) {
    auto service = GetService();
    // The service checks and queues in one step, so a callback cannot be lost between the two. If
    // the update is already done, the callback runs at once on the calling thread.
    if (service->AddOnUpdatedIfNotDone(callback)) return;
    if (callback) callback();
}

void UpdateWhileSceneLoading() {
    SceneManagement::SceneLoaderBase::AddLoadable(GetService());
}

std::string GetString(const std::string& key, const std::string& defaultValue, bool throwOnNotFound) {
    return ReadOr(defaultValue, throwOnNotFound, [&](IService& s) { return s.GetString(key); });
}

int GetInt(const std::string& key, int defaultValue, bool throwOnNotFound) {
    return ReadOr(defaultValue, throwOnNotFound, [&](IService& s) { return s.GetInt(key); });
}

bool GetBool(const std::string& key, bool defaultValue, bool throwOnNotFound) {
    return ReadOr(defaultValue, throwOnNotFound, [&](IService& s) { return s.GetBool(key); });
}

Dictionary GetDictionary(const std::string& key, const Dictionary& defaultValue, bool throwOnNotFound) {
    return ReadOr(defaultValue, throwOnNotFound, [&](IService& s) { return s.GetDictionary(key); });
}

}  // namespace Zell::Services::RemoteConfig

namespace Zell::CloudServices {

namespace {

engine::remoteconfig::ConfigValue Value(const std::string& key) {
    auto value = engine::remoteconfig::Service::Instance().Value(key);
    // Turns an absent value into an exception, which lets ReadOr choose between default and
    // rethrow.
    if (!value) throw engine::KeyNotFoundException("The remote configuration has no key '" + key + "'");
    return *value;
}

}  // namespace

std::shared_ptr<ConfigService> ConfigService::Create() {
    std::shared_ptr<ConfigService> service(new ConfigService());
    // Start calls shared_from_this, which needs an owning shared_ptr, so this cannot move into the
    // constructor.
    service->Start();
    return service;
}

void ConfigService::Start() {
    auto self = shared_from_this();
    // The captured pointer keeps the service alive until the callback, even if the shared one is
    // reset meanwhile. The result flag is ignored, so the fetch follows either way.
    engine::remoteconfig::Service::Instance().ActivateStored([self](bool) { self->OnActivatedFromStorage(); });
}

void ConfigService::OnActivatedFromStorage() {
    auto self = shared_from_this();
    auto& sdk = engine::remoteconfig::Service::Instance();
    // The fetch status is not examined, so done means that the sequence has ended, not that new
    // values arrived.
    sdk.Fetch(engine::TimeSpan::Zero(), [self](engine::remoteconfig::FetchStatus) {
        engine::remoteconfig::Service::Instance().Activate([self](bool) { self->OnActivatedRemote(); });
    });
}

void ConfigService::OnActivatedRemote() {
    std::vector<engine::Action<>> handlers;
    {
        std::lock_guard guard(m_Lock);
        m_IsDone = true;
        // Taking the list out under the lock lets handlers run without it, so they may call back
        // into the service. From here on RemoveOnUpdated no longer finds them.
        handlers.swap(m_OnUpdated);
    }
    if (handlers.empty()) return;
    const engine::Action<> run([handlers = std::move(handlers)] {
        for (const auto& handler : handlers) {
            // Caught per handler, so one that throws does not keep the rest from running.
            try {
                handler();
            } catch (const std::exception& e) {
                engine::Log::Exception(e);
            }
        }
    });
    // The queue's agent may not exist yet, and only the main thread can make it.
    if (engine::MainThread::IsCurrent())
        NextFrameCall::Add(run);
    else
        engine::MainThread::Post([run] { NextFrameCall::Add(run); });
}

bool ConfigService::isDone() {
    std::lock_guard guard(m_Lock);
    return m_IsDone;
}

// False means already done and not stored, leaving the caller to run the handler. An empty handler
// is not queued but still returns true.
bool ConfigService::AddOnUpdatedIfNotDone(const engine::Action<>& handler) {
    std::lock_guard guard(m_Lock);
    if (m_IsDone) return false;
    if (handler) m_OnUpdated.push_back(handler);
    return true;
}

void ConfigService::RemoveOnUpdated(const engine::Action<>& handler) {
    std::lock_guard guard(m_Lock);
    for (auto it = m_OnUpdated.begin(); it != m_OnUpdated.end(); ++it) {
        // Removes one match only; a handler added twice needs two removals.
        if (*it == handler) {
            m_OnUpdated.erase(it);
            return;
        }
    }
}

std::string ConfigService::GetString(const std::string& key) {
    return Value(key).Text();
}

bool ConfigService::GetBool(const std::string& key) {
    return Value(key).Bool();
}

int ConfigService::GetInt(const std::string& key) {
    const int64_t value = Value(key).Int64();
    // The value is read as 64 bits so that the range can be checked before narrowing: 2147483647
    // passes, 2147483648 throws.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw engine::OverflowException("Value was either too large or too small for an Int32.");
    return static_cast<int>(value);
}

Services::RemoteConfig::Dictionary ConfigService::GetDictionary(const std::string& key) {
    const auto parsed = engine::json::Parse(Value(key).Text());
    // Only a JSON object has keys to copy; an array such as [1, 2] throws.
    if (!parsed.is_object()) throw engine::FormatException("The remote value '" + key + "' is no JSON object");
    Services::RemoteConfig::Dictionary out;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) out.emplace(it.key(), it.value());
    return out;
}

}  // namespace Zell::CloudServices

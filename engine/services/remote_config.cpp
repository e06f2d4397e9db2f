/*
 * Serves configuration values from local files and memory in three stages: server values, fetched
 * values and active values. Fetch copies server to fetched, Activate copies fetched to active and
 * writes them to the stored file, and ActivateStored fills active from that file. Value and All
 * read the active stage, so a fetch shows there once it has been activated. Requests go through
 * Dispatch, which runs them on workers after the set delay or holds them back; one lock guards the
 * shared state.
 */
#include "engine/services/remote_config.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/base/workers.h"

namespace engine::remoteconfig {
namespace {

// Kept apart from the static service object so that Reset can clear it and the next Instance()
// sets the paths and server values again.
bool g_Initialised = false;

ENGINE_STATIC_RESET([] {
    Workers::JoinAll();  // no callback of the old run may land in the new one
    Service::Instance().Reset();
});

// Gives nullopt for a file that cannot be opened or is malformed, and logs an error just for the
// second. Values that are not strings are kept as their JSON text: 5 becomes "5" and true becomes
// "true", while "abc" is stored without its quotes.
std::optional<std::map<std::string, std::string>> ReadValues(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    try {
        auto json = nlohmann::json::parse(in);
        if (!json.is_object()) throw std::runtime_error("not an object");
        std::map<std::string, std::string> values;
        for (auto& [key, value] : json.items())
            values[key] = value.is_string() ? value.get<std::string>() : value.dump();
        return values;
    } catch (const std::exception& e) {
        Log::Error("Remote config file " + path + " is malformed: " + e.what());
        return std::nullopt;
    }
}

void WriteValues(const std::string& path, const std::map<std::string, std::string>& values) {
    if (path.empty()) return;
    nlohmann::json json = values;
    auto tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << json.dump();
        if (!out) {
            Log::Error("Cannot write remote config cache " + path);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);  // whole file or nothing
    if (ec) Log::Error("Cannot write remote config cache " + path + ": " + ec.message());
}

}  // namespace

// "TRUE" and "1" give true; any other text, such as "yes" or " true", gives false without an
// error.
bool ConfigValue::Bool() const {
    std::string lower = m_Text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "true" || lower == "1";
}

// The whole text must be used up: "12" gives 12, but for "12abc" stoll stops after 2 of 5
// characters and the call throws. Empty and out-of-range texts make stoll itself throw, and end in
// the same FormatException.
int64_t ConfigValue::Int64() const {
    try {
        size_t used = 0;
        int64_t v = std::stoll(m_Text, &used);
        if (used == m_Text.size()) return v;
    } catch (const std::exception&) {
    }
    throw FormatException("Remote config value '" + m_Text + "' is not an integer");
}

Service& Service::Instance() {
    static Service service;
    if (!g_Initialised) {
        g_Initialised = true;
        service.SetStoredPath(App::PersistentDataPath() + "/remote_config.json");
        service.LoadServerValues(App::DataPath() + "/remote_config.json");
    }
    return service;
}

// Held callbacks are discarded without being run.
void Service::Reset() {
    std::lock_guard guard(m_Lock);
    m_Server.clear();
    m_Fetched.clear();
    m_Active.clear();
    m_HasFetched = m_FetchDone = m_FetchFails = false;
    m_Last = FetchStatus::Pending;
    m_Ready = ReadyAnswer{ReadyStatus::Available, ""};
    m_Delay = 0;
    m_Hold = false;
    m_Held.clear();
    m_StoredPath.clear();
    g_Initialised = false;
}

// Callers leave their own locked block before coming here, since this takes m_Lock too. Held work
// keeps its delay, which is passed to Workers::Run on release.
void Service::Dispatch(std::function<void()> work, float delay) {
    {
        std::lock_guard guard(m_Lock);
        if (m_Hold) {
            m_Held.emplace_back(std::move(work), delay);
            return;
        }
    }
    Workers::Run(std::move(work), delay);
}

void Service::HoldCallbacks(bool hold) {
    std::vector<std::pair<std::function<void()>, float>> held;
    {
        std::lock_guard guard(m_Lock);
        m_Hold = hold;
        if (hold) return;
        // Taken out under the lock and started after it is released, in the order the requests
        // came.
        held.swap(m_Held);
    }
    for (auto& [work, delay] : held) Workers::Run(std::move(work), delay);
}

void Service::CheckReady(std::function<void(const ReadyAnswer&)> callback) {
    ReadyAnswer answer;
    float delay;
    {
        std::lock_guard guard(m_Lock);
        // The answer is fixed at the time of the call, unlike Fetch, whose work reads the state
        // when it runs.
        answer = m_Ready;
        delay = m_Delay;
    }
    Dispatch([callback = std::move(callback), answer] {
        if (callback) callback(answer);
    }, delay);
}

// The time span is ignored, so each call fetches anew. The status is Pending until the work runs,
// and server values or a failure switch set in the meantime still count. A failed fetch keeps the
// earlier fetched values, yet also sets FetchDone.
void Service::Fetch(TimeSpan, std::function<void(FetchStatus)> callback) {
    float delay;
    {
        std::lock_guard guard(m_Lock);
        m_Last = FetchStatus::Pending;
        delay = m_Delay;
    }
    Dispatch([this, callback = std::move(callback)] {
        FetchStatus status;
        {
            std::lock_guard guard(m_Lock);
            if (m_FetchFails) {
                status = FetchStatus::Failure;
            } else {
                m_Fetched = m_Server;
                m_HasFetched = true;
                status = FetchStatus::Success;
            }
            m_Last = status;
            m_FetchDone = true;
        }
        if (callback) callback(status);
    }, delay);
}

// The callback gets true if the active values changed. With {a: "1"} fetched and nothing active,
// the first call gives true and writes the file; a second gives false and writes nothing. The
// write comes before the callback and outside the lock.
void Service::Activate(std::function<void(bool)> callback) {
    float delay;
    {
        std::lock_guard guard(m_Lock);
        delay = m_Delay;
    }
    Dispatch([this, callback = std::move(callback)] {
        bool changed;
        std::map<std::string, std::string> toStore;
        std::string path;
        {
            std::lock_guard guard(m_Lock);
            // Activation applies whatever was fetched before, also after a failed fetch.
            changed = m_HasFetched && m_Active != m_Fetched;
            if (m_HasFetched) m_Active = m_Fetched;
            toStore = m_Active;
            path = m_StoredPath;
        }
        if (changed) WriteValues(path, toStore);
        if (callback) callback(changed);
    }, delay);
}

// The path is taken at the call, but the file is read when the work runs. If it cannot be read,
// the active values stay and the callback gets false.
void Service::ActivateStored(std::function<void(bool)> callback) {
    float delay;
    std::string path;
    {
        std::lock_guard guard(m_Lock);
        delay = m_Delay;
        path = m_StoredPath;
    }
    Dispatch([this, path, callback = std::move(callback)] {
        auto stored = ReadValues(path);
        bool changed = false;
        {
            std::lock_guard guard(m_Lock);
            if (stored) {
                changed = m_Active != *stored;
                m_Active = *stored;
            }
        }
        if (callback) callback(changed);
    }, delay);
}

bool Service::FetchDone() const {
    std::lock_guard guard(m_Lock);
    return m_FetchDone;
}

FetchStatus Service::LastFetch() const {
    std::lock_guard guard(m_Lock);
    return m_Last;
}

std::optional<ConfigValue> Service::Value(const std::string& key) const {
    std::lock_guard guard(m_Lock);
    auto it = m_Active.find(key);
    if (it == m_Active.end()) return std::nullopt;
    return ConfigValue(it->second);
}

std::map<std::string, std::string> Service::All() const {
    std::lock_guard guard(m_Lock);
    return m_Active;
}

void Service::SetServerValues(std::map<std::string, std::string> values) {
    std::lock_guard guard(m_Lock);
    m_Server = std::move(values);
}

void Service::SetReadyAnswer(ReadyAnswer answer) {
    std::lock_guard guard(m_Lock);
    m_Ready = std::move(answer);
}

void Service::SetFetchFails(bool fails) {
    std::lock_guard guard(m_Lock);
    m_FetchFails = fails;
}

void Service::SetCallbackDelay(float seconds) {
    std::lock_guard guard(m_Lock);
    m_Delay = seconds;
}

bool Service::LoadServerValues(const std::string& path) {
    auto values = ReadValues(path);
    // A missing or malformed file leaves the present server values in place.
    if (!values) return false;
    SetServerValues(std::move(*values));
    return true;
}

void Service::SetStoredPath(const std::string& path) {
    std::lock_guard guard(m_Lock);
    m_StoredPath = path;
}

}  // namespace engine::remoteconfig

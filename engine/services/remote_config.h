#pragma once
// Remote-configuration service stand-in. Values come from
// <data>/remote_config.json or a test; fetched values are kept in
// <persistent>/remote_config.json for ActivateStored at the next start.
// Every callback runs on a worker thread, never inside the calling frame.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/time_span.h"

namespace engine::remoteconfig {

enum class ReadyStatus { Available, Unavailable, UpdateRequired };
enum class FetchStatus { Success, Failure, Pending };

class ConfigValue {
public:
    explicit ConfigValue(std::string text) : m_Text(std::move(text)) {}
    const std::string& Text() const { return m_Text; }
    bool Bool() const;     // "true" (any case) or "1"
    int64_t Int64() const;  // FormatException when not an integer

private:
    std::string m_Text;
};

struct ReadyAnswer {
    std::optional<ReadyStatus> status;  // none: failed with `error`
    std::string error;
};

class Service {
public:
    static Service& Instance();

    void CheckReady(std::function<void(const ReadyAnswer&)> callback);
    void Fetch(TimeSpan maxCacheAge, std::function<void(FetchStatus)> callback);
    void Activate(std::function<void(bool changed)> callback);
    void ActivateStored(std::function<void(bool changed)> callback);
    bool FetchDone() const;
    FetchStatus LastFetch() const;
    std::optional<ConfigValue> Value(const std::string& key) const;
    std::map<std::string, std::string> All() const;

    // Test and program knobs.
    void SetServerValues(std::map<std::string, std::string> values);
    void SetReadyAnswer(ReadyAnswer answer);
    void SetFetchFails(bool fails);
    void SetCallbackDelay(float seconds);
    // While held, callbacks wait; releasing sends them to worker threads in order.
    void HoldCallbacks(bool hold);
    // Reads the server values from a JSON object file; false (logged) when malformed.
    bool LoadServerValues(const std::string& path);
    void SetStoredPath(const std::string& path);
    void Reset();

private:
    void Dispatch(std::function<void()> work, float delay);

    mutable std::mutex m_Lock;
    bool m_Hold = false;
    std::vector<std::pair<std::function<void()>, float>> m_Held;
    std::map<std::string, std::string> m_Server, m_Fetched, m_Active;
    bool m_HasFetched = false, m_FetchDone = false, m_FetchFails = false;
    FetchStatus m_Last = FetchStatus::Pending;
    ReadyAnswer m_Ready{ReadyStatus::Available, ""};
    float m_Delay = 0;
    std::string m_StoredPath;
};

}  // namespace engine::remoteconfig

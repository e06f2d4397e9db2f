#pragma once
// Stand-ins for the two analytics SDKs: they record every call exactly as
// given; nothing is sent anywhere. Calls are accepted from any thread.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine::analytics {

struct MobileConfig {
    std::string apiKey;
    bool logs = false;
    bool firstActivationAsUpdate = false;
};

enum class AdKind { Banner, Interstitial, Rewarded, Other };

struct AdRevenue {
    double amount = 0;
    std::string currency;
    std::string adNetwork;
    std::string adUnitId;
    std::string adUnitName;
    AdKind kind = AdKind::Other;
    std::string precision;
};

struct Param {
    std::string name;
    std::variant<int64_t, double, std::string> value;
};

struct RecordedEvent {
    std::string service;  // "mobile" or "cloud"
    std::string name;
    std::string json;             // mobile: the JSON parameters as given
    std::vector<Param> params;    // cloud: typed parameters
    AdRevenue revenue;            // mobile revenue records (name "revenue")
};

class Mobile {
public:
    static void Activate(const MobileConfig& config);
    static bool IsActivated();
    static void Event(const std::string& name);
    static void Event(const std::string& name, const std::string& jsonParameters);
    static void Revenue(const AdRevenue& revenue);
};

class Cloud {
public:
    static void Event(const std::string& name);
    static void Event(const std::string& name, const std::vector<Param>& params);
    // The standard screen-view event with the "screen class" and "screen name" parameters,
    // then the extra ones in order.
    static void ScreenView(const std::string& screenClass, const std::string& screenName,
                           const std::vector<Param>& extra = {});
};

class Recorder {
public:
    static std::vector<RecordedEvent> Events();
    static void Clear();
    // Appends every recorded event as one JSON line to this file ("" stops it);
    // invalid UTF-8 is written with replacement characters.
    static void SetLogFile(const std::string& path);
};

}  // namespace engine::analytics

/*
 * Keeps analytics calls in one process-wide list and can mirror each as a JSON line in a log file.
 * Mobile calls pass an activation check first and are dropped with a warning until Activate has
 * run; Cloud calls go straight to Record. One mutex guards the flag, the list and the file path,
 * so calls from several threads are stored one at a time, and Recorder reads or clears the same
 * state.
 */
#include "engine/services/analytics.h"

#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine::analytics {
namespace {

struct State {
    std::mutex lock;
    bool activated = false;
    std::vector<RecordedEvent> events;
    std::string logFile;
};

State& S() {
    static State state;
    return state;
}

ENGINE_STATIC_RESET([] {
    std::lock_guard guard(S().lock);
    S().activated = false;
    S().events.clear();
    S().logFile.clear();
});

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "Banner";
        case AdKind::Interstitial: return "Interstitial";
        case AdKind::Rewarded: return "Rewarded";
        case AdKind::Other: return "Other";
    }
    return "Other";
}

// Reads the path and writes the file without locking, so the caller must hold the state's lock, as
// Record does. The JSON parameters go in as one string, not as a nested object. Of a revenue
// record, the ad unit and precision stay out of the line and are found in Events().
void AppendLine(const State& s, const RecordedEvent& e) {
    if (s.logFile.empty()) return;
    nlohmann::ordered_json line;
    line["service"] = e.service;
    line["name"] = e.name;
    if (!e.json.empty()) line["json"] = e.json;
    for (const auto& p : e.params)
        std::visit([&](const auto& v) { line["params"][p.name] = v; }, p.value);
    if (e.name == "revenue" && e.service == "mobile") {
        line["amount"] = e.revenue.amount;
        line["currency"] = e.revenue.currency;
        line["network"] = e.revenue.adNetwork;
        line["kind"] = KindName(e.revenue.kind);
    }
    // Event texts come from anywhere; a bad byte must not cost the event.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::ofstream out(s.logFile, std::ios::app);
    out << text << '\n';
}

// The event enters the list before the line is written, so an exception while writing costs the
// line but not the event, and does not reach the caller.
void Record(RecordedEvent e) {
    auto& s = S();
    std::lock_guard guard(s.lock);
    s.events.push_back(e);
    try {
        AppendLine(s, e);
    } catch (const std::exception& ex) {
        Log::Warning(std::string("Analytics log line not written: ") + ex.what());
    }
}

// The inner block gives the lock back before the warning is logged and before Record takes it
// again; std::mutex cannot be locked twice by one thread.
bool MobileReady(const std::string& name) {
    {
        std::lock_guard guard(S().lock);
        if (S().activated) return true;
    }
    Log::Warning("Mobile analytics is not activated; event dropped: " + name);
    return false;
}

}  // namespace

void Mobile::Activate(const MobileConfig&) {
    // The key is deliberately neither kept nor logged.
    std::lock_guard guard(S().lock);
    S().activated = true;
}

bool Mobile::IsActivated() {
    std::lock_guard guard(S().lock);
    return S().activated;
}

void Mobile::Event(const std::string& name) {
    if (MobileReady(name)) Record({"mobile", name, {}, {}, {}});
}

void Mobile::Event(const std::string& name, const std::string& jsonParameters) {
    if (MobileReady(name)) Record({"mobile", name, jsonParameters, {}, {}});
}

void Mobile::Revenue(const AdRevenue& revenue) {
    if (MobileReady("revenue")) Record({"mobile", "revenue", {}, {}, revenue});
}

void Cloud::Event(const std::string& name) { Record({"cloud", name, {}, {}, {}}); }

void Cloud::Event(const std::string& name, const std::vector<Param>& params) {
    Record({"cloud", name, {}, params, {}});
}

void Cloud::ScreenView(const std::string& screenClass, const std::string& screenName,
                       const std::vector<Param>& extra) {
    std::vector<Param> params{{"screen class", screenClass}, {"screen name", screenName}};
    // An extra that repeats a name, say "screen name", stays beside the first in the recorded
    // list, but in the log line the later value replaces the earlier.
    params.insert(params.end(), extra.begin(), extra.end());
    Record({"cloud", "screen_view", {}, std::move(params), {}});
}

std::vector<RecordedEvent> Recorder::Events() {
    std::lock_guard guard(S().lock);
    return S().events;
}

void Recorder::Clear() {
    std::lock_guard guard(S().lock);
    // Activation and the log file stay as they are.
    S().events.clear();
}

void Recorder::SetLogFile(const std::string& path) {
    std::lock_guard guard(S().lock);
    S().logFile = path;
}

}  // namespace engine::analytics

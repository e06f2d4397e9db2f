/*
 * Holds the list of quality level names and the index of the current one. Load replaces both from
 * quality.json, and SetLevel moves the index within the list.
 */
#include "engine/platform/quality.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"

namespace engine {

namespace {

// names is never empty and level is always a valid index into it; the clamps here need an upper
// bound of at least 0.
struct QualityState {
    std::vector<std::string> names{"Low", "Medium", "High"};
    int level = 2;
};

QualityState& State() {
    static QualityState state;
    return state;
}

ENGINE_STATIC_RESET([] { State() = QualityState{}; });

}  // namespace

int Quality::Count() {
    return static_cast<int>(State().names.size());
}
const std::vector<std::string>& Quality::Names() {
    return State().names;
}
int Quality::Level() {
    return State().level;
}

void Quality::SetLevel(int level, bool) {
    auto& s = State();
    const int clamped = std::clamp(level, 0, static_cast<int>(s.names.size()) - 1);
    if (clamped != level)
        Log::Warning("Quality::SetLevel: level " + std::to_string(level) + " out of range 0.." +
                     std::to_string(s.names.size() - 1) + "; using " + std::to_string(clamped));
    s.level = clamped;
}

void Quality::Load(const std::string& dataRoot) {
    // Starts from the built-in levels, so a missing file leaves those and not the levels of an
    // earlier data root.
    State() = QualityState{};
    const std::filesystem::path file = std::filesystem::path(dataRoot) / "quality.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    try {
        std::ifstream in(file, std::ios::binary);
        const auto json = nlohmann::json::parse(in);
        std::vector<std::string> names;
        for (const auto& name : json.at("levels")) names.push_back(name.get<std::string>());
        // Handled by the catch below like a parse error, which keeps the list from becoming empty.
        if (names.empty()) throw std::runtime_error("no levels");
        // Without "default" the last level is chosen. The value is clamped too: 9 with five levels
        // gives 4.
        const int def = json.value("default", static_cast<int>(names.size()) - 1);
        // The state is touched only after the whole file has been read.
        auto& s = State();
        s.names = std::move(names);
        s.level = std::clamp(def, 0, static_cast<int>(s.names.size()) - 1);
    } catch (const std::exception& e) {
        State() = QualityState{};
        Log::Error("Quality: " + file.string() + " is not a valid level list (" + e.what() +
                   "); using the built-in levels");
    }
}

}  // namespace engine

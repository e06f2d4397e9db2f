#pragma once
// Sorting layers: named draw bands. The table is <data root>/sorting_layers.json
// in draw order, {"layers": [{"name": "Default", "id": 0}, ...]}; "Default"
// (id 0) is always present. Read on first use in each run.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SortingLayer {
    std::string name;
    int id = 0;
};

class SortingLayers {
public:
    static constexpr int kDefaultId = 0;

    // kDefaultId for an empty or unknown name.
    static int IdOf(std::string_view name);
    // "Default" for an unknown id.
    static std::string NameOf(int id);
    // Draw position: a higher value draws later. Unknown ids draw as "Default".
    static int OrderOf(int id);
    static bool Exists(int id);
    // In draw order.
    static const std::vector<SortingLayer>& All();

    // Replaces the table; false (error log, table unchanged) when unreadable.
    static bool Load(const std::filesystem::path& file);
    // Replaces the table; "Default" is added at the front when missing.
    static void Set(std::vector<SortingLayer> layers);
};

}  // namespace engine

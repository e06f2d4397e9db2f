/*
 * Keeps one shared table of sorting layers, whose vector order is the draw order, and answers
 * name, id and position lookups from it. The lookups go through Table(), which reads the JSON file
 * the first time and then serves the stored vector. Load parses a file and hands the result to
 * Set, which replaces the table and marks it loaded. Both ways of filling the table pass through
 * Normalise, so a lookup finds an entry with id 0.
 */
#include "engine/render/sorting_layers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

struct State {
    bool loaded = false;
    std::vector<SortingLayer> layers;
};

State& S() {
    static State s;
    return s;
}

// Puts the table back to unloaded, so the first lookup after a reset reads the file again and
// layers given to Set before it are gone.
ENGINE_STATIC_RESET([] { S() = State{}; });

// Goes by the id, not the name. Layers with ids 3 and 4 become 0, 3, 4, so the added layer draws
// first.
void Normalise(std::vector<SortingLayer>& layers) {
    bool hasDefault = false;
    for (auto& l : layers) hasDefault = hasDefault || l.id == SortingLayers::kDefaultId;
    if (!hasDefault) layers.insert(layers.begin(), SortingLayer{"Default", SortingLayers::kDefaultId});
}

// Appends to out. A malformed document fails as a whole, while a bad entry is skipped with a
// warning; callers pass a fresh vector and use it only on true.
bool Parse(const std::string& text, std::vector<SortingLayer>& out, const std::string& label) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Sorting layers " + label + ": " + e.what());
        return false;
    }
    const nlohmann::json* list =
        doc.is_array() ? &doc : (doc.is_object() && doc.contains("layers") ? &doc["layers"] : nullptr);
    if (!list || !list->is_array()) {
        Log::Error("Sorting layers " + label + ": no \"layers\" list");
        return false;
    }
    // Entries without an id are numbered after the highest id so far: "Back", {"name": "Front",
    // "id": 7}, "Top" get 1, 7 and 8.
    int nextId = 1;
    for (const auto& e : *list) {
        SortingLayer layer;
        if (e.is_string()) {
            layer.name = e.get<std::string>();
            layer.id = layer.name == "Default" ? SortingLayers::kDefaultId : nextId;
        } else if (e.is_object() && e.contains("name") && e["name"].is_string()) {
            layer.name = e["name"].get<std::string>();
            layer.id = e.contains("id") && e["id"].is_number_integer() ? e["id"].get<int>() : nextId;
        } else {
            Log::Warning("Sorting layers " + label + ": skipped an entry without a name");
            continue;
        }
        nextId = std::max(nextId, layer.id + 1);
        bool duplicate = false;
        for (auto& l : out) duplicate = duplicate || l.id == layer.id || l.name == layer.name;
        if (duplicate) {
            Log::Warning("Sorting layers " + label + ": skipped the duplicate layer '" + layer.name + "'");
            continue;
        }
        out.push_back(std::move(layer));
    }
    return true;
}

const std::vector<SortingLayer>& Table() {
    State& s = S();
    if (!s.loaded) {
        // Set before reading, so a missing or broken file is tried once and the table then holds
        // just the default layer.
        s.loaded = true;
        const auto file = Resources::DataRoot() / "sorting_layers.json";
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::vector<SortingLayer> layers;
            if (Parse(text.str(), layers, file.string())) s.layers = std::move(layers);
        }
        Normalise(s.layers);
    }
    return s.layers;
}

}  // namespace

int SortingLayers::IdOf(std::string_view name) {
    for (const auto& l : Table())
        if (l.name == name) return l.id;
    return kDefaultId;
}

std::string SortingLayers::NameOf(int id) {
    for (const auto& l : Table())
        if (l.id == id) return l.name;
    return "Default";
}

int SortingLayers::OrderOf(int id) {
    const auto& t = Table();
    int defaultOrder = 0;
    // One pass finds the id and also notes the fallback position: with ids 4, 0, 9, id 9 gives 2
    // and the unknown id 5 gives 1.
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].id == id) return i;
        if (t[i].id == kDefaultId) defaultOrder = i;
    }
    return defaultOrder;
}

bool SortingLayers::Exists(int id) {
    for (const auto& l : Table())
        if (l.id == id) return true;
    return false;
}

const std::vector<SortingLayer>& SortingLayers::All() {
    return Table();
}

bool SortingLayers::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("Sorting layers: cannot read " + file.string());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<SortingLayer> layers;
    if (!Parse(text.str(), layers, file.string())) return false;
    Set(std::move(layers));
    return true;
}

// Marking the table loaded keeps Table() from reading the file over these layers. Duplicates are
// not removed here as they are in Parse; lookups return the first match.
void SortingLayers::Set(std::vector<SortingLayer> layers) {
    Normalise(layers);
    S().layers = std::move(layers);
    S().loaded = true;
}

}  // namespace engine

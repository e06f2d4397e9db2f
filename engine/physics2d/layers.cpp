/*
 * Keeps one process-wide table of 32 layer names and translates between names, indices and bit
 * masks. The built-in names are set during static initialisation and again on a static reset, and
 * a layers.json found when the runtime starts replaces them.
 */
#include "engine/physics2d/layers.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/runtime/runtime.h"

namespace engine {
namespace {

std::array<std::string, Layers::kCount>& Table() {
    // Built on first use, so static initialisers may call in regardless of their order.
    static std::array<std::string, Layers::kCount> table;
    return table;
}

void BuiltIn() {
    auto& t = Table();
    t.fill({});
    t[Layers::kDefault] = "Default";
    t[Layers::kIgnoreRaycast] = "Ignore Raycast";
    t[Layers::kUI] = "UI";
}

}  // namespace

LayerMask Layers::MaskOf(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (auto name : names) {
        int i = Index(name);
        if (i < 0) {
            Log::Warning("Layers::Mask: unknown layer \"" + std::string(name) + "\"");
            continue;
        }
        // Layer i is bit i, so "Default" and "UI" give 1 | 32 = 33. The shift is unsigned because
        // layer 31 uses the top bit.
        bits |= 1u << i;
    }
    return LayerMask(static_cast<int>(bits));
}

int Layers::Index(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    auto& t = Table();
    for (int i = 0; i < kCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string Layers::Name(int index) {
    if (index < 0 || index >= kCount) return {};
    return Table()[index];
}

bool Layers::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        Log::Error("Layers: cannot read " + file.string());
        return false;
    }
    // Filled separately and swapped in at the end, so a parse error midway leaves the current
    // names intact. Slots the file omits become unnamed, and a repeated index keeps its last name.
    std::array<std::string, kCount> table;
    try {
        auto j = nlohmann::json::parse(in);
        for (auto& entry : j.at("layers")) {
            int index = entry.at("index").get<int>();
            auto name = entry.at("name").get<std::string>();
            if (index < 0 || index >= kCount) {
                Log::Error("Layers: index " + std::to_string(index) + " out of range in " + file.string());
                continue;
            }
            table[index] = std::move(name);
        }
    } catch (const std::exception& e) {
        Log::Error("Layers: bad " + file.string() + ": " + e.what());
        return false;
    }
    // Layer 0 keeps a name even if the file gives it none.
    if (table[kDefault].empty()) table[kDefault] = "Default";
    Table() = std::move(table);
    return true;
}

void Layers::ResetToBuiltIn() {
    BuiltIn();
}

namespace {
[[maybe_unused]] const int s_Init = (BuiltIn(), 0);
}  // namespace

ENGINE_STATIC_RESET([] { BuiltIn(); });
ENGINE_FRAME_HOOK(RuntimeStarted, [] {
    auto file = Runtime::Current().Options().dataRoot / "layers.json";
    std::error_code ec;
    // Without the file the current table stays, and no error is logged.
    if (std::filesystem::exists(file, ec)) Layers::Load(file);
});

}  // namespace engine

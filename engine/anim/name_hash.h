#pragma once
// Stable hashes of state, tag and parameter names (FNV-1a, 32 bits).
#include <cstdint>
#include <string_view>

namespace engine::anim {

constexpr int NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

}  // namespace engine::anim

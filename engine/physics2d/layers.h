#pragma once
// Object layer names. The table comes from <data root>/layers.json at run
// start ("Default" is 0); without that file the built-in table is used.
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/data/layer_mask.h"

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

    // Mask of the named layers; unknown names are logged and skipped.
    template <class... Names>
    static LayerMask Mask(const Names&... names) {
        return MaskOf({std::string_view(names)...});
    }
    static LayerMask MaskOf(std::initializer_list<std::string_view> names);
    // -1 for an unknown name.
    static int Index(std::string_view name);
    // "" for an unnamed layer or an index outside 0..31.
    static std::string Name(int index);

    // Replaces the table from a layers.json; false (error log, table unchanged) when unreadable.
    static bool Load(const std::filesystem::path& file);
    static void ResetToBuiltIn();
};

}  // namespace engine

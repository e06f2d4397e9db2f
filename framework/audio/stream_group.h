#pragma once
// The game's audio groups by name; the value is the group's index.
#include <cstdint>

#include "engine/reflect/enum_info.h"

namespace Zell {

enum class StreamGroup : int32_t {
    FX = 0,
    VOICE = 1,
    MUSIC = 2,
};
ENGINE_ENUM_NAMES(StreamGroup, FX, VOICE, MUSIC)

}  // namespace Zell

#pragma once
// How the screen fader covers the screen during a scene change.
#include <cstdint>

#include "engine/reflect/enum_info.h"

namespace Zell {

// Standard: colour fade of the whole fader; FillAmount: a fill wipe of the wipe
// image; Animation: kept for data compatibility, no transition uses it.
enum class FadeType : int32_t { Standard = 0, FillAmount = 1, Animation = 2 };
ENGINE_ENUM_NAMES(FadeType, Standard, FillAmount, Animation)

}  // namespace Zell

#pragma once
// What a scene offer did when the loader asked it at the dark moment of a transition.
#include <cstdint>

#include "engine/reflect/enum_info.h"

namespace Zell {

// Skipped: nothing done, ask the next offer. ShownNoAds: the offer put its own
// scene in place of the target. ShowWithAds: a full-screen advert is showing.
enum class OfferReply : uint8_t { Skipped = 0, ShownNoAds = 1, ShowWithAds = 2 };
ENGINE_ENUM_NAMES(OfferReply, Skipped, ShownNoAds, ShowWithAds)

}  // namespace Zell

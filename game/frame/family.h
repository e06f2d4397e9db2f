#pragma once
// The family members and their day state, shared by the map, the sleep
// scenes and the save data. A member's value name keys its rest stamp, and
// with "Sleep" after it, its sleep flag.
#include "engine/reflect/enum_info.h"

namespace Enums {

ENGINE_ENUM(Characters, (None, -1), (TibbyStar, 0), (Zinnie, 1), (Mom, 2), (Dad, 3), (Grandma, 4),
            (Grandpa, 5))
// Default: awake, the map opens the day quest. Sleep: resting, the map opens the sleep scene.
ENGINE_ENUM(CharacterMission, (Default, 0), (Sleep, 1))

}  // namespace Enums

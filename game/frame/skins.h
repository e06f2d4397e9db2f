#pragma once
// Costume skins the rewards unlock; a value name keys the skin's flag. There is no 24.
#include "engine/reflect/enum_info.h"

namespace DailyReward::Enums {

ENGINE_ENUM(Skins, (None, 0), (MotherDress0, 1), (MotherBoots0, 2), (MotherBoots1, 3), (MotherHat0, 4),
            (Lantern0, 5), (Lantern1, 6), (Candle0, 7), (Candle1, 8), (Frame0, 9), (Rocket0, 10),
            (Firework0, 11), (Firework1, 12), (MotherHat1, 13), (MotherHat2, 14), (MotherDress1, 15),
            (MotherDress2, 16), (Frame1, 17), (Cup0, 18), (Cup1, 19), (Cup2, 20), (BubbleGame, 21), (Pen0, 22),
            (Pen1, 23), (MotherOverrals, 25), (MotherTShirt, 26), (MotherKithenBun, 27),
            (MotherKithenCroissant, 28), (MotherKithenDonut, 29), (MotherKithenPastry, 30),
            (MotherKithenWaffles, 31))

}  // namespace DailyReward::Enums

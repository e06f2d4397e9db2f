#pragma once
// The game's scenes. A value's name is its scene's name in the build; 3 and 67
// are reserved and name no scene.
#include <cstdint>
#include <string>

#include "engine/reflect/enum_info.h"

namespace Zell {

// The sleep scenes follow the family's order: a member's sleep scene is its number + 7.
ENGINE_ENUM(Scenes, (None, 0), (MainMenu, 1), (RateMeScene, 2), (HomeADSBox, 4), (NewAdsDemo, 5),
            (DebugScene, 6), (TibbySleep, 7), (ZinnieSleep, 8), (MomSleep, 9), (DadSleep, 10),
            (GrandmaSleep, 11), (GranddadSleep, 12), (TibbyStarQuest, 13), (FunRunner, 14),
            (MotherDressingRoom, 15), (ZinnieQuest, 16), (GrandmotherQuest, 17), (MotherWashingRoomQuest, 18),
            (DadGolf, 19), (FatherHallway, 20), (FatherLivingRoom, 21), (DadBinoculars, 22),
            (GranddadQuest, 23), (TibbySandFigures, 24), (MomCatchingFlowers, 25),
            (MotherKitchenRoomQuest, 26), (FatherRunner, 27), (GrandMaCollectBeads, 28),
            (GrandMaCollectFruits, 29), (GrandmotherChineseLantern, 30), (Fairy, 31),
            (FatherLivingRoomTeaCeremony, 32), (FatherLivingRoomPart2, 33), (GrandMaNecklace, 34),
            (GrandDadCosmonaut, 35), (MotherKitchenDream, 36), (GrandPaDrawGolf, 37), (ZinnieGalaxy, 38),
            (FatherKitesurfing, 39), (FatherKitesurfingFall, 40), (TibbySorter, 41), (ZinnieSorter, 42),
            (JumperNail, 43), (JumperPuddle, 44), (JumperSurprise, 45), (MomSorter, 46), (GrandMaSorter, 47),
            (JumperHydrant, 48), (ZinnieSurpriseBox, 49), (GrandDadDrawPicture, 50), (Map, 51),
            (GrandPaSorter, 52), (MotherPhoto, 53), (DadSorter, 54), (TibbyAttractions, 55),
            (MotherKitchenRoomCooking, 56), (MotherKitchenRoomQuestPart2, 57), (TapFireworks, 58),
            (TapMine, 59), (TapFruits, 60), (TapBalloon, 61), (TapBathRoom, 62), (TapWash, 63),
            (TibbyAttractionsMap, 64), (GrandMaKitchenDream, 65), (GrandDadFireworks, 66))

// The scene's build name: the value's name exactly as written.
inline std::string SceneName(Scenes scene) {
    return engine::EnumInfo<Scenes>::ToString(scene);
}

}  // namespace Zell

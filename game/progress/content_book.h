#pragma once
// The content book: what the player found in the dreams. Each collectable is
// one integer under "ContentBook" + its key (1 unlocked; missing or 0
// locked). Dreams call UnlockContent/Locked from any scene; nothing else of
// the book is stored.
#include <string>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"

namespace ContentBook {

class ContentBook : public engine::Behaviour {
public:
    // One per kind of collection; there is no 11.
    ENGINE_NESTED_ENUM(ContentCategory, (SandFigures, 0), (GrandPaSorter, 1), (Fairy, 2), (TapMines, 3),
                       (Binoculars, 4), (GrandMaCollectFruit, 5), (MomPhoto, 6), (GrandMaNecklace, 7),
                       (MomDressing, 8), (ZinnieSurpriseBox, 9), (Attraction, 10), (MomRecipes, 12),
                       (JumperSurprise, 13), (ZinnieGalaxy, 14), (GrandMaKitchen, 15), (FatherRunner, 16))
    // The book animator's states as its state behaviours report them.
    ENGINE_NESTED_ENUM(BookState, (None, 0), (Open, 1), (Idle, 2), (TurnSheet, 3), (Close, 4))

    static constexpr const char* kKeyPrefix = "ContentBook";

    // Writes 1 under "ContentBook" + key; the next store save persists it.
    static void UnlockContent(const std::string& Key);
    // True while the stored integer is 0 or missing.
    static bool Locked(const std::string& Key);
};

}  // namespace ContentBook

#pragma once
// The family's saved progress: coins, attraction tickets, skin unlocks and
// each member's rest stamp. Coins, tickets and stamps are saved at once;
// skin flags are saved by the next frame's store save.
#include <map>
#include <string>
#include <vector>

#include "engine/events/action.h"
#include "engine/time/date_time.h"
#include "engine/time/time_span.h"
#include "game/frame/family.h"
#include "game/frame/skins.h"

namespace Game::Scripts::DataManager {

class DataManager {
public:
    using Skins = DailyReward::Enums::Skins;

    // Start-up: reads the wallet and the skin flags.
    static void LoadDataManager();
    static void LoadSkins();

    static int Coins();
    static int Tickets();
    static Skins LastUnlockedSkin();

    // Negative values spend; callers test CanConsume first. Totals stay at
    // the int range's ends instead of wrapping.
    static void AddCoins(int value);
    static bool CanConsume(int price);
    static void AddTickets(int value);

    static void UnlockSkin(Skins skin);

    // While one is alive, coins, tickets and skins are written but not saved;
    // the last one to end saves them all at once, so a reward of several
    // parts is kept whole or not at all.
    class SaveOnce {
    public:
        SaveOnce();
        ~SaveOnce();
        SaveOnce(const SaveOnce&) = delete;
        SaveOnce& operator=(const SaveOnce&) = delete;
    };

    static bool IsUnlocked(Skins skin);
    // Ascending value order.
    static std::vector<Skins> GetLockedSkins();

    // Stamps are stored as UTC round-trip text in whole seconds. Pass UTC: a
    // local time in the hour the clocks repeat cannot be told apart.
    static void SaveDateTime(const std::string& key, const engine::DateTime& dateTime);
    // The stamp in UTC; MinValue when missing or unreadable (awake).
    static engine::DateTime GetDateTime(const std::string& key);
    // Throws KeyNotFoundException for None.
    static engine::TimeSpan GetRestartMissionTime(::Enums::Characters character);
    static ::Enums::CharacterMission GetCharacterState(::Enums::Characters character);
    // Sends the whole family to bed (now) or wakes it (MinValue).
    static void ChangeStateAllCharacters(bool sleep);

    // (previous coins, new coins)
    static engine::Event<int, int> OnCoinsValueChanged;
    // (new tickets)
    static engine::Event<int> OnTicketsValueChanged;
};

}  // namespace Game::Scripts::DataManager

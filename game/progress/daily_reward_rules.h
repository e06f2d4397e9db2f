#pragma once
// The rules of the daily gift row: which reward pattern a day gets, when the
// next claim opens (07:00 local time) and which day each button shows, and
// the per-day skin schedule drawn once and kept in the save data.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "engine/resources/assets.h"
#include "engine/time/date_time.h"
#include "game/frame/skins.h"

namespace DailyReward {

namespace Enums {
ENGINE_ENUM(RewardType, (Coin, 0), (Ticket, 1), (Skin, 2), (Character, 3))
// Apart from the family's own list: only the members a gift can show.
ENGINE_ENUM(Characters, (None, 0), (GrandMa, 1), (GrandPa, 2))
}  // namespace Enums

struct Rewards {
    struct Reward {
        Enums::RewardType RewardType = Enums::RewardType::Coin;
        int Number = 0;
        Enums::Characters Character = Enums::Characters::None;
        Enums::Skins Skin = Enums::Skins::None;
        void Fields(engine::FieldVisitor& v);
    };
    int Day = 0;
    bool Once = false;
    bool Tutorial = false;
    std::vector<Reward> m_Rewards;
    const std::vector<Reward>& DailyRewards() const { return m_Rewards; }
    void Fields(engine::FieldVisitor& v);
};

// The next claim opens at 07:00 of the base's day when the base is at most
// 07:00:00 (whole seconds), else at 07:00 of the next day. Local times.
// Throws ArgumentOutOfRangeException when that day lies past the calendar's end.
engine::DateTime NextClaimTime(const engine::DateTime& base);
// Claim times are kept in the round-trip form, so a change of region reads
// them back unchanged. Reading also takes the older culture form; an
// unreadable text counts as no claim, with one warning.
void WriteClaimTime(const std::string& key, const engine::DateTime& localTime);
bool ReadClaimTime(const std::string& key, engine::DateTime& localTime);
// The day button i of a row of n shows for claim counter c; held at the int
// range's end rather than wrapping.
int DayOfButton(int i, int n, int c, bool guided);
// The largest claim counter a row of n buttons can show and count on from:
// its highest day and the next counter both stay representable.
int LargestClaimCounter(int n);

class SkinHandler : public engine::Behaviour {
public:
    struct SkinData {
        std::vector<Enums::Skins> Skins;
        void Fields(engine::FieldVisitor& v);
    };

    // Reads the stored schedule; without one (or with an unreadable one) draws
    // the locked skins in a new order and stores it.
    void Init();
    bool HasSkin(int index) const;
    Enums::Skins GetSkin(int index) const;

    void Fields(engine::FieldVisitor& v) override;

    SkinData m_SkinData;
};

}  // namespace DailyReward

// The reward patterns of the gift row, a data asset of the build.
class RewardsData : public engine::DataAsset {
public:
    // The pattern for a day, or -1.
    int GetIndex(int day) const;
    const std::vector<DailyReward::Rewards>& Rewards() const { return m_Rewards; }
    void Fields(engine::FieldVisitor& v) override;

    std::vector<DailyReward::Rewards> m_Rewards;
};

/*
 * Computes opening times, day numbers and reward patterns, and keeps the skin schedule. The free
 * functions hold no state: a claim time read from the store goes through NextClaimTime, and the
 * result is written back in the same text form. DayOfButton turns the claim counter into a day for
 * each button, and that day is also the index into the skin schedule. SkinHandler::Init must
 * therefore run before the row is numbered.
 */
#include "game/progress/daily_reward_rules.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "engine/formats/culture.h"
#include "engine/formats/json_record.h"
#include "engine/resources/resources.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time_span.h"
#include "framework/core/utils.h"
#include "game/frame/data_manager.h"

ENGINE_COMPONENT(DailyReward::SkinHandler, "DailyReward::SkinHandler");
ENGINE_DATA_ASSET(RewardsData, "RewardsData");

namespace DailyReward {

void Rewards::Reward::Fields(engine::FieldVisitor& v) {
    v("RewardType", RewardType);
    v("Number", Number);
    v("Character", Character);
    v("Skin", Skin);
}

void Rewards::Fields(engine::FieldVisitor& v) {
    v("Day", Day);
    v("Once", Once);
    v("Tutorial", Tutorial);
    v("m_Rewards", m_Rewards);
}

engine::DateTime NextClaimTime(const engine::DateTime& base) {
    const engine::TimeSpan opening = engine::TimeSpan::FromHours(7);
    // Fractions of a second are dropped, so 07:00:00.9 still counts as 07:00:00. A claim on Monday
    // at 06:30 opens the next one on Monday at 07:00, and one at 07:00:01 on Tuesday.
    const engine::TimeSpan t(base.Hour(), base.Minute(), base.Second());
    const engine::DateTime day = base.Date();
    const engine::DateTime next = t <= opening ? day + opening : day.AddDays(1) + opening;
    engine::Log::Info("DailyReward Expiration Date set to: " + next.ToString());
    return next;
}

void WriteClaimTime(const std::string& key, const engine::DateTime& localTime) {
    engine::Store().SetString(key, localTime.ToLocalTime().ToRoundTrip());
}

// On false, localTime keeps its old value, so callers must look at the result before using it.
bool ReadClaimTime(const std::string& key, engine::DateTime& localTime) {
    auto& store = engine::Store();
    if (!store.HasKey(key)) return false;
    const std::string text = store.GetString(key);
    engine::DateTime read;
    if (engine::DateTime::TryParseRoundTrip(text, read)) {
        // A text without a time kind is taken as local already; converting it could shift the
        // hour.
        localTime = read.Kind() == engine::DateTimeKind::Unset ? read : read.ToLocalTime();
        return true;
    }
    if (engine::DateTime::TryParse(text, engine::Culture::Current(), read)) {
        localTime = read;
        return true;
    }
    engine::Log::Warning(key + " is unreadable and counts as absent: " + text);
    return false;
}

int DayOfButton(int i, int n, int c, bool guided) {
    if (n <= 0) return i;
    const int64_t g = guided ? 1 : 0;
    const int64_t wide = static_cast<int64_t>(n), counter = c;
    // Dividing by n + 1 keeps counter n on the first row. With 7 buttons, counters 0 to 7 show
    // days 1 to 7, counter 8 shows 7 * 1 + i, which is 7 to 13, and counter 14 shows 14 to 20.
    const int64_t day = counter / (wide + 1) == 0 ? i + 1 - g : wide * (counter / wide) + i;
    return static_cast<int>(std::clamp<int64_t>(day, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
}

int LargestClaimCounter(int n) {
    // For 7 buttons this is 2147483640, whose row runs from 2147483639 to 2147483645 and still
    // fits an int. The minimum of 1 leaves room for the next counter even with an empty row.
    return std::numeric_limits<int>::max() - std::max(n, 1);
}

void SkinHandler::SkinData::Fields(engine::FieldVisitor& v) {
    v("Skins", Skins);
}

void SkinHandler::Fields(engine::FieldVisitor& v) {
    v("m_SkinData", m_SkinData);
}

void SkinHandler::Init() {
    auto& store = engine::Store();
    if (store.HasKey("SkinHashSet")) {
        try {
            // Parsed into a local first, so a failed read leaves m_SkinData untouched.
            SkinData read;
            engine::json::FromJson(store.GetString("SkinHashSet"), read);
            m_SkinData = read;
            return;
        } catch (const std::exception& e) {
            // A broken schedule would stop the whole gift row: draw a new one.
            engine::Log::Warning(std::string("SkinHashSet is unreadable and is drawn again: ") + e.what());
        }
    }
    m_SkinData.Skins = Zell::Utils::Shuffle(Game::Scripts::DataManager::DataManager::GetLockedSkins());
    store.SetString("SkinHashSet", engine::json::ToJson(m_SkinData));
}

bool SkinHandler::HasSkin(int index) const {
    return index >= 0 && index < static_cast<int>(m_SkinData.Skins.size());
}

Enums::Skins SkinHandler::GetSkin(int index) const {
    return HasSkin(index) ? m_SkinData.Skins[static_cast<size_t>(index)] : Enums::Skins::None;
}

}  // namespace DailyReward

void RewardsData::Fields(engine::FieldVisitor& v) {
    v("m_Rewards", m_Rewards);
}

int RewardsData::GetIndex(int day) const {
    // Day 1 takes the first entry marked Tutorial, ahead of the ordinary search.
    if (day == 1)
        for (size_t i = 0; i < m_Rewards.size(); ++i)
            if (m_Rewards[i].Tutorial) return static_cast<int>(i);
    // Searched from the end, so later entries win. With repeating entries for day 1 and then day
    // 7, day 14 gives index 1 and day 15 gives index 0. An empty list falls through to -1.
    for (size_t k = m_Rewards.size(); k-- > 0;) {
        const auto& r = m_Rewards[k];
        // A repeating day 0 matches day 0 only: the remainder of a division by 0 is the day itself.
        const bool match = r.Once ? day == r.Day : (r.Day == 0 ? day == 0 : day % r.Day == 0);
        if (match) return static_cast<int>(k);
    }
    return -1;
}

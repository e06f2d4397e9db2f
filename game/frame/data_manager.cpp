/*
 * Holds the wallet and the skin flags in one in-memory State and mirrors changes to the key-value
 * store; rest stamps have no such copy and are read from the store when asked for. LoadDataManager
 * has to run before the first change, because AddCoins and AddTickets add to the cached total and
 * write the result back. A wallet change goes to memory, then to the store, is saved unless a
 * SaveOnce scope is open, and only then reaches the listeners. Sleep is not stored as a state:
 * GetCharacterState works it out from stamp, rest span and clock.
 */
#include "game/frame/data_manager.h"

#include <limits>
#include <string_view>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/formats/culture.h"
#include "engine/runtime/runtime.h"
#include "engine/store/key_value_store.h"
#include "framework/core/next_frame_call.h"

namespace Game::Scripts::DataManager {
namespace {

using ::Enums::CharacterMission;
using ::Enums::Characters;
using engine::DateTime;
using engine::DateTimeKind;
using engine::TimeSpan;
using Skins = DailyReward::Enums::Skins;

const char* const kCoinsKey = "Coins";
const char* const kTicketsKey = "AttractionTickets";
const char* const kSkinKey = "SkinLockState";

struct State {
    int coins = 0;
    int tickets = 0;
    std::map<Skins, bool> skins;
    // Kept in memory only, so it is None again after a restart.
    Skins lastUnlocked = Skins::None;
    int saveScopes = 0;  // open DataManager::SaveOnce scopes
    // Garbled stamp texts already warned about, by key.
    std::map<std::string, std::string> warned;

    // The entries made here decide which skins exist for the rest of the code: LoadSkins and
    // GetLockedSkins walk them, and UnlockSkin refuses a skin without one. None gets no entry.
    State() {
        for (Skins s : engine::EnumInfo<Skins>::Values())
            if (s != Skins::None) skins[s] = false;
    }
};

// Created on first use and never deleted, so it can still be used while other statics are
// destroyed at exit.
State& S() {
    static State* state = new State();
    return *state;
}

// The events are statics outside State, so they need clearing of their own; otherwise handlers of
// the previous run would stay subscribed.
ENGINE_STATIC_RESET([] {
    S() = State();
    DataManager::OnCoinsValueChanged.Clear();
    DataManager::OnTicketsValueChanged.Clear();
});

// Also the list of who can rest: GetRestartMissionTime throws for a character without an entry
// here.
const std::map<Characters, TimeSpan>& RestSpans() {
    static const std::map<Characters, TimeSpan> spans{
        {Characters::TibbyStar, TimeSpan(0, 3, 0)}, {Characters::Zinnie, TimeSpan(0, 2, 0)},
        {Characters::Mom, TimeSpan(0, 2, 0)},       {Characters::Dad, TimeSpan(0, 3, 0)},
        {Characters::Grandma, TimeSpan(0, 2, 0)},   {Characters::Grandpa, TimeSpan(0, 3, 0)},
    };
    return spans;
}

// The enumerator's name is part of the saved key, so renaming a skin loses its stored unlock. The
// value under the key is 1 for unlocked, despite the prefix.
std::string SkinKey(Skins skin) {
    return kSkinKey + engine::EnumInfo<Skins>::Name(skin);
}

// Cuts the fraction, so 12.7 seconds become 12. The result is labelled UTC without any conversion,
// which is why callers pass the time through ToUtc first.
DateTime WholeSecondsUtc(const DateTime& t) {
    int64_t ticks = t.Ticks() - t.Ticks() % TimeSpan::TicksPerSecond;
    return DateTime(ticks, DateTimeKind::Utc);
}

// MinValue stays MinValue whatever the zone: shifting it would leave the range.
DateTime ToUtc(const DateTime& t) {
    if (t.Ticks() == 0 || t.Kind() == DateTimeKind::Utc) return t.WithKind(DateTimeKind::Utc);
    try {
        return t.ToUniversalTime();
    } catch (const engine::ArgumentOutOfRangeException&) {
        // A time that leaves the range when shifted counts as MinValue, the same value GetDateTime
        // gives for no stamp.
        return DateTime::MinValue().WithKind(DateTimeKind::Utc);
    }
}

// Stamps written by older builds: the general form of the device's culture
// on local time. The culture may have changed since, so every known one is tried.
bool TryParseLegacy(std::string_view text, DateTime& out) {
    // The first culture that accepts the text wins, and day and month can be read either way
    // round, so the device's current culture goes first.
    const engine::Culture* cultures[] = {&engine::Culture::Current(), engine::Culture::Find("en-US"),
                                         engine::Culture::Find("ru-RU"), engine::Culture::Find("de-DE"),
                                         &engine::Culture::Invariant()};
    for (const engine::Culture* c : cultures) {
        if (!c) continue;
        DateTime local;
        if (DateTime::TryParse(text, *c, local)) {
            // The old text carries no zone; without the Local label the shift to UTC would not be
            // tied to the device's zone.
            out = ToUtc(local.WithKind(DateTimeKind::Local));
            return true;
        }
    }
    return false;
}

// Totals stop at the int range's ends instead of wrapping.
int SaturatedAdd(int a, int b) {
    int sum;
    // A sum can only overflow when both numbers have the same sign, so the sign of b alone tells
    // which end was passed: 2147483647 + 5 stays 2147483647.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}

// A write of the wallet: saved at once unless a SaveOnce scope saves it later.
void SaveWallet() {
    if (S().saveScopes == 0) engine::Store().Save();
}

}  // namespace

DataManager::SaveOnce::SaveOnce() {
    ++S().saveScopes;
}

// Scopes may nest: with two open, the inner end takes the count from 2 to 1 and saves nothing, and
// the outer end takes it to 0 and saves.
DataManager::SaveOnce::~SaveOnce() {
    if (--S().saveScopes == 0) engine::Store().Save();
}

engine::Event<int, int> DataManager::OnCoinsValueChanged;
engine::Event<int> DataManager::OnTicketsValueChanged;

ENGINE_STARTUP(BeforeFirstScene, "Game::Scripts::DataManager::DataManager", &DataManager::LoadDataManager);

void DataManager::LoadDataManager() {
    auto& store = engine::Store();
    S().coins = store.GetInt(kCoinsKey, 0);
    // Without a stored key the tickets keep their value in memory, whereas the coins fall back to
    // 0.
    if (store.HasKey(kTicketsKey)) S().tickets = store.GetInt(kTicketsKey, 0);
    LoadSkins();
    engine::Log::Info("<color=green>DataManager was loaded. \n Coins: </color>" + std::to_string(S().coins));
}

void DataManager::LoadSkins() {
    auto& store = engine::Store();
    // A flag that was never written reads as 0, so the skin starts locked.
    for (auto& [skin, unlocked] : S().skins) unlocked = store.GetInt(SkinKey(skin), 0) != 0;
}

int DataManager::Coins() {
    return S().coins;
}

int DataManager::Tickets() {
    return S().tickets;
}

DataManager::Skins DataManager::LastUnlockedSkin() {
    return S().lastUnlocked;
}

// Nothing here refuses an overdraft: 10 coins and a value of -15 leave -5, hence the CanConsume
// test beforehand. The total is stored before the event, so a listener that calls Coins() already
// sees the new one.
void DataManager::AddCoins(int value) {
    const int before = S().coins;
    const int now = S().coins = SaturatedAdd(before, value);
    engine::Store().SetInt(kCoinsKey, now);
    SaveWallet();
    OnCoinsValueChanged.Invoke(before, now);
    engine::Log::Info("Coins new value: " + std::to_string(now));
}

// A price equal to the total is affordable: 50 coins pay for 50.
bool DataManager::CanConsume(int price) {
    return S().coins >= price;
}

void DataManager::AddTickets(int value) {
    const int now = S().tickets = SaturatedAdd(S().tickets, value);
    engine::Store().SetInt(kTicketsKey, now);
    SaveWallet();
    OnTicketsValueChanged.Invoke(now);
    engine::Log::Info("Tickets new value: " + std::to_string(now));
}

// A skin without an entry, None included, writes nothing and resets the last unlocked skin.
// Unlocking a skin again is allowed and makes it the last unlocked one. Inside a SaveOnce scope
// the save is left to the end of the scope.
void DataManager::UnlockSkin(Skins skin) {
    auto it = S().skins.find(skin);
    if (it == S().skins.end()) {
        S().lastUnlocked = Skins::None;
        return;
    }
    engine::Store().SetInt(SkinKey(skin), 1);
    it->second = true;
    S().lastUnlocked = skin;
    // A reward must survive the app being killed right after it.
    if (S().saveScopes == 0) Zell::NextFrameCall::SavePrefs();
}

bool DataManager::IsUnlocked(Skins skin) {
    auto it = S().skins.find(skin);
    return it != S().skins.end() && it->second;
}

std::vector<DataManager::Skins> DataManager::GetLockedSkins() {
    std::vector<Skins> locked;
    for (auto& [skin, unlocked] : S().skins)
        if (!unlocked) locked.push_back(skin);
    return locked;
}

void DataManager::SaveDateTime(const std::string& key, const engine::DateTime& dateTime) {
    engine::Store().SetString(key, WholeSecondsUtc(ToUtc(dateTime)).ToRoundTrip());
    engine::Store().Save();
}

engine::DateTime DataManager::GetDateTime(const std::string& key) {
    const DateTime none = DateTime::MinValue().WithKind(DateTimeKind::Utc);
    auto& store = engine::Store();
    if (!store.HasKey(key)) return none;
    const std::string text = store.GetString(key, "");
    DateTime parsed;
    // Round-trip text is tried first, as that is what SaveDateTime writes; the culture guesses of
    // TryParseLegacy are only for text that fails here.
    if (DateTime::TryParseRoundTrip(text, parsed)) {
        // Our own text ends in Z; an offset means a local date.
        return parsed.Kind() == DateTimeKind::Local ? ToUtc(parsed) : parsed.WithKind(DateTimeKind::Utc);
    }
    if (TryParseLegacy(text, parsed)) return parsed;
    auto& warned = S().warned;
    // Warns once per key and text, since the same stamp may be read over and over; a different
    // unreadable text under the key warns again.
    if (auto it = warned.find(key); it == warned.end() || it->second != text) {
        warned[key] = text;
        engine::Log::Warning("DataManager: the time stamp under '" + key + "' cannot be read (\"" + text +
                             "\"); it counts as no stamp.");
    }
    return none;
}

engine::TimeSpan DataManager::GetRestartMissionTime(Characters character) {
    auto it = RestSpans().find(character);
    if (it == RestSpans().end())
        throw engine::KeyNotFoundException("No rest time for " + engine::EnumInfo<Characters>::ToString(character));
    return it->second;
}

// Time left is the span minus the time since the stamp. With a span of 3 minutes and a stamp of
// 12:00:00, 12:01:00 leaves 2 minutes and gives Sleep, while 12:03:00 leaves 0 and gives Default.
// A missing stamp is MinValue, which makes the result far below zero, so the character is awake.
CharacterMission DataManager::GetCharacterState(Characters character) {
    const TimeSpan span = GetRestartMissionTime(character);
    const DateTime stamp = GetDateTime(engine::EnumInfo<Characters>::Name(character));
    const TimeSpan left = span + (stamp - DateTime::UtcNow());
    return left.Ticks() > 0 ? CharacterMission::Sleep : CharacterMission::Default;
}

// The stamp keys are the enumerator names that GetCharacterState reads, so both must build them
// the same way. A character added to RestSpans has to be added to this list too, or the switch
// will pass it by.
void DataManager::ChangeStateAllCharacters(bool sleep) {
    for (Characters c : {Characters::TibbyStar, Characters::Zinnie, Characters::Mom, Characters::Dad,
                         Characters::Grandma, Characters::Grandpa})
        SaveDateTime(engine::EnumInfo<Characters>::Name(c), sleep ? DateTime::UtcNow() : DateTime::MinValue());
}

}  // namespace Game::Scripts::DataManager

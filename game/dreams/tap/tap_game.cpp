/*
 * Counts taps and points for a timed round and moves it through its levels. A TapItem counts its
 * own taps and broadcasts a record on the completing one; the enabled game receives it and, while
 * InGame, adds a point, starting the next level once the level's item count is reached. Spawning
 * games set that count out of reach and have a coroutine call InitLevel on each tick, so their
 * levels rise with timer spawns. The round timer ends the game through MissionComplete.
 */
#include "game/dreams/tap/tap_game.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/runner/best_score.h"
#include "game/dreams/sorter/sorter.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/event_aggregator.h"
#include "game/widgets/timer.h"

ENGINE_COMPONENT(Dreams::Tap::TapItem, "Dreams::Tap::TapItem");
ENGINE_COMPONENT(Dreams::Tap::TapGame, "Dreams::Tap::TapGame");
ENGINE_COMPONENT(Dreams::Tap::TapContainer, "Dreams::Tap::TapContainer");
ENGINE_METHOD(Dreams::Tap::TapGame, AddTime);
ENGINE_METHOD(Dreams::Tap::TapContainer, SetActiveParent);

namespace Dreams::Tap {

using ItemRecord = EventsContainer::OnItemClick<TapItem>;

// ---- item ----

void TapItem::Fields(engine::FieldVisitor& v) {
    ActionItemBase::Fields(v);
    v("NumberOfTaps", NumberOfTaps);
    v("m_DropTimer", m_DropTimer);
}

// With NumberOfTaps at 3, OnTap receives 2, 1 and 0, and the record follows the third tap.
void TapItem::Action() {
    ++m_TapCounter;
    OnTap(NumberOfTaps - m_TapCounter);
    // OnTap may have changed the count: it is read again.
    if (m_TapCounter != NumberOfTaps) return;
    // The item is reset before the record goes out, so a handler may make it clickable again at
    // once without this undoing it.
    m_TapCounter = 0;
    SetClick(false);
    EventAggregator::Invoke(ItemRecord{engine::Ref<TapItem>(this)});
}

// ---- game ----

void TapGame::MainSettingsContainer::Fields(engine::FieldVisitor& v) {
    v("Time", Time);
    v("StartDelay", StartDelay);
    v("MaxLevel", MaxLevel);
    v("BonusTime", BonusTime);
}

void TapGame::Fields(engine::FieldVisitor& v) {
    v("MainSettings", MainSettings);
    v("m_Events", m_Events);
}

// The lambda holds a plain this, so OnDisable has to remove the listener.
void TapGame::OnEnable() {
    MissionBase::OnEnable();
    EventAggregator::AddListener<ItemRecord>(this, [this](const ItemRecord& r) { OnItemClick(r); });
}

void TapGame::OnDisable() {
    EventAggregator::RemoveListener<ItemRecord>(this);
}

void TapGame::OnDestroy() {
    if (m_Voice) m_Voice->Stop();
    m_Voice.reset();
}

void TapGame::OnItemClick(const ItemRecord& record) {
    if (record.Value) ItemClickHandler(*record.Value);
}

// The default handling releases the bonus directly at the item; a game that wants a step in
// between overrides it.
void TapGame::ItemClickHandler(TapItem& item) {
    if (!InGame) return;
    DropTimer(item);
    AddScore();
}

void TapGame::DropTimer(TapItem& item) {
    if (item.DropTimer()) SpawnTimerBonus(item.GetTransform().Position());
}

// Only announces the bonus; the seconds themselves are added by AddTime.
void TapGame::SpawnTimerBonus(engine::Vector3 position) {
    if (!m_Events) return;
    m_Events->OnTimerRelease.Invoke(engine::Vector2{position.x, position.y});
    m_Events->OnTimerCallParticle.Invoke(-1, true);
}

// Score runs through the whole round, while m_TapCounter covers the current level and returns to 0
// with each new one.
void TapGame::AddScore() {
    ++m_TapCounter;
    ++Score;
    if (m_Events) m_Events->OnScoreUpdate.Invoke(Score);
    if (m_TapCounter >= m_TapItemsNumber) CompleteLevel();
}

// OnLevelComplete runs before InitLevel so that a game can advance its own state for the new
// level. At MaxLevel the number stays put but both calls still happen, so the last level repeats.
void TapGame::CompleteLevel() {
    engine::Log::Info("Tap Level Complete: " + std::to_string(Level));
    m_TapCounter = 0;
    if (Level < MainSettings.MaxLevel) ++Level;
    OnLevelComplete();
    InitLevel();
}

void TapGame::MissionComplete() {
    if (Timer::instance) Timer::instance->StopTimer().Hide();
    InGame = false;
    ShowScoreResult(Name(), Score);
}

void TapGame::AddTime() {
    if (Timer::instance) Timer::instance->AddTime(MainSettings.BonusTime);
}

void TapGame::StartRoundTimer() {
    if (!Timer::instance) {
        engine::Log::Error(Name() + ": the scene has no round timer");
        return;
    }
    engine::Ref<TapGame> self(this);
    Timer::instance->StartTimer(MainSettings.Time, 0).Show().OnComplete([self] {
        // The call is virtual, so a game's own ending runs first when it overrides
        // MissionComplete. The reference covers a timer that outlasts the game.
        if (self) self->MissionComplete();
    });
}

// Called both by the end of the intro and by play itself; whichever comes first starts the timer,
// and the flag keeps the other from starting it over.
void TapGame::StartRoundTimerOnce() {
    if (m_IsSkipVoice) return;
    m_IsSkipVoice = true;
    StartRoundTimer();
}

void TapGame::PlayIntro(const std::string& first, const std::string& second) {
    if (m_Voice) m_Voice->Stop();
    m_Voice = Dreams::Sorter::PlayVoices({first, second}, {1.0f, 0.5f});
    engine::Ref<TapGame> self(this);
    auto start = [self] {
        if (self) self->StartRoundTimerOnce();
    };
    if (m_Voice && m_Voice->IsLive())
        m_Voice->OnComplete(start);
    else
        start();  // no intro to wait for: the round must still run
}

// ---- spawning games ----

void SpawningTapGame::Fields(engine::FieldVisitor& v) {
    TapGame::Fields(v);
    v("m_TimerSpawnStep", m_TimerSpawnStep);
    v("m_SpawnRate", m_SpawnRate);
}

void SpawningTapGame::StartSpawning() {
    // With this count AddScore cannot complete a level.
    TapItemsNumber(INT_MAX);
    // A second start would otherwise leave two routines spawning side by side.
    StopSpawning();
    if (m_SpawnRate.empty()) {
        engine::Log::Error(Name() + ": no spawn rates, nothing will appear");
        return;
    }
    m_GameCoroutine = StartCoroutine(SpawnRoutine());
}

void SpawningTapGame::StopSpawning() {
    if (!m_GameCoroutine.IsNone()) StopCoroutine(m_GameCoroutine);
    m_GameCoroutine = {};
}

// Waits before the first spawn and reads the rate anew on each pass, so a raised Level changes the
// next wait. The loop has no end of its own and runs until StopSpawning.
engine::Routine SpawningTapGame::SpawnRoutine() {
    while (true) {
        co_yield engine::WaitForSeconds{ForLevel(m_SpawnRate)};
        InitLevel();
        AfterSpawnTick();
    }
}

// Here this is one spawn tick, not the set-up of a level. With a step of 4, three ticks spawn
// plain items; the fourth asks for a timer, resets the count and raises the level. Counting up
// before the test matters, since 0 is a multiple of any step.
void SpawningTapGame::InitLevel() {
    ++m_TimerCounter;
    const int k = engine::Random::Range(0, Level + 1);
    const int step = m_TimerSpawnStep.empty() ? 0 : ForLevel(m_TimerSpawnStep);
    if (!Dreams::Sorter::IsMultipleOf(m_TimerCounter, step)) {
        SpawnItem(k, false);
        return;
    }
    m_TimerCounter = 0;
    SpawnItem(k, true);
    if (Level < MainSettings.MaxLevel) ++Level;
}

// ---- floaters ----

void FloaterSpawnSettings::CalculateTargetScale() {
    TargetScale = engine::Random::Range(MinMaxScale.x, MinMaxScale.y);
}

void FloaterSpawnSettings::Fields(engine::FieldVisitor& v) {
    v("TargetScale", TargetScale);
    v("MinMaxScale", MinMaxScale);
    v("SpawnDuration", SpawnDuration);
}

engine::Vector3 JoltTarget(const engine::Transform& t) {
    const engine::Vector2 aside = engine::Random::InDisc() * 3.0f;
    return {t.Position().x + aside.x, t.Position().y + aside.y, 0};
}

// Squashes the object while it moves: height to 0.9 and width to 1.1 in 0.2 s, then back by 0.4 s,
// inside the 0.5 s move. The scale at the call is the one returned to, so starting during another
// jolt would keep a squashed size.
engine::tween::Sequence Jolt(engine::Transform& t, engine::Vector3 to) {
    namespace tw = engine::tween;
    const engine::Vector3 scale = t.LocalScale();
    tw::Sequence jolt = tw::NewSequence();
    jolt.Append(tw::Move(t, to, 0.5f));
    jolt.Join(tw::ScaleY(t, scale.y * 0.9f, 0.2f).SetLoops(2, tw::LoopType::Yoyo));
    jolt.Join(tw::ScaleX(t, scale.x * 1.1f, 0.2f).SetLoops(2, tw::LoopType::Yoyo));
    return jolt;
}

// Heights are evenly spaced and height is an absolute y: from y 0 to 10 with n = 5 they are 2, 4,
// 6, 8 and 10. The sideways drift adds up, reaching at most n times deviation. The start is left
// out, and n of 0 gives an empty list.
std::vector<engine::Vector3> RisePoints(engine::Vector3 start, float height, int n, float deviation) {
    std::vector<engine::Vector3> points;
    float x = start.x;
    for (int i = 1; i <= n; ++i) {
        x += engine::Random::Range(-deviation, deviation);
        points.push_back({x, start.y + (height - start.y) * static_cast<float>(i) / static_cast<float>(n), 0});
    }
    return points;
}

// The corners must be top left and bottom right, as y is drawn from the second up to the first. A
// missing corner gives the origin.
engine::Vector3 PointBetween(const engine::Transform* leftTop, const engine::Transform* rightBottom) {
    if (!leftTop || !rightBottom) return {};
    const engine::Vector3 lt = leftTop->Position();
    const engine::Vector3 rb = rightBottom->Position();
    const float x = engine::Random::Range(lt.x, rb.x);
    const float y = engine::Random::Range(rb.y, lt.y);
    return {x, y, 0};
}

// ---- container ----

void TapContainer::Fields(engine::FieldVisitor& v) {
    v("m_Parent", m_Parent);
    v("m_TapItems", m_TapItems);
    v("m_TimeDuration", m_TimeDuration);
}

void TapContainer::SetActiveParent(bool active) {
    if (m_Parent) m_Parent->SetActive(active);
}

}  // namespace Dreams::Tap

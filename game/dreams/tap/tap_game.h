#pragma once
// The tap dreams: the player taps items that need one or more taps; the tap
// that completes an item scores a point. A round lasts MainSettings.Time on
// the scene's Timer, timer items add BonusTime, and at the end the best score
// is kept under the active scene's name and the result panel shows.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace Dreams::Sorter {
class Events;
}

namespace Dreams::Tap {

// An item that takes NumberOfTaps taps; the completing one raises the bus
// record OnItemClick<TapItem> and stops its clicks until its game allows them.
class TapItem : public ActionItemBase {
public:
    void Action() override;
    // Taps still needed after this one (0 on the completing tap).
    virtual void OnTap(int /*tapsLeft*/) {}
    virtual void SetNumberOfTaps(int n) { NumberOfTaps = n; }

    int Tapnumber() const { return NumberOfTaps; }
    bool DropTimer() const { return m_DropTimer; }
    void SetDropTimer(bool dropTimer) { m_DropTimer = dropTimer; }
    void ClearTapCounter() { m_TapCounter = 0; }
    int TapCounter() const { return m_TapCounter; }
    // A finger's tap, through the click rules.
    void Tap() { OnClick(); }

    void Fields(engine::FieldVisitor& v) override;

protected:
    int NumberOfTaps = 1;
    int m_TapCounter = 0;
    bool m_DropTimer = false;
};

class TapGame : public MissionBase {
public:
    struct MainSettingsContainer {
        float Time = 30;
        float StartDelay = 2;
        int MaxLevel = 4;
        float BonusTime = 5;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override {}
    // The next level, or in the spawning games the next item.
    virtual void InitLevel() {}
    virtual void OnLevelComplete() {}
    // A completed item: while in game, its timer bonus and a point.
    virtual void ItemClickHandler(TapItem& item);
    // The Timer's completion: the best score kept, the result panel.
    virtual void MissionComplete();

    void OnItemClick(const EventsContainer::OnItemClick<TapItem>& record);
    // The item's timer bonus leaves from where it stands, when it carries one.
    void DropTimer(TapItem& item);
    void SpawnTimerBonus(engine::Vector3 position);
    void AddScore();
    void CompleteLevel();
    // Wired to the flying clock's arrival.
    void AddTime();

    int GetLevel() const { return Level; }
    int GetScore() const { return Score; }
    bool IsInGame() const { return InGame; }
    int LevelCount() const { return m_TapCounter; }
    int GetTapItemsNumber() const { return m_TapItemsNumber; }
    // The round timer has started.
    bool TimerStarted() const { return m_IsSkipVoice; }

    void Fields(engine::FieldVisitor& v) override;

    MainSettingsContainer MainSettings;
    engine::Ref<Dreams::Sorter::Events> m_Events;

protected:
    // Subclasses that listen to more records call these first.
    void OnEnable() override;
    void OnDisable() override;
    // The intro's completion holds the game: a scene left mid-intro lets both go.
    void OnDestroy() override;

    void TapItemsNumber(int n) { m_TapItemsNumber = n; }
    // Timer::StartTimer(Time, 0), Show, completion MissionComplete.
    void StartRoundTimer();
    // The round timer starts the first time only (intro's end or first item).
    void StartRoundTimerOnce();
    // The intro pair (waits 1 s and 0.5 s) as the step's voice; its end starts
    // the round timer once. A scene without the clips starts it at once.
    void PlayIntro(const std::string& first, const std::string& second);
    // The entry of a per-level list for the current level; short lists give
    // their last entry. The list must not be empty.
    template <class T>
    const T& ForLevel(const std::vector<T>& list) const {
        const size_t i = Level < 0 ? 0 : static_cast<size_t>(Level);
        return list[i < list.size() ? i : list.size() - 1];
    }

    int Level = 0;
    bool InGame = true;
    int Score = 0;
    int m_TapCounter = 0;
    int m_TapItemsNumber = 0;
    bool m_IsSkipVoice = false;
};

// The balloon, bubble and fruit games: an item every m_SpawnRate[Level]
// seconds, every m_TimerSpawnStep[Level]-th one carrying the timer bonus and
// raising the level (a step of 0: none).
class SpawningTapGame : public TapGame {
public:
    // One spawn tick: the rule's item through SpawnItem.
    void InitLevel() override;

    void Fields(engine::FieldVisitor& v) override;

    std::vector<int> m_TimerSpawnStep;
    std::vector<float> m_SpawnRate;
    int m_TimerCounter = 0;

protected:
    // Starts the spawn routine; levels no longer complete by count.
    void StartSpawning();
    void StopSpawning();
    // An item needing taps = k + 1 taps (k drawn in 0..Level), with or without the bonus.
    virtual void SpawnItem(int k, bool dropTimer) = 0;
    // After each spawn tick (the balloons' clouds).
    virtual void AfterSpawnTick() {}

    engine::RoutineHandle m_GameCoroutine;

private:
    engine::Routine SpawnRoutine();
};

// The sizes of a floater (a balloon, a bubble) as its template sets them.
struct FloaterSpawnSettings {
    float TargetScale = 1;
    engine::Vector2 MinMaxScale{0.3f, 1};
    float SpawnDuration = 0.5f;
    // Draws a size into TargetScale.
    void CalculateTargetScale();
    void Fields(engine::FieldVisitor& v);
};

// The first item of the pool not in use (its Active() false), or none.
template <class T>
T* FirstFree(const std::vector<engine::Ref<T>>& pool) {
    for (const auto& item : pool)
        if (item && !item->Active()) return item.Get();
    return nullptr;
}

// Out of the pool: the first free floater at a random point of the rectangle,
// shown, needing level + 1 taps, with or without the timer bonus; none free:
// none (the spawn is lost).
template <class T>
T* PlaceFloater(const std::vector<engine::Ref<T>>& pool, const engine::Transform* leftTop,
                const engine::Transform* rightBottom, int level, bool dropTimer);

// A floater's jolt on a tap: a random point within 3 units of it, z 0; the
// move there in 0.5 s, squashed meanwhile. Its rise goes on from that point.
engine::Vector3 JoltTarget(const engine::Transform& t);
engine::tween::Sequence Jolt(engine::Transform& t, engine::Vector3 to);

// Waypoints of a floater's rise: n points drifting by up to `deviation`
// sideways each, climbing in equal steps to the world height `height`.
std::vector<engine::Vector3> RisePoints(engine::Vector3 start, float height, int n, float deviation);
// A random point of the rectangle between two corners, z 0 (a missing corner: the origin).
engine::Vector3 PointBetween(const engine::Transform* leftTop, const engine::Transform* rightBottom);

// Items a scene keeps together with a parent it shows and hides by wiring.
class TapContainer : public engine::Behaviour {
public:
    float TimeDuration() const { return m_TimeDuration; }
    const std::vector<engine::Ref<TapItem>>& GetTapItems() const { return m_TapItems; }
    void SetActiveParent(bool active);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_Parent;
    std::vector<engine::Ref<TapItem>> m_TapItems;
    float m_TimeDuration = 5;
};

template <class T>
T* PlaceFloater(const std::vector<engine::Ref<T>>& pool, const engine::Transform* leftTop,
                const engine::Transform* rightBottom, int level, bool dropTimer) {
    T* item = FirstFree(pool);
    if (!item) return nullptr;
    item->GetTransform().SetPosition(PointBetween(leftTop, rightBottom));
    item->GetSceneObject().SetActive(true);
    item->SetNumberOfTaps(level + 1);
    item->SetDropTimer(dropTimer);
    return item;
}

}  // namespace Dreams::Tap

#pragma once
// Tibby Star's fairy dream. A tap ahead of her casts: a firefly flies from her
// wand to the point and defuses the first obstacle it meets. Flying into an
// obstacle knocks her back or holds her until tapped. When the timer runs out
// a boss flies in; beating it ends the dream with the sticker book and score.
//
// Chunks stream like the runner's: the next is placed when she is within 20
// units of the current end, the oldest passed one recycled 60 units on. A
// pool that is empty at that moment places nothing; the next frame retries.
#include <deque>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/events/scene_event.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Transform;
namespace anim {
class Animator;
}
namespace physics2d {
class Collider;
}
}  // namespace engine

class AnimationEventHandler;
class FairyBoss;
class FairyBook;
class FairyObstacle;
class FairyPatternLevel;
class FlexibleImageContainer;

class FireflyShoot : public engine::Behaviour {
public:
    // Collider off, particle stopped, flight killed; switched off 1 s later.
    void StopParticle();
    void PlayParticle();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    engine::Ref<engine::ParticleSystem> m_Particle;
    engine::Ref<engine::physics2d::Collider> m_Collider;
    engine::tween::Tween FlyTween;
};

class TibbyFairyCharacter : public ActionItemBase {
public:
    // A tap on her frees her from a ribbon or bubble.
    void Action() override;
    void Confuse();
    void PushOff();
    void Ribbon(bool value);
    void Bubble(bool value);
    // Out-quint to her position plus the offset.
    engine::tween::Tween MoveTo(engine::Vector2 offset, float duration);
    void SetMove(bool value) { m_InGame = value; }
    void SetMoveRight(bool value) { m_MoveRight = value; }
    void SetOvverideAnimator(engine::Ref<engine::anim::RuntimeController> controller);
    bool InGame() const { return m_InGame; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

    float m_Speed = 1;
    float m_SpeedY = 1;
    float m_YMoveRange = 2;
    float m_StartYPosition = 0;
    bool m_MoveTop = true;
    bool m_MoveRight = true;
    bool m_InGame = false;
    engine::Ref<engine::anim::Animator> m_Animator;
};

class Fairy : public MissionBase {
public:
    using ScoreEvent = engine::SceneEvent<int, bool>;
    using TimeUpdateEvent = engine::SceneEvent<int, bool>;
    using PositionUpdateEvent = engine::SceneEvent<engine::Vector2>;

    static constexpr float kPlaceDistance = 20;
    static constexpr float kRecycleDistance = 60;
    static constexpr float kPostReturnSeconds = 0.5f;

    struct TibbyFairy {
        engine::Ref<engine::anim::Animator> Animator;
        engine::Ref<AnimationEventHandler> EventHandler;
        engine::Ref<engine::Transform> ParticleSpawnPos;
        std::vector<engine::Ref<FireflyShoot>> Particles;
        std::deque<engine::Vector2> Targets;
        void Fields(engine::FieldVisitor& v);
    };
    struct FairyMission {
        std::vector<engine::Ref<FairyPatternLevel>> Patterns;
        engine::Ref<engine::anim::RuntimeController> FairyAnimator;
        engine::Ref<FairyPatternLevel> StartPattern;
        engine::Ref<FairyBoss> Boss;
        void Fields(engine::FieldVisitor& v);
    };

    void InitMission(const FairyMission& variant);
    void Mission() override;
    void AddTime();
    void Attack(float x, float y);
    void Magic();
    void FireFlyShoot(FireflyShoot& firefly, engine::Vector3 from, engine::Vector2 to, float duration);
    void AddPoints(float x, float y);
    void StartBossFight();
    void EndGame();
    void Result();
    void CalculateResultScore();

    void CollisionObstacle(const EventsContainer::OnCollisionFairyObstacle& record);
    void TapClock(const EventsContainer::OnTapClock& record);
    void StickerDropped(const EventsContainer::OnStickerDropped& record);
    void FairyFree(const EventsContainer::OnFairyFree& record = {});

    // True when a chunk was placed.
    bool GenerateLevel();
    void PatternToPool();
    int CountPoints() const { return m_CountPoints; }
    bool InGame() const { return m_InGame; }
    bool CanAttack() const { return m_CanAttack; }
    engine::Ref<FairyObstacle> CurrentObstacle() const { return m_CurrentObstacle; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<TibbyFairyCharacter> m_Runner;
    engine::Ref<FairyBoss> m_Boss;
    std::vector<engine::Ref<FairyPatternLevel>> m_Patterns;
    int m_CountPatternInPool = 2;
    engine::Ref<FairyPatternLevel> m_CurrentPattern;
    std::deque<engine::Ref<FairyPatternLevel>> m_LastPattern;
    std::vector<engine::Ref<FairyPatternLevel>> m_PatternsPool;
    float m_MaxTimeForGame = 60;
    float m_CountSecondAdd = 10;
    int m_CountPoints = 0;
    bool m_InGame = true;
    bool m_CanAttack = true;
    engine::Ref<FairyObstacle> m_CurrentObstacle;
    engine::Ref<FairyBook> m_ContentBook;
    engine::Ref<FlexibleImageContainer> m_StickersContainer;
    TibbyFairy m_TibbyFairy;
    ScoreEvent m_OnScoreUpdate;
    TimeUpdateEvent m_OnTimeUpdate;
    PositionUpdateEvent m_OnPositionUpdate;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildPool();
    void Subscribe();
    void Unsubscribe();
    void Knock(const char* trigger, float distance, float duration, float pause);
    void ReleaseFromObstacle();
    bool TitleIdle() const;

    bool m_PoolBuilt = false;
    bool m_HoldPost = false;  // the boss fight: she keeps her place before the boss
    float m_PostX = 0;
};

class InitFairy : public MissionBase {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Fairy> m_MissionFairy;
    std::vector<Fairy::FairyMission> m_MissionVariant;
    std::vector<int> m_IndexLocationForInit;
};

#pragma once
// Dad's kitesurf: the score is the seconds he spent surfing (the round's 60
// plus 5 per clock, minus the time he lay in the water), rounded half to even.
// An obstacle throws him into the water; three taps get him up. A fall during
// the intro voices starts the round's timer at once, so the round still ends.
#include <memory>

#include "engine/core/component.h"
#include "engine/events/scene_event.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/runner.h"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace Zell::Audio {
class PlayingSound;
}

class Kitesurf : public Runner {
public:
    using CollectClockEvent = engine::SceneEvent<int, bool>;

    void Mission() override;
    void EndGame() override;
    // The fall: receives the obstacle record (not Runner's knock-back).
    void CollisionObstacle(const EventsContainer::OnCollisionObstacle& = {}) override;
    void CollectClock(const EventsContainer::OnCollectClock& record);
    void TapFallenFather();
    void AddTime();
    void EndKitesurf();
    bool IsDown() const { return m_IsDown; }

    void Fields(engine::FieldVisitor& v) override;

    float m_StopedTime = 0;
    float m_CurrentSeconds = 0;
    int m_NeedTaps = 3;
    float m_ProgressTap = 0;
    float m_TimePerClock = 5;
    CollectClockEvent m_OnClockUpdate;
    std::shared_ptr<Zell::Audio::PlayingSound> m_BackgroundSound;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartRound();
    bool m_RoundStarted = false;
    bool m_IsDown = false;
};

class CharacterKitesurfing : public CharacterRunner {
public:
    void CollisionWithObstacle() override;
    void StartGame() override;
    void StopGame() override;
    void ContinueGame();
    void GameOver();

    void Update() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<Zell::Audio::PlayingSound> m_VoiceHelp;

private:
    void StopVoiceHelp();
    // Dad falls into the water (or gets up); `then` runs at the animation's
    // "Fall" (or "GetUp") event.
    void Fall(bool down, void (*then)(CharacterKitesurfing&));
};

// A clock on the water: 5 more seconds. It hides for 3 s after a pickup, then
// its object goes inactive whole again, ready for the chunk's next lap.
class KitesurfClock : public engine::Behaviour {
public:
    bool IsActive() const { return m_IsActive; }
    void Deactivate();

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    engine::Ref<engine::ParticleSystem> m_TimeParticle;
    engine::Ref<engine::ParticleSystem> m_WaveParticle;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    bool m_IsActive = true;
};

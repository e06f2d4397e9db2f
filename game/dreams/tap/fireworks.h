#pragma once
// GrandPa's tap fireworks: a cut scene launches a row of rockets from the
// ground and lifts the camera into the sky; then rockets cross the sky
// through the centre of a circle, one every Interval seconds, and a tap
// bursts each into a firework picture for a point (rockets needing more taps
// spin faster first). Every TimerRange-th rocket carries the timer bonus.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/dreams/tap/tap_game.h"
#include "game/frame/mission_base.h"
#include "game/frame/transform_utils.h"

namespace engine {
class Camera;
class ParticleSystem;
class SceneObject;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Dreams::Tap {

class Rocket : public TapItem {
public:
    static constexpr const char* kWickSound = "Wick_bomb_2";

    bool Active() const { return m_Active; }
    // Back to the placement it was first enabled with, body shown, wick whole.
    void Activate();
    // The wick burns 1 s, then 15 units along the nose in 1.6 s and the rocket
    // hides; a cut-scene rocket takes no taps.
    engine::tween::Sequence Launch(bool cutScene);
    // Across the sky to the target, facing it; free again on arrival.
    void FlyTo(engine::Vector3 target, float duration);
    void OnTap(int tapsLeft) override;
    // An endless spin, one turn (and the current angles) per `duration`.
    engine::tween::Tween SetRotation(float duration, int direction);
    void Explosion();
    // The spin's direction, drawn at the first tap.
    std::optional<int> Direction() const { return m_Direction; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<std::string> m_FireworkSounds = {"fireworks 1", "fireworks 2", "fireworks 3", "fireworks 4"};
    engine::Ref<engine::Transform> m_WickBone;
    engine::Ref<engine::ParticleSystem> m_Sparks;
    engine::Ref<engine::SceneObject> m_Rocket;
    engine::Ref<engine::SpriteRenderer> m_FireworkSpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_FireworkSprites;
    engine::Ref<engine::ParticleSystem> m_FlyingSparks;
    engine::tween::Tween m_RocketTween;
    TransformContainer m_TransformContainer;
    engine::tween::Tween m_FlyTween;
    Zell::Audio::PlayingSoundPtr m_FlySound;

protected:
    void OnEnable() override;

private:
    bool m_Active = false;
    bool m_Recorded = false;
    std::optional<int> m_Direction;
};

class FireworksCutScene : public MissionBase {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Rocket>> m_Rockets;
    engine::Ref<engine::Camera> m_Camera;
    engine::tween::Sequence m_CutSceneSequence;
    Zell::Audio::PlayingSoundPtr m_PlayingSound;
};

class TapFireworks : public TapGame {
public:
    struct TapFireworksSettings {
        float Interval = 0.5f;
        engine::Ref<engine::Transform> SpawnPoint;
        float Radius = 15;
        int SpawnCounter = 0;
        int TimerRange = 5;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void InitLevel() override {}
    void OnLevelComplete() override {}
    void MissionComplete() override;
    // The first free rocket of the pool crosses the circle; none free: nothing.
    void SpawnRocket();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<Rocket>> m_RocketPool;
    TapFireworksSettings m_FireworksSettings;
    engine::RoutineHandle m_GameCoroutine;

private:
    engine::Routine RocketRoutine();
};

}  // namespace Dreams::Tap

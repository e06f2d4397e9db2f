#pragma once
// GrandPa's firework rockets: a wick that burns down, a climb along the
// rocket's own tilt, a flight to the burst point and a burst picture that
// grows and fades. The background show flies pooled rockets from the sides
// behind the game for as long as the scene runs.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine
class SVGColor;

class RocketFirework : public engine::Behaviour {
public:
    static constexpr const char* kWickSound = "Wick_bomb_2";
    static constexpr float kClimb = 15;

    // A body restores the wick when the rocket had flown.
    void SelectRocket(const engine::Ref<engine::Sprite>& body);
    void SelectStick(const engine::Ref<engine::Sprite>& stick);
    // No sprite: a random one of m_FireworkSprites (none there: no picture).
    void SelectFirework(const engine::Ref<engine::Sprite>& burst);
    // The wick burns, then the climb; the caller adds what follows.
    engine::tween::Sequence Launch();
    engine::tween::Tweener<engine::Vector3> FlyTo(engine::Vector3 target, float duration);
    void Explosion();
    // Where Launch climbs to from here.
    engine::Vector3 ClimbTarget() const;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_WickBone;
    engine::Ref<engine::ParticleSystem> m_Sparks;
    engine::Ref<engine::ParticleSystem> m_TrailSparks;
    engine::Ref<engine::SpriteRenderer> m_Rocket;
    engine::Ref<engine::SpriteRenderer> m_Stick;
    engine::Ref<SVGColor> m_FireworkSpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_FireworkSprites;
    std::vector<std::string> m_FireworkSounds = {"fireworks 1", "fireworks 2", "fireworks 3", "fireworks 4"};
    Zell::Audio::PlayingSoundPtr m_FlyingSound;
    engine::tween::Tween m_RocketTween;
    engine::tween::Tween m_FlyTween;
};

class BackgroundRocketsGenerator : public engine::Behaviour {
public:
    void StartEmission();
    void StopEmission();
    const std::vector<engine::Ref<RocketFirework>>& Pool() const { return m_PoolRockets; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<RocketFirework> m_RocketTemplate;
    std::vector<engine::Ref<engine::Sprite>> m_RocketSprites;
    int m_CountRocketInPool = 30;

private:
    engine::Routine Show();
    void Emit();
    void RandomBody(RocketFirework& rocket);

    std::vector<engine::Ref<RocketFirework>> m_PoolRockets;
    engine::RoutineHandle m_GenerationCoroutine;
};

class InitFireworkMission : public MissionBase {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<BackgroundRocketsGenerator> m_BackgroundRocketsGenerator;
};

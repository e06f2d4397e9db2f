#pragma once
// Dad's golf dream: balls fly in from a circle around Dad and cross to its
// opposite side; a tap makes Dad hit the ball, which turns off a quarter turn
// at double speed. 40 s of play end in the result panel.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/family/golf_combo.h"
#include "game/frame/items.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class SpriteRenderer;
class TrailRenderer;
}  // namespace engine

namespace Dreams::Dad {

class Ball : public ActionItemBase {
public:
    // Flies straight to the target (z 0); a new flight may be tapped again.
    void SetParams(float speed, float x, float y);
    // Double speed, toward the point of the circle a quarter turn away from
    // the old target, to either side.
    void CalculateTargetAfterHit();
    void Action() override;
    void Update() override;

    bool IsMove() const { return m_IsMove; }
    engine::Vector3 TargetMov() const { return m_TargetMov; }
    float Speed() const { return m_Speed; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::TrailRenderer> m_TrailRenderer;
    float m_Speed = 1;
    float m_Accuracy = 0.1f;

private:
    bool m_IsMove = false;
    engine::Vector3 m_TargetMov{};
};

// The hit flash.
class Slash : public engine::Behaviour {
public:
    void Play();
    bool IsPlaying() const { return m_IsPlaying; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SpriteRenderer> m_Image;

private:
    bool m_IsPlaying = false;
    engine::tween::Sequence m_Sequence;
};

class Golf : public ComboGame {
public:
    static constexpr float kRoundSeconds = 40;

    void Mission() override;
    // One launch: the first ball not flying, from a random point of the
    // circle (never more than 22.5 degrees below the horizon) through the
    // centre; none when every ball flies.
    void SpawnBall();

    void Fields(engine::FieldVisitor& v) override;

    float m_Speed = 1;
    std::vector<engine::Ref<Ball>> m_Balls;
    float m_SpawnRadius = 10;
    float m_Rate = 1;
    std::vector<engine::Ref<engine::ParticleSystem>> m_HitParticles;
    std::vector<engine::Ref<engine::TrailRenderer>> m_Trails;

protected:
    void OnItemClick(const engine::Ref<ActionItemBase>& item) override;
    void LevelUpVoice(int level) override;
    void Launch() override { SpawnBall(); }

private:
    void ShowTrails(bool on);
};

}  // namespace Dreams::Dad

#pragma once
// A second painting step for GrandPa's easel: every press shoots a colour
// ball of random colour and size from a pool; it bursts into a blot that
// stays on the easel's board. The step never ends by itself.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "game/frame/mission_base.h"

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine
class EaselMinigame;

class Blot : public engine::Behaviour {
public:
    // Picks one of its pictures in the colour, drawn only once splashed.
    void Initialize(const engine::Color& color);
    Blot& Splash(engine::Transform& parent);

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::Sprite>> m_Blots;
    engine::Ref<engine::SpriteRenderer> m_Sprite;
};

class ColorBall : public engine::Behaviour {
public:
    engine::Ref<Blot> Splash(engine::Transform& parent);
    engine::Color Color() const { return m_Color; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::SpriteRenderer> m_Sprite;
    engine::Ref<Blot> m_Blot;
    engine::Color m_Color = engine::Color::White();
};

class GranddadMissionEasel : public MissionBase {
public:
    void Mission() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    engine::Ref<EaselMinigame> m_EaselMinigame;
    engine::Ref<ColorBall> m_ColorBall;
    int m_CountColorBallsInPool = 100;
    float m_TimeFlyColorBall = 1.5f;
    std::vector<engine::Ref<ColorBall>> m_PoolColorBalls;
    bool m_InGame = true;
    int m_CurrentOrderInLayerForBlot = 1102;
    std::vector<engine::Ref<Blot>> m_Blots;

private:
    void Shoot();
};

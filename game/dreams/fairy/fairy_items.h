#pragma once
// What the fairy meets on her way: chunks with magic obstacles and bonus
// clocks, the boss and its bullets, the coloured burst of a hit, and a
// refilling bar. They talk to the dream only through the bus.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/frame/items.h"

namespace engine {
class ParticleSystem;
class RectTransform;
class SpriteRenderer;
namespace anim {
class Animator;
}
namespace physics2d {
class Collider;
}
namespace ui {
class Image;
}
}  // namespace engine

namespace Zell::Audio {
class PlayingSound;
}

class AnimationEventHandler;
class FairySticker;

class MagicParticle : public engine::Behaviour {
public:
    // A random colour of the variants, then play.
    void Play();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Color> m_ColorVariants;
    engine::Ref<engine::ParticleSystem> m_ParticleSystem;
};

class FairyObstacle : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(ImpactsType, (Confuse, 0), (Repel, 1), (NeutralizesRibbon, 2), (NeutralizesBubble, 3))

    ImpactsType TypeImpact() const { return m_TypeImpact; }
    bool IsDefused() const { return m_IsDifused; }

    // Burst, maybe a sticker, the figure's "Transform"; the point follows the figure's event.
    void Defuse();
    // Switched off holding the fairy (ribbon, bubble).
    void Trigger();
    // Switched off as defused, without a point.
    void Deactivate();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    ImpactsType m_TypeImpact = ImpactsType::Confuse;
    engine::Ref<MagicParticle> m_DefuseParticle;
    engine::Ref<FairySticker> m_Sticker;
    float m_ChanseDropSticker = 0.1f;
    engine::Ref<engine::anim::Animator> m_AllObstacleAnimator;
    engine::Ref<engine::anim::Animator> m_ObstacleAnimator;
    engine::Ref<AnimationEventHandler> m_ObstacleAnimationEventHandler;
    engine::Ref<engine::physics2d::Collider> m_Collider;
    bool m_IsDifused = false;

private:
    void SwitchOff();
    void Scored();
};

class FairyClock : public ActionItemBase {
public:
    bool IsActive() const { return m_IsActive; }
    // Hidden now; 3 s later switched off and ready for the chunk's next use.
    void Deactivate();
    void Action() override;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::ParticleSystem> m_TimeParticle;
    engine::Ref<engine::SpriteRenderer> m_SpriteRenderer;
    bool m_IsActive = true;
};

class FairyPatternLevel : public PatternLevel {
public:
    // Each clock shows when a draw in [0, 1] is at most the chance.
    void ResetPatter() override;
    // Obstacles shrink away (0.5 s), then switch off at full size.
    void DeactivatePatternElements();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::SceneObject>> m_Clocks;
    float m_SpawnClockChanse = 1;
    std::vector<engine::Ref<FairyObstacle>> m_Obstacles;
};

class FairyBoss : public engine::Behaviour {
public:
    // Enters from beyond the view's right edge to 5 units right of the camera.
    void ShowBoss(float duration);
    void Activate();
    void GetDamage();
    void BossLoose();
    int CurrentPhase() const { return m_CurrentPhase; }
    bool IsShooting() const { return !m_Emission.IsNone(); }
    const std::vector<engine::Ref<FairyObstacle>>& BulletPool() const { return m_BulletObstaclePool; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
    void OnDestroy() override;

    engine::Ref<engine::anim::Animator> m_Animator;
    engine::Ref<AnimationEventHandler> m_AnimationEventHandler;
    engine::Ref<MagicParticle> m_DefuseParticle;
    std::vector<engine::Ref<FairyObstacle>> m_BulletObstaclePrefabs;
    int m_CountBulletInPool = 5;
    float m_ShootingTemp = 0.5f;
    float m_YRange = 1;
    engine::Ref<FairySticker> m_BossSticker;
    std::string m_BossBGSound;
    std::string m_BossShowSound;
    std::vector<std::string> m_BossVoice;
    std::string m_BossChengePhaseSound;
    int m_CurrentPhase = 2;

private:
    engine::Routine Emission();
    void StopBackgroundLoop();

    std::shared_ptr<Zell::Audio::PlayingSound> m_BossBGLoopSound;
    engine::RoutineHandle m_Emission;
    engine::tween::Tween m_Doubling;
    std::vector<engine::Ref<FairyObstacle>> m_BulletObstaclePool;
};

// A bar that drains by request and refills by itself; nothing in the dream drives it.
class MagicProgressBar : public engine::Behaviour {
public:
    // The bar made last; unset or destroyed counts as none.
    static engine::Ref<MagicProgressBar> instance;

    void Show(float y);
    void Hide();
    void LoseProgress(float value, float duration);
    void StartAddProgress();
    void StopAddProgress();
    float Progress = 1;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::ui::Image> m_ProgressImage;
    float m_ProgressAddSpeed = 1;
    engine::Ref<engine::RectTransform> m_Transform;
    engine::Vector2 m_StartPosition{};

private:
    engine::Routine Refill();

    engine::RoutineHandle m_ProgressAddCoroutine;
    engine::tween::Tween m_AddProgressTween;
    engine::tween::Tween m_Slide;
};

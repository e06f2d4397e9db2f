#pragma once
// Tibby Star's sand dream: she rubs the piles along the beach away one by
// one; under each hides the next sand figure of the list, which goes on from
// visit to visit (the next index kept under the scene's name) and starts
// again after the last. A figure found for the first time joins the content
// book with a "new" badge. After the last pile of the visit the
// congratulations panel shows.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class SceneObject;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine
namespace Zell_Tutorials {
class FingerTutorial;
}

namespace Dreams::TibbyStar {

class SandFigure : public engine::Behaviour {
public:
    const std::string& Key() const { return m_Key; }

    void Fields(engine::FieldVisitor& v) override;

    std::string m_Key;
};

class SandFiguresMission : public MissionBase {
public:
    static constexpr float BG_SIZE = 21.53f;
    static constexpr float kFirstWalkX = 3.4f;
    static constexpr float kWalkY = -2.8f;

    struct NewContent {
        engine::Ref<engine::Transform> SpawnPosition;
        engine::Ref<engine::anim::Animator> AnimatorUpdate;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    // Wired to the mask's erase event.
    void SandErase();
    void OnPileCleared();
    void OnStateChanged();

    int Counter() const { return m_Counter; }
    int FigureIndex() const { return m_Index; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<SandFigure>> m_Figures;
    std::vector<engine::Ref<engine::SceneObject>> m_Sands;
    int m_Number = 3;
    std::vector<engine::Ref<engine::ParticleSystem>> m_ReloadParticle;
    std::vector<engine::Ref<engine::ParticleSystem>> m_OverCharacterParticle;
    std::vector<engine::Ref<engine::ParticleSystem>> m_EraseParticles;
    float m_EraseDelay = 0.5f;
    NewContent m_NewContent;
    engine::Ref<engine::Transform> m_StartPoint;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PreparePile();
    void SandDust();
    void ShowBadge();

    bool m_EraseParticleRdy = true;
    engine::tween::Tween m_EraseTween;
    int m_Counter = 0;
    int m_Index = 0;
    Zell::Audio::PlayingSoundPtr m_Speaker;
    Zell::Audio::PlayingSoundPtr m_SandErase;
    std::shared_ptr<Zell_Tutorials::FingerTutorial> m_FingerTutorial;
    std::string m_SceneName;
};

}  // namespace Dreams::TibbyStar

#pragma once
// The ironing close-up and the last step of Mom's laundry: the iron follows
// the finger over the crumpled cloth, whose crumples wipe away under it;
// then the shirt goes onto its hanger and Mom switches off the light.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/events_container.h"
#include "game/quests/laundry/laundry_step.h"

namespace engine {
class Camera;
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace engine
class ActionItemBase;
class ShirtHandler;
class SwitchOffHelper;

class IronScript : public engine::Behaviour {
public:
    void StopSound();
    bool SoundPlaying() const;
    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    bool isActive = false;

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Vector3 m_startPosition{};
    Zell::Audio::PlayingSoundPtr m_ironSound;
};

class IroningClothesMinigame : public engine::Behaviour {
public:
    // An index past the list (none chosen is -1) is logged and changes nothing.
    void InitMinigame(int clothIndex);
    void ShowMinigame();
    // The seconds the caller waits before going on.
    float HideMinigame();
    // Called from the scene while the finger irons: a burst at most every m_particlesDelay s.
    void IroningParticles();
    void DisableHelper();

    void Fields(engine::FieldVisitor& v) override;

    std::vector<engine::Ref<engine::SceneObject>> m_clothes;
    engine::Ref<engine::SceneObject> m_currentCloth;
    engine::Ref<engine::Transform> m_panel;
    engine::Ref<IronScript> m_iron;
    std::vector<engine::Ref<engine::ParticleSystem>> m_eraseParticles;
    float m_particlesDelay = 0.5f;
    bool m_eraseParticleReady = false;
    float showDuration = 0.75f;
};

class MotherMissionIronClothes : public LaundryStep {
public:
    void Mission() override;
    // Wired to the room iron's tap.
    void StartMinigame();
    // Wired to the light switch.
    void SwitchOff();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<IroningClothesMinigame> m_ironingClothesMinigame;
    engine::Ref<engine::SceneObject> m_iron;
    engine::Ref<ShirtHandler> m_tShirt;
    engine::Ref<engine::Transform> m_tShirtIroningPosition;
    engine::Ref<engine::Transform> m_tShirtPosition;
    engine::Ref<engine::Transform> m_motherPosition;
    engine::Ref<engine::Transform> m_motherLastPosition;
    engine::Ref<engine::Transform> m_endPosition;
    engine::Ref<engine::Transform> m_leftBorder;
    engine::Ref<engine::Transform> m_rightBorder;
    engine::Ref<engine::SceneObject> m_shell;
    engine::Ref<ActionItemBase> m_switch;
    engine::Ref<SwitchOffHelper> m_switchOffHelper;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void IronClick(bool allowed);
    void Ironed();
    void ToTheHanger();
    void ToTheSwitch();

    engine::Ref<engine::Camera> m_mainCamera;
};

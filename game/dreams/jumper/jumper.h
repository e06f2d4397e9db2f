#pragma once
// The jumper dreams: runner rounds scored by landing on items. InitJumper
// picks the family member who plays (by the bedroom the dream was opened
// from), starts the intro voices and hands over to the scene's Jumper step.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/runner/runner.h"
#include "game/frame/events_container.h"
#include "game/frame/family.h"
#include "game/frame/mission_base.h"

namespace engine {
class Transform;
}
namespace Zell::Audio {
class PlayingSound;
}

class CharacterRunner;
class ItemIndication;
class Jumper;

class InitJumper : public MissionBase {
public:
    struct CharacterJumper {
        engine::Ref<CharacterRunner> m_Runner;
        engine::Ref<engine::Transform> m_ParticleSPawnPosition;
        Enums::Characters m_Character = Enums::Characters::Dad;

        CharacterRunner* Jumper() const;
        engine::Transform* ParticleSpawnPosition() const;
        Enums::Characters Character() const { return m_Character; }
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void EnableSpeaker();

    // The candidate the bedroom `previousScene` names, or -1.
    int CandidateFor(const std::string& previousScene) const;
    // The voice lines for `scene` and the chosen candidate (empty: none).
    static std::vector<std::string> IntroLines(const std::string& scene, Enums::Characters character);

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Jumper> m_Jumper;
    engine::Ref<ItemIndication> m_ScorePanel;
    std::vector<CharacterJumper> m_Characters;
    CharacterJumper m_CharacterJumper;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Speaker;

protected:
    void OnDestroy() override;
};

class Jumper : public Runner {
public:
    void Mission() override;
    void EndGame() override;
    virtual void CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) = 0;

    void SetVoice(std::shared_ptr<Zell::Audio::PlayingSound> voice) { m_Voice = std::move(voice); }
    void SetJumper(engine::Ref<CharacterRunner> runner) { m_Runner = std::move(runner); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The round's clock: at once, or when the handed voice has finished.
    void StartTimerAfterVoice();
    void SubscribeJumper();
    void UnsubscribeJumper();
};

class JumperItemBase : public engine::Behaviour {
public:
    virtual void Activate() { m_IsActive = true; }
    virtual void Deactivate() { m_IsActive = false; }
    bool IsActive() const { return m_IsActive; }

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter(const engine::physics2d::Collision& collision) override;

    bool m_IsActive = false;
};

class JumperPatternLevel : public PatternLevel {
public:
    void ResetPatter() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    std::vector<engine::Ref<JumperItemBase>> m_InteractiveElements;
};

// Walks left once its chunk has been entered; back at its start on recycling.
class MovableJumperItem : public JumperItemBase {
public:
    void Activate() override { m_isMove = true; }
    void Deactivate() override;
    bool IsMove() const { return m_isMove; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    engine::Vector2 m_StartPosition{};
    bool m_isMove = false;
    float m_MoveSpeed = 1;
};

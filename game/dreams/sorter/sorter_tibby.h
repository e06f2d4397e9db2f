#pragma once
// The twins' box sorter: a right answer makes the front item jump into the
// waiting box, which hops off with its lid on while a new box pops up. The
// dreaming twin shows and nods or shakes her head; the timer starts at the
// first right answer, and until then a finger shows the right button.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/sorter/sorter.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Dreams::Sorter {

class Box : public engine::Behaviour {
public:
    void Spawn(engine::Vector3 point, float duration);
    engine::tween::Tween Move(engine::Vector3 target);
    engine::tween::Sequence JumpAndMove(engine::Vector3 jumpTarget, engine::Vector3 moveTarget);
    bool Waiting() const { return Active && !IsMove; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    bool Active = false;
    bool IsMove = false;
    std::vector<engine::Ref<engine::SpriteRenderer>> m_Sprites;
    engine::Ref<engine::SceneObject> m_Cover;
    engine::Vector3 m_StartScale{1, 1, 1};
};

struct TibbyZinnieSelection {
    // Zinnie dreams unless the sleep scene started last was Tibby Star's.
    static bool ZinnieDreams();
    void InitCharacter();
    void CharacterYesAnim();
    void CharacterNoAnim();
    void Fields(engine::FieldVisitor& v);

    engine::Ref<engine::SceneObject> m_Tibby;
    engine::Ref<engine::SceneObject> m_Zinnie;
    std::string m_TibbySound;
    std::string m_ZinnieSound;
    std::string m_GeneralSound;
};

class SorterTibby : public Sorter {
public:
    struct ConveyorPack {
        engine::Ref<engine::Transform> Target;
        float JumpPower = 2;
        float JumpDuration = 0.5f;
        void Fields(engine::FieldVisitor& v);
    };
    struct BoxSettings {
        std::vector<engine::Ref<Box>> BoxTemplates;
        int NumberOfTemplate = 2;
        std::vector<engine::Ref<Box>> BoxesInGame;
        engine::Ref<engine::Transform> SpawnPosition;
        engine::Ref<engine::Transform> JumpPosition;
        engine::Ref<engine::Transform> ConveyorTargetPosition;
        void InitBoxes();
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void OnCorrectButtonPress(SortItem& item) override;
    void OnWrongButtonPress() override;
    void CreateNewButton() override;
    void SpawnBox();
    void InitTutorial();
    bool IsTutorial() const { return m_IsTutorial; }

    void Fields(engine::FieldVisitor& v) override;

    ConveyorPack m_ConveyorPack;
    BoxSettings m_BoxSettings;
    TibbyZinnieSelection m_CharacterSelection;
    std::vector<engine::Ref<engine::Transform>> m_SortItems;
    engine::tween::Tween m_SpawnTween;
    engine::tween::Tween m_TutorialTween;
    bool m_IsTutorial = true;

protected:
    void OnDisable() override;

private:
    void Land(engine::Ref<SortItem> item);
};

// The same game in Zinnie's own scene.
class SorterZinnie : public SorterTibby {};

}  // namespace Dreams::Sorter

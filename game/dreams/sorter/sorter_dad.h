#pragma once
// Dad's crane sorter: each answer button is a spring lift holding one
// building item. Helpers come in one at a time wishing an item; the lift
// that holds it throws it onto the crane, which lifts it away, and the lift
// gets a new one. A lift without an item, or a press while the crane is up
// or before the helper has arrived, is wrong. The timer starts at the first
// right answer; a help voice comes after every 5 s without one.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"
#include "game/dreams/sorter/sorter.h"

class AnimationEventHandler;

namespace engine {
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

namespace Dreams::Sorter {

class ShiftCharacter;

class LiftCrane : public engine::Behaviour {
public:
    bool IsWaitBuildingMaterials() const { return m_IsWaitBuildingMaterials; }
    engine::Vector3 ItemPoint() const;
    engine::Transform* ItemParent() const;
    engine::tween::Sequence GoUP();
    engine::tween::Sequence GoDown();

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::Transform> m_TopPoint;
    engine::Ref<engine::Transform> m_BotPoint;
    engine::Ref<engine::Transform> m_ItemPoint;
    engine::Vector3 m_TopPointVector{};
    engine::Vector3 m_BotPointVector{};

private:
    bool m_IsWaitBuildingMaterials = true;
};

class SorterDad : public Sorter {
public:
    struct DadSorterButton {
        engine::Ref<engine::Transform> ItemSpawnPos;
        engine::Ref<Dreams::Sorter::ButtonSorter> ButtonSorter;
        engine::Ref<engine::anim::Animator> Animator;
        engine::Ref<::AnimationEventHandler> AnimationEventHandler;
        engine::Ref<Dreams::Sorter::SortItem> SortItem;
        void Fields(engine::FieldVisitor& v);
    };
    struct RequirementItem {
        int Requirement = -1;
        engine::Ref<ShiftCharacter> Character;
        void Fields(engine::FieldVisitor& v);
    };
    struct DadSettings {
        std::vector<DadSorterButton> DadSorterButtons;
        std::vector<RequirementItem> Requirements;
        float SpawnRate = 1;
        void Fields(engine::FieldVisitor& v);
    };
    struct FlyItemSettings {
        float Duration = 0.2f;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void ButtonPress(ButtonSorter* button) override;
    void CreateNewButton() override;
    void Complete() override;

    void InitLifts();
    engine::Routine GameCoroutine();
    engine::Routine HelpCoroutine();
    void InitTutorial();
    bool IsTutorial() const { return m_IsTutorial; }
    // The wish sent in last, or none.
    RequirementItem* SentWish();

    void Fields(engine::FieldVisitor& v) override;

    DadSettings m_DadSettings;
    FlyItemSettings m_FlyItemSettings;
    engine::Ref<LiftCrane> m_LiftCrane;
    int m_SpawnCounter = 0;
    engine::RoutineHandle m_GameCoroutine;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Speaker;
    engine::tween::Tween m_TutorialTween;
    bool m_IsTutorial = true;
    int m_RequirementItem = -1;

protected:
    void OnDisable() override;

private:
    void Launch(size_t lift, size_t wish);
};

}  // namespace Dreams::Sorter

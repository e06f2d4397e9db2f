#pragma once
// GrandMa's fruit dream: fruits drop from the spawn points, at most a few in
// the air at once, and GrandMa follows the finger with her basket. A task
// asks for a number of fruits of one kind; the first completion of a kind
// unlocks its content-book item (scene name + kind name), and each completed
// task adds time. The round timer starts at the first catch or when the
// intro voices end, whichever comes first; the result panel ends the game,
// the best kept under the scene's name + "Score".
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/frame/events_container.h"
#include "game/frame/mission_base.h"

namespace engine {
class RectTransform;
class Transform;
namespace anim {
class Animator;
}
namespace ui {
class Image;
}
}  // namespace engine
class InGameIndication;

namespace Dreams::GrandMa {

class Fruit : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(FruitType, (Apple, 0), (Cherry, 1), (Peach, 2), (Pear, 3), (Plum, 4))

    void Fields(engine::FieldVisitor& v) override;

    FruitType Type = FruitType::Apple;
};

// Tells the step of every fruit that falls into it.
class Basket : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::physics2d::Collider& other) override;
};

class TaskFruitUIElement : public engine::Behaviour {
public:
    struct FruitUI {
        engine::Ref<engine::ui::Image> Image;
        Fruit::FruitType FruitType = Fruit::FruitType::Apple;
        void Fields(engine::FieldVisitor& v);
    };

    void SetTask(Fruit::FruitType type);
    void SetCollected();
    bool Collected() const { return m_Collected; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<FruitUI> m_Fruits;
    engine::Ref<engine::ui::Image> m_OK_Image;
    engine::Color m_CollectedColor{0.5f, 0.5f, 0.5f, 1};

private:
    bool m_Collected = false;
};

class TaskPanel : public engine::Behaviour {
public:
    void SetTask(Fruit::FruitType type);
    // Ticks the first box not yet ticked.
    void SetCollected();
    // A shake, unless one runs.
    void Indication();
    engine::tween::Tween ShowPanel();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::RectTransform> m_RectTransform;
    std::vector<engine::Ref<TaskFruitUIElement>> m_TaskItems;
    engine::tween::Tween m_IndicationTween;
};

class SunFlowerHat : public engine::Behaviour {
public:
    // Each turn swings the other way.
    void ChangeDirection(float Angle);

    void Fields(engine::FieldVisitor& v) override;

    int m_Sign = 1;
    engine::tween::Tween m_Tween;
};

class ChickenAnimation : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::anim::Animator> m_Animator;
};

class Cell : public engine::Behaviour {
public:
    void SetFruit(int Index);
    void Indication(int Number);
    void Indication();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<InGameIndication> m_Indication;
    std::vector<engine::Ref<engine::Transform>> m_Fruits;
};

class CollectFruits : public MissionBase {
public:
    static constexpr float kRoundSeconds = 40;

    void Mission() override;
    void OnBasketEnter(const EventsContainer::OnTriggerEnter2D<Fruit>& e);

    int Score() const { return m_CollectedCounter; }
    bool InGame() const { return m_InGame; }
    bool TimerStarted() const { return m_VoiceSkip; }
    const std::map<Fruit::FruitType, int>& Tasks() const { return m_Tasks; }
    const std::vector<engine::Ref<Fruit>>& FruitPool() const { return m_FruitPool; }
    int FruitsInTheAir() const;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnTriggerEnter(engine::physics2d::Collider& other) override;

    std::vector<engine::Ref<Fruit>> m_FruitsTemplates;
    std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;
    int m_NumberOnScene = 3;
    std::vector<engine::Ref<SunFlowerHat>> m_SunFlowerHats;
    float m_Angle = 15;
    int m_NumberToChangeAngle = 2;
    int m_MaxNumber = 5;
    engine::Ref<TaskPanel> m_TaskPanel;
    float m_AdditionalTime = 5;
    engine::Ref<engine::Transform> m_Character;
    engine::Ref<engine::Transform> m_Basket;
    engine::Ref<engine::Transform> m_LeftBorder;
    engine::Ref<engine::Transform> m_RightBorder;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Spawn();
    void StartRoundTimer();
    void NewTask();
    void GameEnd();
    void FollowPointer();
    void CatchAnimation();

    int m_CollectedCounter = 0;
    engine::RoutineHandle m_GameProcess;
    std::vector<engine::Ref<Fruit>> m_FruitPool;
    std::map<Fruit::FruitType, int> m_FruitsCounter;
    std::map<Fruit::FruitType, int> m_Tasks;
    bool m_InGame = false;
    std::string m_ScaneName;
    bool m_VoiceSkip = false;
};

}  // namespace Dreams::GrandMa

#pragma once
// The grandparents' fruit dream: fruits grow at the trees' spawn points (some
// first as a flower), hidden behind one leaf per extra tap; the last tap
// picks the fruit for a point and drops a body of its kind into the tractor's
// trailer. A tapped flower wastes its fruit. Every timer spawn sends a clock
// out of a bush for a few seconds; tapping it releases the timer bonus. At
// the end the tractor drives off (5 s) before the result panel shows.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/tap_game.h"

namespace engine {
class Sprite;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Dreams::Tap {

class Leaf;
class Tractor;
class FruitTapItem;
class FruitsController;

class TapFruits : public SpawningTapGame {
public:
    ENGINE_NESTED_ENUM(Category, (None, 0), (Apple, 1), (Plum, 2), (Pear, 3), (Berry, 4), (Timer, 5))

    void Mission() override;
    void ItemClickHandler(TapItem& item) override;
    void MissionComplete() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<FruitsController> m_FruitsController;
    engine::Ref<Tractor> m_Tractor;
    const std::vector<Category> m_FruitsCategory{Category::Apple, Category::Pear, Category::Plum};

protected:
    void SpawnItem(int k, bool dropTimer) override;
};

class FruitTapItem : public TapItem {
public:
    ENGINE_NESTED_ENUM(FruitState, (Flower, 0), (Fruit, 1))

    TapFruits::Category Category() const { return m_Gategory; }
    FruitState State() const { return m_State; }
    // Grows the fruit, first as a flower when the template says so.
    void Spawn();
    void OnTap(int tapsLeft) override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_Fruit;
    TapFruits::Category m_Gategory = TapFruits::Category::None;
    std::vector<engine::Ref<Leaf>> m_Leaves;
    engine::Ref<engine::SpriteRenderer> m_FlowerSpriteRenderer;
    std::vector<engine::Ref<engine::Sprite>> m_FlowerSprites;
    bool m_SpawnFlower = false;
    float m_FlowerDuration = 1;
    FruitState m_State = FruitState::Fruit;
    engine::tween::Sequence m_SpawnSequence;

private:
    void ShowFruit();
};

namespace Fruits {

// The alarm clock that jumps out of its bush and back; its tap item sits on
// the clock's own object, so a tapped clock is hidden and free again.
class TimerBonus : public engine::Behaviour {
public:
    bool Active() const { return m_Active; }
    void Activate();

    void Fields(engine::FieldVisitor& v) override;
    void OnDisable() override;

    engine::Ref<FruitTapItem> m_FruitTapItem;
    engine::Ref<engine::Transform> m_StartPoint;
    engine::Ref<engine::Transform> m_TargetPoint;
    engine::tween::Sequence m_Sequence;

private:
    bool m_Active = false;
};

}  // namespace Fruits

class FruitsController : public engine::Behaviour {
public:
    struct FruitsSpawnContainer {
        TapFruits::Category FruitCategory = TapFruits::Category::None;
        std::vector<engine::Ref<engine::Transform>> SpawnPoints;
        void Fields(engine::FieldVisitor& v);
    };

    void CreatePool();
    void Spawn(TapFruits::Category category, int level);

    void Fields(engine::FieldVisitor& v) override;

    std::vector<FruitsSpawnContainer> m_FruitsSpawnContainer;
    std::vector<engine::Ref<FruitTapItem>> m_FruitTapTemplates;
    int m_NumberOfTemplateCopies = 5;
    std::vector<engine::Ref<Fruits::TimerBonus>> m_Timers;
    std::vector<engine::Ref<FruitTapItem>> m_Pool;
    std::map<const engine::Transform*, engine::Ref<FruitTapItem>> m_SpawnPointDictionary;
};

}  // namespace Dreams::Tap

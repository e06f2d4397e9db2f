#pragma once
// Mom's bouquet sorter: wrapped bouquets, each missing one flower, ride the
// conveyor; the right button sends a flower of that kind flying into the
// front bouquet, which gets its bow and hops to the finished place, sending
// the previous finished one away. The conveyor stands still during the
// first answer's tutorial; the timer starts when that bouquet has landed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/tween/tween.h"
#include "game/dreams/sorter/sorter.h"

namespace engine {
class SceneObject;
class SpriteRenderer;
class Transform;
}  // namespace engine

namespace Dreams::Sorter {

class Bouquet : public SortItem {
public:
    struct BouquetColors {
        struct Colors {
            engine::Color BouquetColor{1, 1, 1, 1};
            engine::Color BowColor{1, 1, 1, 1};
            void Fields(engine::FieldVisitor& v);
        };
        engine::Ref<engine::SpriteRenderer> BouquetSpriteRenderer;
        engine::Ref<engine::SpriteRenderer> BowSpriteRenderer;
        std::vector<Colors> PackColors;
        void SetRandomColor();
        void Fields(engine::FieldVisitor& v);
    };
    struct FlowersPattern {
        engine::Ref<engine::SceneObject> Pattern;
        engine::Ref<engine::SceneObject> HiddenFlower;
        std::vector<engine::Ref<engine::SceneObject>> Tutorial;
        void Fields(engine::FieldVisitor& v);
    };

    engine::SceneObject* HiddenFlower() const { return m_HiddenFlower ? m_HiddenFlower.Get() : nullptr; }
    void SetFlowerPattern();
    void SetTutorial(bool state);
    engine::tween::Tween EnableBow();

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;

    BouquetColors m_BouquetColors;
    std::vector<FlowersPattern> m_FlowersPatterns;
    engine::Ref<engine::SceneObject> m_Bow;
    engine::Ref<engine::SceneObject> m_SelectedPattern;
    engine::Ref<engine::SceneObject> m_HiddenFlower;
    engine::tween::Tween m_BowTween;

private:
    FlowersPattern* Selected();
};

class SorterMom : public Sorter {
public:
    struct MomSorterSettings {
        std::vector<engine::Ref<engine::Transform>> SpawnPoints;
        std::vector<engine::Ref<engine::SceneObject>> FlowersTemplates;
        int NumerOfTemplates = 5;
        engine::Ref<engine::Transform> FlowersParent;
        std::vector<std::vector<engine::Ref<engine::SceneObject>>> Flowers;
        void GenerateFlowers();
        void Fields(engine::FieldVisitor& v);
    };
    struct JumpSettings {
        std::vector<engine::Ref<engine::Transform>> SortItems;
        std::vector<engine::Ref<engine::Transform>> Targets;
        float JumpPower = 2;
        float JumpDuration = 0.5f;
        void Fields(engine::FieldVisitor& v);
    };

    void Mission() override;
    void OnCorrectButtonPress(SortItem& item) override;
    void OnWrongButtonPress() override;
    void InitTutorial();
    void Tutorial(Bouquet& bouquet);
    bool IsTutorial() const { return m_Tutorial; }

    void Fields(engine::FieldVisitor& v) override;

    MomSorterSettings m_MomSorterSettings;
    JumpSettings m_JumpSettings;
    bool m_Tutorial = true;
    engine::tween::Tween m_TutorialTween;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Speaker;

protected:
    void OnDisable() override;

private:
    // A flower of the bouquet's kind flies into its gap, then `arrived` runs;
    // with no free flower it arrives at once.
    void FlowerFlight(Bouquet& bouquet, std::function<void()> arrived);
    engine::Vector3 Target(size_t i, const engine::Transform& fallback) const;
};

}  // namespace Dreams::Sorter

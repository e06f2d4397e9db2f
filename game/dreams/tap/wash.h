#pragma once
// Mom's washing-line dream: a line of clothes hangs on pins and her wish
// cloud shows the piece she wants. Each tap on a wished cloth takes one pin
// off; the completing tap sends it along a curve into the basket for a point
// and a new wish is drawn from what still hangs. An unwished cloth makes her
// shake her head. A line emptied is a level done: it slides out and a line of
// the next level slides in.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/tap_game.h"
#include "game/frame/transform_utils.h"

namespace engine {
class Transform;
}
class WishCloud;

namespace Dreams::Tap {

class Clothespin;

class ClothItem : public TapItem {
public:
    int ID() const { return m_ID; }
    void OnTap(int tapsLeft) override;
    // A random pin still in place flies off.
    void Tap();
    engine::tween::Sequence ToBasket(engine::Vector3 target, float duration);

    void Fields(engine::FieldVisitor& v) override;

    int m_ID = 0;
    std::vector<engine::Ref<Clothespin>> m_Clothespins;
    engine::tween::Sequence m_ToBasketSequence;
    std::optional<TransformContainer> m_TransformContainer;
    bool TargetCloth = false;

protected:
    void OnEnable() override;

private:
    int PinsInPlace() const;
};

class ClothContainer : public engine::Behaviour {
public:
    struct ClothPattern {
        engine::Ref<engine::SceneObject> ClothPatternGO;
        std::vector<engine::Ref<ClothItem>> Clothes;
        void Fields(engine::FieldVisitor& v);
    };
    struct Level {
        std::vector<ClothPattern> m_ClothPatterns;
        int m_SelectedIndex = 0;
        void SetActiveClothPattern();
        void Fields(engine::FieldVisitor& v);
    };

    engine::tween::Tween Show();
    engine::tween::Tween Hide();
    // Past the last level the last one serves.
    void ActivateClothPattern(int level);
    int GetClothCount(int level) const;
    std::vector<engine::Ref<ClothItem>> GetClothItems(int level) const;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_HiddenPosition;
    engine::Ref<engine::Transform> m_ShowedPosition;
    float m_Duration = 0.5f;
    std::vector<Level> m_Levels;

private:
    const ClothPattern* Chosen(int level) const;
};

class TapWash : public TapGame {
public:
    void Mission() override;
    void InitLevel() override;
    void CreateTask();
    void ItemClickHandler(TapItem& item) override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<ClothContainer> m_ClothContainer;
    engine::Ref<WishCloud> m_WishCloud;
    engine::Ref<engine::Transform> m_Basket;
    engine::tween::Sequence m_Sequence;
    bool m_Startup = true;
    std::vector<engine::Ref<ClothItem>> m_ClothItems;
    int m_TaskID = 0;

private:
    engine::tween::Sequence m_TaskSequence;
};

}  // namespace Dreams::Tap

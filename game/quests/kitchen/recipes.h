#pragma once
// A recipe offers its products one after another: each is offered when the
// one before has ended, and the recipe completes 1 s (real time) after the
// last has ended. The choice of recipe travels to the later kitchen scenes as
// the buffer variable "RecipeIndex"; a recipe's index stands for the same
// recipe in every scene's manager.
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/events/scene_event.h"
#include "game/frame/items.h"

namespace engine {
class Transform;
namespace ui {
class Graphic;
}
}  // namespace engine
class Product;
class MotherMissionPrepareToCooking;

class Recipe : public engine::Behaviour {
public:
    struct ProductRecipe {
        engine::Ref<Product> product;
        bool waitForCompletePrevious = true;
        void Fields(engine::FieldVisitor& v);
    };

    void InitRecipe();
    void OnStageEnd(Product& product);
    void EnableRecipe();
    void HideProducts();
    void ShowCompleteBakingRecipe(engine::Action<> onComplete = {});

    int Index() const { return m_Index; }

    void Fields(engine::FieldVisitor& v) override;

    std::vector<ProductRecipe> m_sequenceProducts;
    engine::Ref<engine::Transform> m_completeBakingProduct;
    engine::Event<> OnRecipeComplete;

protected:
    void OnDestroy() override;

private:
    void Offer(int index);
    engine::Action<Product&> StageEndAction();

    int m_Index = 0;
    bool m_stageComplete = true;
};

class RecipesManager : public engine::Behaviour {
public:
    // None (and an error) for an index past the list.
    engine::Ref<Recipe> GetRecipe(int index);
    engine::Ref<Recipe> GetRandomRecipe();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<Recipe> CurrentRecipe;
    std::vector<engine::Ref<Recipe>> m_recipes;
    engine::SceneEvent<> OnRecipeComplete;
};

class RecipesBook : public engine::Behaviour {
public:
    void ShowRecipeBook(engine::Action<> onRecipeSelected);
    // From now on the pictures catch touches.
    void EnableRecipes();
    void SelectRecipe(int index);
    void HideRecipeBook();

    void Fields(engine::FieldVisitor& v) override;

    engine::Action<> OnRecipeSelected;
    engine::Ref<MotherMissionPrepareToCooking> m_motherMissionPrepareToCooking;
    std::vector<engine::Ref<engine::ui::Graphic>> m_recipes;
};

class RecipeSelectBtn : public WorldSpaceButton {
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::SceneEvent<> ClickBtn;

protected:
    void OnClick() override;
};

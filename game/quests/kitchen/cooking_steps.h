#pragma once
// The first steps of Mom's kitchen: the recipe is chosen in the book, Mom
// walks to the worktop while the camera zooms in, and the recipe's products
// are used one after another.
#include <vector>

#include "game/quests/kitchen/kitchen_step.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
namespace Characters {
class Mother;
}
class RecipesBook;
class RecipesManager;
class Recipe;

class MotherMissionSelectRecipe : public KitchenStep {
public:
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<RecipesBook> m_recipesBook;
};

class MotherMissionPrepareToCooking : public KitchenStep {
public:
    // Shows the chosen recipe's products; an index past the list is logged.
    void SetRecipeProducts(int index);
    void Mission() override;
    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_motherCookingPosition;
    std::vector<engine::Ref<engine::SceneObject>> m_recipeProducts;

protected:
    void Awake() override;

private:
    void Zoom();

    engine::Ref<Characters::Mother> m_Mother;
    engine::Ref<engine::Camera> m_mainCamera;
};

class MotherMissionKitchenCooking : public KitchenStep {
public:
    void SetRecipe(int index);
    void Mission() override;
    // Wired to the recipe manager's OnRecipeComplete.
    void MissionComplete();
    engine::Ref<Recipe> CurrentRecipe() const { return m_recipe; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<RecipesManager> m_recipeManager;

protected:
    void Awake() override;

private:
    engine::Ref<Recipe> m_recipe;
};

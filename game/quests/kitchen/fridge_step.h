#pragma once
// The fridge step: the bowl goes into the fridge, the fridge timer chills the
// dough, and the bowl comes out to the oven. The fridge's door action carries
// the step: the bowl's fridge-opened action, its placed action, none, the
// take-out action, none. The bowl reaches the step through `instance`.
#include "engine/events/action.h"
#include "game/quests/kitchen/kitchen_step.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
namespace Game::Quest::MotherQuest::KitchenRoom::Scripts {
class FridgeTimer;
}
class RecipesManager;
class Recipe;
class Tab;
class Bowl;

class MotherMissionCompleteCooking : public KitchenStep {
public:
    static engine::Ref<MotherMissionCompleteCooking> instance;

    void Mission() override;
    void Init();
    bool FridgeIsOpen() const;
    void EnableFridge(bool enable);
    void CloseFridge();
    void SetFridgeAction(engine::Action<> action);
    void ClearFridgeAction();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_border;
    engine::Ref<RecipesManager> m_recipeManager;
    engine::Ref<Game::Quest::MotherQuest::KitchenRoom::Scripts::FridgeTimer> _fridgeTimer;
    engine::Ref<Tab> m_fridge;
    engine::Ref<Bowl> m_bowl;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void PlacedInFridge();
    void TimerClicked();
    void TimeCompleted();
    void TakeOut();

    engine::Ref<Recipe> m_recipe;
    engine::Ref<engine::Camera> m_camera;
};

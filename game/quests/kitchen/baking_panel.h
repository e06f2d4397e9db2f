#pragma once
// The baking panel on the sorting layer "Minigame": its own oven opens, its
// tray slides out with the chosen recipe's goods and pops up the saucer; each
// tapped good flies onto the next saucer slot. When every good has arrived
// the panel closes and the baking step goes on. A good counts once.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"

namespace engine {
class Transform;
}
class Stove;
class Proton;
class BakingSaucer;

class CompleteBaking : public engine::Behaviour {
public:
    void ShowMinigamePanel(const std::string& recipeName);
    void Init(const std::string& recipeName);
    void SetClickForProducts(engine::SceneObject& group);
    void EnableProduct(int index);
    void HideMinigamePanel();

    int CompleteProduct() const { return m_completeProduct; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::SceneObject> m_gamePanel;
    std::vector<engine::Ref<engine::SceneObject>> m_recipeProducts;
    engine::Ref<BakingSaucer> m_currentSaucer;
    engine::Ref<Stove> m_stove;
    engine::Ref<Proton> m_proton;

protected:
    void OnDestroy() override;

private:
    void CheckMinigameComplete();
    void Complete();
    engine::Action<> CheckAction();

    std::vector<engine::Ref<engine::Transform>> m_bakingOnProton;
    std::vector<bool> m_taken;
    int m_selectIndex = -1;
    float m_startScale = 1;
    int m_completeProduct = -1;
};

class BakingSaucer : public engine::Behaviour {
public:
    struct BakingRecipe {
        std::string RecipeName;
        std::vector<engine::Ref<engine::SceneObject>> BakingProducts;
        void Fields(engine::FieldVisitor& v);
    };

    static engine::Event<> OnTakeBakingProduct;

    void SetProductRecipe(const std::string& recipeName);
    void ShowSaucer();
    void EnableProduct(int slot);

    const std::vector<engine::Ref<engine::SceneObject>>& Products() const { return m_BakingProducts; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<engine::Transform> m_parentAfterShow;
    std::vector<BakingRecipe> m_bakingRecipes;

private:
    std::vector<engine::Ref<engine::SceneObject>> m_BakingProducts;
    float m_startScale = 1;
    int m_indexLayer = 0;
};

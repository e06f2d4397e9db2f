/*
 * Runs a recipe as a chain of events: Offer subscribes to a product's OnEnd and calls its Init,
 * the end comes back to OnStageEnd, and that moves m_Index on and offers again until the last
 * entry. InitRecipe has to start the chain. RecipesManager activates a recipe and hands it out,
 * while RecipesBook records the chosen index, passes it to the preparation step and then runs its
 * stored callback.
 */
#include "game/quests/kitchen/recipes.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/graphic.h"
#include "framework/audio/audio_controller.h"
#include "framework/core/buffer_manager.h"
#include "game/quests/kitchen/cooking_steps.h"
#include "game/quests/kitchen/kitchen_common.h"
#include "game/quests/kitchen/products.h"
#include "game/widgets/popup_particle.h"

namespace tw = engine::tween;
using engine::Ref;

ENGINE_COMPONENT(Recipe, "Recipe");
ENGINE_COMPONENT(RecipesManager, "RecipesManager");
ENGINE_COMPONENT(RecipesBook, "RecipesBook");
ENGINE_COMPONENT(RecipeSelectBtn, "RecipeSelectBtn");
ENGINE_METHOD(Recipe, InitRecipe);
ENGINE_METHOD(Recipe, EnableRecipe);
ENGINE_METHOD(Recipe, HideProducts);
ENGINE_METHOD(RecipesBook, EnableRecipes);
ENGINE_METHOD(RecipesBook, SelectRecipe);
ENGINE_METHOD(RecipesBook, HideRecipeBook);

// ---- a recipe ----

void Recipe::ProductRecipe::Fields(engine::FieldVisitor& v) {
    v("product", product);
    v("waitForCompletePrevious", waitForCompletePrevious);
}

void Recipe::Fields(engine::FieldVisitor& v) {
    v("m_Index", m_Index);
    v("m_sequenceProducts", m_sequenceProducts);
    v("m_completeBakingProduct", m_completeBakingProduct);
    v("m_stageComplete", m_stageComplete);
}

// Add and Remove both build their action here, so the two name the same object and method and the
// removal matches.
engine::Action<Product&> Recipe::StageEndAction() {
    return engine::Action<Product&>(this, &Recipe::OnStageEnd);
}

void Recipe::OnDestroy() {
    for (auto& p : m_sequenceProducts)
        if (p.product) p.product->OnEnd.Remove(StageEndAction());
}

void Recipe::InitRecipe() {
    if (m_completeBakingProduct) m_completeBakingProduct->SetLocalScale({0, 0, 0});
    const int last = static_cast<int>(m_sequenceProducts.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (!m_sequenceProducts[i].waitForCompletePrevious)
            engine::Log::Warning("Recipe " + Name() + ": product " + std::to_string(i) +
                                 " does not wait for the one before; the next end counts as half a stage.");
    // An empty list gives last = -1, so even the default index 0 fails this test and Offer never
    // gets an index outside the list.
    if (m_Index < 0 || m_Index > last) {
        engine::Log::Error("Recipe " + Name() + " has no product " + std::to_string(m_Index) + ".");
        return;
    }
    Offer(m_Index);
}

// The index must be inside the list; both callers see to that. An entry without a product ends the
// chain here with an error, it is not skipped.
void Recipe::Offer(int index) {
    auto& entry = m_sequenceProducts[index];
    if (!entry.product) {
        engine::Log::Error("Recipe " + Name() + ": product " + std::to_string(index) + " is not set.");
        return;
    }
    // Subscribing comes before Init, so an end raised while Init runs would still be heard.
    entry.product->OnEnd.Add(StageEndAction());
    entry.product->Init();
    if (entry.waitForCompletePrevious) return;
    OnStageEnd(*entry.product);
    m_stageComplete = false;
}

void Recipe::OnStageEnd(Product& /*product*/) {
    // The handler comes off first, so a later end of the same product cannot advance the recipe
    // again.
    if (auto& current = m_sequenceProducts[m_Index].product) current->OnEnd.Remove(StageEndAction());
    if (!m_stageComplete) {
        m_stageComplete = true;
        return;
    }
    // With three products, the ends at m_Index 0 and 1 each offer the next one; at 2, which equals
    // 3 - 1, the closing wait starts.
    if (m_Index == static_cast<int>(m_sequenceProducts.size()) - 1) {
        Ref<Recipe> self(this);
        Kitchen::AfterRealtime(*this, 1, [self] {
            if (self) self->OnRecipeComplete.Invoke();
        });
        return;
    }
    ++m_Index;
    Offer(m_Index);
}

void Recipe::EnableRecipe() {
    GetSceneObject().SetActive(true);
}

void Recipe::HideProducts() {
    GetSceneObject().SetActive(false);
}

void Recipe::ShowCompleteBakingRecipe(engine::Action<> onComplete) {
    if (!m_completeBakingProduct) {
        engine::Log::Error("Recipe " + Name() + " has no finished baked product.");
        // The callback runs even without a baked product, so a caller waiting on it still goes on.
        if (onComplete) onComplete();
        return;
    }
    auto& t = *m_completeBakingProduct;
    PopUpParticle::Play(t.Position(), 0, false);
    t.SetLocalScale({0.5f, 0.5f, 0.5f});
    tw::Scale(t, 1.0f, 0.5f).OnComplete([onComplete] {
        if (onComplete) onComplete();
    });
}

// ---- the manager ----

void RecipesManager::Fields(engine::FieldVisitor& v) {
    v("m_recipes", m_recipes);
    v("OnRecipeComplete", OnRecipeComplete);
}

Ref<Recipe> RecipesManager::GetRecipe(int index) {
    if (index < 0 || index >= static_cast<int>(m_recipes.size()) || !m_recipes[index]) {
        engine::Log::Error("RecipesManager " + Name() + " has no recipe " + std::to_string(index) + ".");
        return {};
    }
    auto recipe = m_recipes[index];
    recipe->EnableRecipe();
    CurrentRecipe = recipe;
    // The recipe's end is passed on only if OnRecipeComplete has a listener at this moment, so
    // listeners have to be in place before the call.
    if (OnRecipeComplete.PersistentCount() > 0 || OnRecipeComplete.ListenerCount() > 0) {
        recipe->OnRecipeComplete.Add([weak = Kitchen::Weak(*this)] {
            if (auto self = Kitchen::Lock(weak)) self->OnRecipeComplete.Invoke();
        });
    }
    return recipe;
}

// Takes the first entry of the list; unlike GetRecipe it does not link the recipe's end to
// OnRecipeComplete.
Ref<Recipe> RecipesManager::GetRandomRecipe() {
    if (m_recipes.empty() || !m_recipes.front()) {
        engine::Log::Error("RecipesManager " + Name() + " has no recipes.");
        return {};
    }
    CurrentRecipe = m_recipes.front();
    CurrentRecipe->EnableRecipe();
    return CurrentRecipe;
}

// ---- the book ----

void RecipesBook::Fields(engine::FieldVisitor& v) {
    v("m_motherMissionPrepareToCooking", m_motherMissionPrepareToCooking);
    v("m_recipes", m_recipes);
}

void RecipesBook::ShowRecipeBook(engine::Action<> onRecipeSelected) {
    GetSceneObject().SetActive(true);
    OnRecipeSelected = std::move(onRecipeSelected);
}

void RecipesBook::EnableRecipes() {
    for (auto& picture : m_recipes)
        if (picture) picture->SetRaycastTarget(true);
}

void RecipesBook::SelectRecipe(int index) {
    // Index and products are set before the book hides, because hiding runs the callback, which
    // may already rely on them.
    Zell::BufferManager::SetVar("RecipeIndex", index);
    if (m_motherMissionPrepareToCooking) m_motherMissionPrepareToCooking->SetRecipeProducts(index);
    HideRecipeBook();
}

void RecipesBook::HideRecipeBook() {
    GetSceneObject().SetActive(false);
    // A copy is run, so the callback may call ShowRecipeBook and replace the stored action. It
    // also runs when the book is hidden without a choice.
    if (auto action = OnRecipeSelected) action();
}

// ---- a world button of the book ----

void RecipeSelectBtn::Fields(engine::FieldVisitor& v) {
    WorldSpaceButton::Fields(v);
    v("ClickBtn", ClickBtn);
}

void RecipeSelectBtn::OnClick() {
    ClickBtn.Invoke();
    Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false);
}

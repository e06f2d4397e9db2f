// Kitchen pieces in a room of their own: products offered one after another,
// the completion 1 s of real time after the last end, the book's choice
// stored before the step moves on, the dial's limits, the tray's baked goods
// and indexes past the lists.
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time/time.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/quests/kitchen/cooking_steps.h"
#include "game/quests/kitchen/oven.h"
#include "game/quests/kitchen/products.h"
#include "game/quests/kitchen/recipes.h"
#include "game/quests/kitchen/timers.h"
#include "tests/game/components/fixture.h"

namespace {

// Builds kitchen components by hand on new scene objects and drives them by direct calls, with
// product ends raised through PlayOnEndAction instead of by animations. A subclass of the product
// counts its offers, which lets a test see how far a recipe's sequence has moved without reading
// the recipe's own state. Waits are chosen to fall just before and just after the moment a change
// is due.
class OfferedProduct : public Product {
public:
    // Counts the offer before passing it on, so the product still behaves as a real one.
    void Init() override {
        ++inits;
        Product::Init();
    }
    int inits = 0;
};

}  // namespace

ENGINE_COMPONENT(OfferedProduct, "KitchenTest::OfferedProduct");

namespace {

class KitchenRoomTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        // The clip that the dial test expects to hear; it is named before the base set-up runs.
        clips = {"interface"};
        RoomTest::SetUp();
        StartIn();
    }
    // Each call appends to the one shared list and counts into the one shared counter: two calls
    // with one product each give offered[0] to the first recipe and offered[1] to the second. The
    // recipe is not started here.
    engine::Ref<Recipe> MakeRecipe(int products) {
        auto recipe = engine::SceneObject::Create("Recipe")->AddComponent<Recipe>();
        for (int i = 0; i < products; ++i) {
            auto p = engine::SceneObject::Create("Product" + std::to_string(i))->AddComponent<OfferedProduct>();
            offered.push_back(p);
            recipe->m_sequenceProducts.push_back({p, true});
        }
        recipe->OnRecipeComplete.Add([this] { ++completions; });
        return recipe;
    }
    std::vector<int> Inits() const {
        std::vector<int> out;
        for (auto& p : offered) out.push_back(p->inits);
        return out;
    }
    std::vector<engine::Ref<OfferedProduct>> offered;
    int completions = 0;
};

TEST_F(KitchenRoomTest, ARecipeOffersEachProductAfterTheOneBeforeAndCompletesInRealTime) {
    auto recipe = MakeRecipe(3);
    recipe->InitRecipe();
    EXPECT_EQ(Inits(), (std::vector<int>{1, 0, 0}));
    offered[2]->PlayOnEndAction();
    EXPECT_EQ(Inits(), (std::vector<int>{1, 0, 0})) << "an end it does not listen to changes nothing";
    offered[0]->PlayOnEndAction();
    offered[0]->PlayOnEndAction();
    EXPECT_EQ(Inits(), (std::vector<int>{1, 1, 0})) << "a stale end is ignored";
    offered[1]->PlayOnEndAction();
    offered[2]->PlayOnEndAction();
    EXPECT_EQ(Inits(), (std::vector<int>{1, 1, 1}));
    // With the scale at 0 scaled time stands still, so a completion can come only from the real
    // clock: none at 0.95 s, one by 1.05 s.
    engine::Time::SetTimeScale(0);
    RunFor(0.95f);
    EXPECT_EQ(completions, 0);
    RunFor(0.1f);
    EXPECT_EQ(completions, 1) << "1 s of real time, even while paused";
    // An end after completion; the 1.1 s wait is longer than the 1 s delay, so a second completion
    // would show.
    offered[2]->PlayOnEndAction();
    RunFor(1.1f);
    EXPECT_EQ(completions, 1);
}

TEST_F(KitchenRoomTest, TheManagerHandsOutARecipeAndForwardsItsCompletion) {
    auto manager = engine::SceneObject::Create("Manager")->AddComponent<RecipesManager>();
    auto first = MakeRecipe(1), second = MakeRecipe(1);
    // Off at first, so that finding it active shows GetRecipe turned it on.
    second->GetSceneObject().SetActive(false);
    manager->m_recipes = {first, second};
    int forwarded = 0;
    manager->OnRecipeComplete.AddListener([&] { ++forwarded; });
    EXPECT_EQ(manager->GetRecipe(1), second);
    EXPECT_TRUE(second->GetSceneObject().ActiveSelf());
    EXPECT_EQ(manager->CurrentRecipe, second);
    // The list holds indexes 0 and 1; asking for 2 returns nothing and leaves the current recipe
    // as it was.
    EXPECT_FALSE(manager->GetRecipe(2)) << "past the list";
    EXPECT_EQ(manager->CurrentRecipe, second);
    second->InitRecipe();
    offered[1]->PlayOnEndAction();
    RunFor(1.1f);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(KitchenRoomTest, TheBookStoresTheChoiceBeforeItsActionRuns) {
    auto book = engine::SceneObject::Create("Book")->AddComponent<RecipesBook>();
    int seen = -1;
    // The action reads the buffer at the moment it runs. With -1 as both start value and fallback,
    // a 2 shows that the choice was stored first.
    book->ShowRecipeBook([&] { seen = Zell::BufferManager::GetVar<int>("RecipeIndex", -1); });
    book->SelectRecipe(2);
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(book->GetSceneObject().ActiveSelf());
}

TEST_F(KitchenRoomTest, TheDialAtItsLimitsStillSoundsAndRaisesTheChange) {
    auto timer = engine::SceneObject::Create("Dial")->AddComponent<CookingTimer>();
    int changes = 0;
    // The event is static and outlives the test, so this handler, which writes to a local, has to
    // be removed before the test returns. Removal passes an empty lambda with the same key, so the
    // key is what identifies it.
    CookingTimer::OnTimerValueChanged.Add(engine::Action<>(engine::ActionKey(this, "changes"), [&] { ++changes; }));
    struct Case {
        const char* name;
        float from;
        bool plus;
        float to;
    };
    for (const Case& c : {Case{"minus at 0", 0, false, 0}, Case{"plus at 6", 6, true, 6}, Case{"plus at 2.5", 2.5f, true, 3.5f}}) {
        SCOPED_TRACE(c.name);
        RunFor(0.6f);
        timer->SetDuration(c.from);
        // Read after SetDuration, so a change raised by that call would not be counted as the
        // button's.
        const int before = changes;
        if (c.plus)
            timer->PlusTime();
        else
            timer->MinusTime();
        EXPECT_EQ(timer->Duration(), c.to);
        EXPECT_EQ(changes, before + 1);
        EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("interface"));
    }
    CookingTimer::OnTimerValueChanged.Remove(engine::Action<>(engine::ActionKey(this, "changes"), [] {}));
}

TEST_F(KitchenRoomTest, TheNeededMinutesTurnTheDigitsGreenAndRunDownInThreeSeconds) {
    auto dial = engine::SceneObject::Create("Dial");
    auto digits = engine::SceneObject::Create("Digits");
    digits->GetTransform().SetParent(&dial->GetTransform());
    auto text = digits->AddComponent<engine::WorldText>();
    auto timer = dial->AddComponent<CookingTimer>();
    timer->m_timerText = text;
    auto button = engine::SceneObject::Create("Minus")->AddComponent<CookingTimerBtn>();
    button->ButtonType = CookingTimerBtn::BtnType::Minus;
    int hidden = 0;
    timer->OnComplete = [&] { ++hidden; };
    timer->SetDuration(2.5f);
    EXPECT_EQ(text->Text(), "3") << "halves away from zero";
    timer->SetDuration(3);
    // One step short of the goal: from 3 a single minus gives 2 and finishes the dial, and a
    // second minus would give 1 if it were still obeyed.
    timer->SetNeedDuration(2);
    timer->ShowTimer();
    button->Action();  // through the bus
    EXPECT_TRUE(timer->Done());
    EXPECT_EQ(text->Color(), (engine::Color{0, 1, 0, 1}));
    button->Action();
    EXPECT_EQ(timer->Duration(), 2) << "ignored once done";
    // At 3.5 s after the match some time is left, at 3.7 s none: a pause of about 0.6 s, then the
    // 3 s run-down.
    RunFor(0.6f + 2.9f);
    EXPECT_GT(timer->Duration(), 0);
    RunFor(0.2f);
    EXPECT_EQ(timer->Duration(), 0);
    EXPECT_EQ(text->Text(), "0");
    RunFor(1.1f);
    EXPECT_EQ(hidden, 1);
}

TEST_F(KitchenRoomTest, ATrayShowsItsBakedGoodsFromChildOneAndSavesTheUnlock) {
    auto oven = engine::SceneObject::Create("Oven");
    oven->AddComponent<Stove>();
    auto trayObject = engine::SceneObject::Create("Tray");
    trayObject->GetTransform().SetParent(&oven->GetTransform());
    for (const char* name : {"Dough", "Bun"}) {
        auto child = engine::SceneObject::Create(name);
        child->GetTransform().SetParent(&trayObject->GetTransform());
        child->AddComponent<engine::SpriteRenderer>();
        child->SetActive(false);
    }
    auto tray = trayObject->AddComponent<Proton>();
    struct Case {
        int index;
        bool error;
    };
    // Index 0 is in range yet saves no unlock; 5 has no child and logs an error; -1 passes without
    // one.
    for (const Case& c : {Case{0, false}, Case{5, true}, Case{-1, false}}) {
        tray->EnableBakingProduct(c.index);
        EXPECT_EQ(log().Contains(engine::LogType::Error, "has no baked good " + std::to_string(c.index)), c.error)
            << c.index;
    }
    StepFrames(2);
    EXPECT_EQ(store->Saved().count("ContentBookRoomDough"), 0u);
    EXPECT_EQ(store->Saved().count("ContentBookRoomBun"), 0u);
    tray->EnableBakingProduct(1);
    EXPECT_TRUE(trayObject->GetTransform().GetChild(1).GetSceneObject().ActiveSelf());
    StepFrames(2);
    EXPECT_EQ(store->Saved().count("ContentBookRoomBun"), 1u) << "saved at once, not at the next quit";
}

TEST_F(KitchenRoomTest, AChosenRecipeWithoutProductsIsLoggedAndShowsNothing) {
    auto stepObject = engine::SceneObject::Create("Prepare");
    stepObject->SetActive(false);
    auto step = stepObject->AddComponent<MotherMissionPrepareToCooking>();
    auto group = engine::SceneObject::Create("Pie");
    group->SetActive(false);
    step->m_recipeProducts = {group};
    step->SetRecipeProducts(1);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "no products for recipe 1"));
    // The valid index still works after the failed one, so the error leaves the step usable.
    step->SetRecipeProducts(0);
    EXPECT_TRUE(group->ActiveSelf());
}

}  // namespace

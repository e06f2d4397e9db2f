// The kitchen products on the shipped cooking scene: each ingredient's hop,
// sound and end by its own timings, the dish of eggs and its pool, the
// minigame mode, and the blender's four mixing turns.
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/animation_events.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/quests/kitchen/bowl.h"
#include "game/quests/kitchen/cooking_steps.h"
#include "game/quests/kitchen/products.h"
#include "game/quests/kitchen/recipes.h"
#include "game/widgets/wish_cloud.h"
#include "tests/game/quests/kitchen/kitchen_fixture.h"

namespace {

// Drives products of three recipes on the loaded cooking scene. A product is offered with Init and
// tapped with Action, and then time runs in measured stretches that bracket the moment a change is
// due. Ends are counted through two events, one belonging to the product and one static and shared
// by the products, so the handler on the shared one has to be removed before its counter is gone.
class KitchenProductsTest : public kitchentest::KitchenSceneTest {
protected:
    void SetUp() override {
        KitchenSceneTest::SetUp();
        Enter(Zell::Scenes::MotherKitchenRoomCooking);
        // With no recipe stored the step cooks Pie; the other two groups are turned on by hand so
        // that their products can be tapped too.
        for (const char* recipe : {"Bun", "Croissant"}) Find(std::string("/Recipes/") + recipe).SetActive(true);
        StepFrames(2);
    }
    // Counts the product's ends and every product's movement ends.
    struct Ends {
        int ends = 0;
        int completes = 0;
    };
    void Listen(Product& p, Ends& e) {
        p.OnEnd.Add([&e](Product&) { ++e.ends; });
        Product::OnComplete.Add(engine::Action<>(engine::ActionKey(this, "completes"), [&e] { ++e.completes; }));
    }
    // Matches Listen by key alone, the lambda being empty; it runs before the Ends it counts into
    // goes out of scope.
    void StopListening() { Product::OnComplete.Remove(engine::Action<>(engine::ActionKey(this, "completes"), [] {})); }
    static engine::Vector3 At(Product& p) { return p.GetTransform().Position(); }
};

TEST_F(KitchenProductsTest, NoStoredRecipeCooksTheFirst) {
    auto& step = Get<MotherMissionKitchenCooking>("/Steps/MotherMissionKitchenCooking");
    EXPECT_EQ(step.CurrentRecipe().Get(), &Get<Recipe>("/Recipes/Pie"));
    EXPECT_TRUE(Get<Product>("/Recipes/Pie/Flour").clickAllowed) << "its first product is offered";
}

// Times from the tap: the jump to the target after the shrink, the clip's
// "PlaySound" heard or not at 0.95 s, and OnEnd after the way back.
TEST_F(KitchenProductsTest, EachIngredientHopsSoundsAndEndsOnItsOwnTimes) {
    log().ExpectNoErrors();
    struct Case {
        const char* path;
        const char* sound;
        float shrink;
        bool heardAt095;
        float end;
    };
    const std::vector<Case> cases = {
        {"/Recipes/Pie/Flour", "flour", 0.5f, true, 1.7f},
        {"/Recipes/Pie/Lemon", "egg", 0.5f, true, 1.7f},
        {"/Recipes/Bun/Milk", "milk", 0.5f, true, 2.4f},
        {"/Recipes/Croissant/Soda", "flour", 0.5f, false, 2.9f},
        {"/Recipes/Bun/Sugar", "sugar", 0.35f, false, 2.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RunFor(1);  // earlier sounds die out
        auto& p = Get<Product>(c.path);
        const engine::Vector3 home = At(p);
        Ends e;
        Listen(p, e);
        p.Init();
        EXPECT_TRUE(Playing(p.SoundName));
        EXPECT_EQ(Get<engine::SpriteRenderer>("/CloudHolder/WishCloud/Product").Sprite(), p.Icon());
        EXPECT_TRUE(Find("/CloudHolder/WishCloud/Product").ActiveSelf());
        p.Action();
        EXPECT_FALSE(p.clickAllowed);
        // The jump is bracketed by 0.05 s on both sides: with a shrink of 0.5 the product is still
        // home at 0.45 s and on its target at 0.55 s; for sugar, with 0.35, the two moments are
        // 0.30 s and 0.40 s.
        RunFor(c.shrink - 0.05f);
        EXPECT_EQ(At(p), home);
        RunFor(0.1f);
        EXPECT_EQ(At(p), p.m_targetPosition);
        // Brings the total to 0.95 s whatever the shrink: 0.45 + 0.1 + 0.4 for 0.5, and 0.3 + 0.1
        // + 0.55 for 0.35.
        RunFor(0.95f - c.shrink - 0.05f);
        EXPECT_EQ(Playing(c.sound), c.heardAt095);
        // Stops 0.1 s before the end, then the next run passes it by 0.1 s: for flour's 1.7 that
        // is 1.6 s and 1.8 s.
        RunFor(c.end - 0.95f - 0.1f);
        EXPECT_EQ(e.ends, 0);
        RunFor(0.2f);
        EXPECT_EQ(e.ends, 1);
        EXPECT_EQ(e.completes, 1);
        EXPECT_EQ(At(p), home) << "back where it stood";
        StopListening();
    }
}

TEST_F(KitchenProductsTest, AProductThatStaysMakesItsStartTheNextTarget) {
    auto& p = Get<Product>("/Recipes/Croissant/Flour");
    // Both are copied before the tap, since a product that stays has its m_targetPosition replaced
    // by the start point.
    const engine::Vector3 home = At(p), target = p.m_targetPosition;
    Ends e;
    Listen(p, e);
    p.ClickAction(false, 1);
    ASSERT_TRUE(RunUntil([&] { return e.ends == 1; }, 4));
    EXPECT_EQ(At(p), target);
    EXPECT_EQ(p.m_targetPosition, home);
    StopListening();
}

TEST_F(KitchenProductsTest, TheDishMakesAThirdEggOnlyWhenATapOutrunsTheReturns) {
    struct Case {
        const char* name;
        float gap;  // between taps
        size_t pool;
    };
    for (const Case& c : {Case{"quick taps", 0.1f, 3}, Case{"taps after each return", 2.0f, 2}}) {
        SCOPED_TRACE(c.name);
        // Each case takes its own dish, as a third egg made for one would still be in that pool
        // for the other.
        auto& dish = Get<DishEgg>(std::string("/Recipes/") + (c.pool == 3 ? "Pie" : "Bun") + "/DishEgg");
        ASSERT_EQ(dish.Pool().size(), 2u);
        // Three taps against two eggs: with 0.1 s gaps the third, at 0.2 s, finds both still out
        // and a new one is made; with 2 s gaps an egg is back each time.
        dish.m_needClick = 3;
        Ends e;
        Listen(dish, e);
        dish.Init();
        for (int tap = 0; tap < 3; ++tap) {
            dish.Action();
            EXPECT_EQ(e.ends, 0) << "not on the tap";
            RunFor(c.gap);
        }
        dish.Action();  // none left to hand out
        EXPECT_EQ(dish.Pool().size(), c.pool);
        ASSERT_TRUE(RunUntil([&] { return e.ends > 0; }, 4));
        RunFor(2);
        EXPECT_EQ(e.ends, 1) << "once, at the last return";
        for (const auto& egg : dish.Pool()) EXPECT_FALSE(egg.isAction);
        StopListening();
    }
}

TEST_F(KitchenProductsTest, AMinigameTapStaysPutKeepsTheCloudAndIsPickedInBothModes) {
    int picks = 0;
    EventAggregator::AddListener<EventsContainer::OnPickProduct>(
        this, [&](const EventsContainer::OnPickProduct& r) { picks += r.Value.IsSet(); });
    for (bool minigame : {true, false}) {
        SCOPED_TRACE(minigame ? "minigame" : "quest");
        auto& p = Get<Product>(minigame ? "/Recipes/Croissant/Bottle" : "/Recipes/Bun/Flour");
        p.IsMinigameProduct = minigame;
        // The same sounds are given in both modes, so the difference heard comes from the mode;
        // for the quest tap the check asks only that the two are not playing together.
        p.ClickSounds = {"pop", "testo"};
        Ends e;
        Listen(p, e);
        const engine::Vector3 home = At(p);
        p.Init();
        const int before = picks;
        p.Action();
        EXPECT_EQ(picks, before + 1);
        EXPECT_EQ(Playing("pop") && Playing("testo"), minigame);
        EXPECT_EQ(e.completes, minigame ? 1 : 0);
        EXPECT_EQ(WishCloud::instance->IsActive(), minigame) << "only the quest tap hides the cloud";
        RunFor(0.6f);
        EXPECT_EQ(At(p) == home, minigame);
        StopListening();
        // Lets the quest tap's hop run out while e, which the OnEnd handler writes to, still
        // exists.
        RunFor(3);
    }
    EventAggregator::RemoveListener<EventsContainer::OnPickProduct>(this);
}

TEST_F(KitchenProductsTest, TheBlenderStopsOnItsFourthTurnAndHandsTheBowlBack) {
    auto& blender = Get<Blender>("/Blender");
    auto& bowl = Get<Bowl>("/Bowl");
    const engine::Vector3 home = bowl.GetTransform().Position();
    int mixed = 0;
    Blender::OnEndAnimation.Add(engine::Action<>(engine::ActionKey(this, "mixed"), [&] { ++mixed; }));
    Ends e;
    Listen(blender, e);
    blender.Init();
    blender.Action();
    RunFor(1.05f);
    ASSERT_EQ(&bowl.GetTransform().Parent()->GetSceneObject(), &Find("/Blender/Bone")) << "on the mixer";
    ASSERT_TRUE(Playing("mixer"));
    auto& events = Get<AnimationEventHandler>("/Blender");
    // The end of each turn is raised by hand. The fourth stops the mixer and reports once; the
    // fifth shows that a late event neither restarts it nor reports again.
    for (int turn = 1; turn <= 5; ++turn) {
        events.EventHandler("EndAnimation");
        EXPECT_EQ(mixed, turn >= 4 ? 1 : 0) << turn;
        EXPECT_EQ(Playing("mixer"), turn < 4) << turn;
    }
    EXPECT_EQ(bowl.GetTransform().Parent(), blender.GetTransform().Parent());
    ASSERT_TRUE(RunUntil([&] { return e.ends == 1; }, 3));
    EXPECT_EQ(bowl.GetTransform().Position(), home);
    Blender::OnEndAnimation.Remove(engine::Action<>(engine::ActionKey(this, "mixed"), [] {}));
    StopListening();
}

}  // namespace

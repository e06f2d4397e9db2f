// The kitchen dream's choice of what to bake from "BakingProducts" and of the
// products to find: each baked recipe waits for the others, a full or stale
// record never blocks a game, and a short product list is asked for whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/dreams/family/kitchen_dream.h"
#include "game/dreams/family/kitchen_dream_tools.h"
#include "game/quests/kitchen/products.h"
#include "tests/support/engine_test.h"

namespace {

using KitchenDreamRecipesTest = test::EngineTest;

// Each case hands a stored record to RecipesToBake and checks three results: the recipes still
// open, the entries kept from the record and whether a warning was logged. A record that names all
// four recipes starts over with an empty list and no warning, in whatever order they stand. In
// "9|8|7|6" there are four entries too, but none names a recipe, so it is not a full record and
// does warn.
TEST_F(KitchenDreamRecipesTest, StoredBakesLeaveTheOtherRecipesAndAFullOrStaleRecordStartsAgain) {
    struct Case {
        // Recipe numbers joined by "|".
        std::string stored;
        std::vector<int> bake;
        std::vector<std::string> baked;
        bool warned;
    };
    const std::vector<int> all = {1, 2, 3, 4};
    const std::vector<Case> cases = {
        {"", {1, 2, 3, 4}, {}, false},
        {"2|4", {1, 3}, {"2", "4"}, false},
        {"3", {1, 2, 4}, {"3"}, false},
        {"1|2|3|4", {1, 2, 3, 4}, {}, false},
        {"4|2|1|3", {1, 2, 3, 4}, {}, false},
        // Entries that name nothing to bake here, or twice, are dropped.
        {"7|2", {1, 3, 4}, {"2"}, true},
        {"2|2", {1, 3, 4}, {"2"}, true},
        {"x|3|", {1, 2, 4}, {"3"}, true},
        {"9|8|7|6", {1, 2, 3, 4}, {}, true},
    };
    for (const auto& c : cases) {
        // A warning from the case before would otherwise count for this one.
        log().Clear();
        // Filled beforehand to show that the call replaces the list and does not add to it.
        std::vector<std::string> baked = {"stale"};
        EXPECT_EQ(MotherKitchenDream::RecipesToBake(all, c.stored, baked), c.bake) << c.stored;
        EXPECT_EQ(baked, c.baked) << c.stored;
        EXPECT_EQ(log().Contains(engine::LogType::Warning, "BakingProducts"), c.warned) << c.stored;
    }
    log().Clear();
}

TEST_F(KitchenDreamRecipesTest, ProductsAreDrawnDistinctAndAShortListIsAskedForWhole) {
    std::vector<engine::Ref<Product>> list;
    // Six different products, then the first one again and an empty reference: eight entries, but
    // only six that can be drawn.
    for (int i = 0; i < 6; ++i) list.push_back(engine::SceneObject::Create("P" + std::to_string(i))->AddComponent<Product>());
    list.push_back(list[0]);
    list.push_back({});
    // 6 is the edge: it takes every distinct product, so a repeat or an empty entry would show up
    // at once.
    for (int n : {0, 3, 6}) {
        auto drawn = MotherKitchenDream::DrawProducts(list, n);
        ASSERT_EQ(static_cast<int>(drawn.size()), n);
        for (size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_TRUE(drawn[i]);
            for (size_t j = 0; j < i; ++j) EXPECT_NE(drawn[i], drawn[j]) << "drawn twice";
        }
    }
    EXPECT_FALSE(log().Contains(engine::LogType::Warning, "products asked for"));
    // Nine are asked for and six come back, with a warning instead of repeats to fill the gap.
    EXPECT_EQ(MotherKitchenDream::DrawProducts(list, 9).size(), 6u) << "a product list too short to fill n";
    EXPECT_TRUE(log().Contains(engine::LogType::Warning, "products asked for"));
    log().Clear();
}

TEST_F(KitchenDreamRecipesTest, APlaceBoxSpreadsItsPointsAlongItsMiddleLine) {
    auto parent = engine::SceneObject::Create("Shelf");
    auto box = engine::SceneObject::Create("Box");
    box->GetTransform().SetParent(&parent->GetTransform(), false);
    // The points are laid out from the corner children, so CreateFlags has to run first.
    EXPECT_TRUE(SinkPlaces::CreatePoints(*box, 3).empty()) << "no corners yet";
    box->GetTransform().SetPosition({2, 1, 0});
    box->GetTransform().SetLocalScale({3, 1, 1});
    SinkPlaces::CreateFlags(*box);
    ASSERT_EQ(box->GetTransform().ChildCount(), 4);
    // The corners lie one full scale from the centre on each side: 2 - 3 = -1 and 1 - 1 = 0 here,
    // 2 + 3 = 5 and 1 + 1 = 2 for the opposite one.
    EXPECT_EQ(box->GetTransform().Find("downL")->Position(), (engine::Vector3{-1, 0, 0}));
    EXPECT_EQ(box->GetTransform().Find("upR")->Position(), (engine::Vector3{5, 2, 0}));
    const auto points = SinkPlaces::CreatePoints(*box, 3);
    ASSERT_EQ(points.size(), 3u);
    // The box spans x from -1 to 5. Three equal parts are 2 wide each, with their middles at 0, 2
    // and 4, at the middle height of 1.
    const std::vector<engine::Vector3> expected = {{0, 1, 0}, {2, 1, 0}, {4, 1, 0}};
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(points[k]->Name(), "Point");
        EXPECT_EQ(points[k]->GetTransform().Parent(), &parent->GetTransform()) << "beside the box";
        EXPECT_NEAR(engine::Vector3::Distance(points[k]->GetTransform().Position(), expected[k]), 0, 1e-4f) << k;
    }
    SinkPlaces::ClearObjects(*box);
    EXPECT_EQ(box->GetTransform().ChildCount(), 0);
    // The box and its three points: they hang on the shelf, so clearing the box's children does
    // not touch them.
    EXPECT_EQ(parent->GetTransform().ChildCount(), 4) << "the points stay";
    log().Clear();
}

}  // namespace

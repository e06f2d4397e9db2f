/*
 * Exercises a static table that stores values of different types under string keys and reads them
 * back by type. A read gives the caller's default when the key is unset, the stored type does not
 * fit or the stored pointer is null. Shared pointers are held by reference, so later changes to
 * the object are seen by readers. The table itself exists only while it has keys, and the next
 * write creates it again.
 */
#include "framework/core/buffer_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zell::BufferManager;

namespace {

enum class Attraction { Train = 0, Wheel = 1 };

class BufferManagerTest : public ::testing::Test {
protected:
    // The table is static and would otherwise carry keys from one test into the next.
    void SetUp() override { BufferManager::RemoveAllForReset(); }
};

TEST_F(BufferManagerTest, TypedReadsFallBackToTheCallersDefault) {
    BufferManager::SetVar("FatherSlippers", 3);
    BufferManager::SetVar("FatherLamp", false);
    BufferManager::SetVar("Attraction", Attraction::Wheel);
    BufferManager::SetVar("Name", "x");

    struct Case {
        const char* what;
        bool ok;
    };
    // Types must match with no conversion: FatherSlippers holds the int 3, so reading it as bool
    // gives the default true and reading it as float gives 1.5. The reads happen while this array
    // is built, and the loop then reports each failure by its description.
    const Case table[] = {
        {"unset int reads 0", BufferManager::GetVar<int>("RecipeIndex") == 0},
        {"unset bool reads the given default", BufferManager::GetVar<bool>("FatherWindow", true)},
        {"stored int", BufferManager::GetVar<int>("FatherSlippers") == 3},
        {"int read as bool gives the bool default", BufferManager::GetVar<bool>("FatherSlippers", true)},
        {"stored false beats default true", !BufferManager::GetVar<bool>("FatherLamp", true)},
        {"enum read as enum", BufferManager::GetVar<Attraction>("Attraction") == Attraction::Wheel},
        {"enum read as int gives the default", BufferManager::GetVar<int>("Attraction", -1) == -1},
        {"int read as enum gives the default",
         BufferManager::GetVar<Attraction>("FatherSlippers", Attraction::Train) == Attraction::Train},
        {"int read as float gives the default", BufferManager::GetVar<float>("FatherSlippers", 1.5f) == 1.5f},
        {"text", BufferManager::GetVar<std::string>("Name") == "x"},
    };
    for (auto& c : table) EXPECT_TRUE(c.ok) << c.what;
}

TEST_F(BufferManagerTest, SharedListsNullsAndReplacing) {
    auto beads = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    BufferManager::SetVar("GrandMaCollectedBeads", beads);
    beads->push_back(3);  // later changes are visible to readers
    EXPECT_EQ(BufferManager::GetVar<std::shared_ptr<std::vector<int>>>("GrandMaCollectedBeads")->size(), 3u);

    auto fallback = std::make_shared<std::vector<int>>();
    // A stored null pointer counts as no value, so the read gives the fallback.
    BufferManager::SetVar("Null", std::shared_ptr<std::vector<int>>());
    EXPECT_EQ(BufferManager::GetVar("Null", fallback), fallback);

    BufferManager::SetVar("RecipeIndex", 1);
    // Writing to a key that is already set replaces its value.
    BufferManager::SetVar("RecipeIndex", 2);
    EXPECT_EQ(BufferManager::GetVar<int>("RecipeIndex"), 2);
}

struct Animal {
    virtual ~Animal() = default;
    int legs = 4;
};
struct Bird : Animal {
    // Differs from the base's 4, so reading 2 through an Animal pointer shows that it is the
    // stored Bird.
    Bird() { legs = 2; }
};
struct Stone {};

TEST_F(BufferManagerTest, SharedObjectReadsAsItsBaseButNotAsAnUnrelatedType) {
    auto bird = std::make_shared<Bird>();
    BufferManager::SetVar("Pet", bird);
    // Stored as Bird and read as Animal: pointers to a base are the exception to exact type
    // matching, and the object is the same one, not a copy.
    auto asBase = BufferManager::GetVar<std::shared_ptr<Animal>>("Pet");
    ASSERT_TRUE(asBase);
    EXPECT_EQ(asBase.get(), bird.get());
    EXPECT_EQ(asBase->legs, 2);
    EXPECT_EQ(BufferManager::GetVar<std::shared_ptr<Bird>>("Pet"), bird);
    // No default is passed, so the unrelated type reads as a null pointer.
    EXPECT_EQ(BufferManager::GetVar<std::shared_ptr<Stone>>("Pet"), nullptr);
    auto fallback = std::make_shared<Animal>();
    BufferManager::SetVar("Nobody", std::shared_ptr<Bird>());
    EXPECT_EQ(BufferManager::GetVar<std::shared_ptr<Animal>>("Nobody", fallback), fallback);
    // The table keeps the object alive for its readers.
    bird.reset();
    EXPECT_EQ(BufferManager::GetVar<std::shared_ptr<Animal>>("Pet")->legs, 2);
}

TEST_F(BufferManagerTest, RemovingTheLastKeyDropsTheTable) {
    BufferManager::SetVar("TibbySkin", 2);
    // Removing a key that was not set leaves the table and its other keys in place.
    BufferManager::RemoveVar("Unknown");
    EXPECT_TRUE(BufferManager::HasTable());
    BufferManager::RemoveVar("TibbySkin");
    EXPECT_FALSE(BufferManager::HasTable());
    EXPECT_EQ(BufferManager::GetVar<int>("TibbySkin", 7), 7);
    // There is no table at this point, so the call must do nothing; the write after it has to
    // create a new one.
    BufferManager::RemoveVar("TibbySkin");
    BufferManager::SetVar("TibbySkin", 1);
    EXPECT_EQ(BufferManager::GetVar<int>("TibbySkin"), 1);
}

}  // namespace

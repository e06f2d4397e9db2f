// The content book: stored unlock flags.
#include "game/progress/content_book.h"

#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"
#include "tests/support/engine_test.h"

namespace {

using Book = ContentBook::ContentBook;

class ContentBookKeysTest : public test::EngineTest {};

TEST_F(ContentBookKeysTest, UnlockWritesOneUnderThePrefixedKeyWithoutSaving) {
    engine::Store().Save();
    EXPECT_TRUE(Book::Locked("FatherRunnerstar"));
    Book::UnlockContent("FatherRunnerstar");
    EXPECT_FALSE(Book::Locked("FatherRunnerstar"));
    EXPECT_EQ(engine::Store().GetInt("ContentBookFatherRunnerstar", -1), 1);
    EXPECT_TRUE(engine::Store().HasUnsavedChanges());
    Book::UnlockContent("FatherRunnerstar");
    EXPECT_EQ(engine::Store().GetInt("ContentBookFatherRunnerstar", -1), 1);
    EXPECT_TRUE(Book::Locked("FatherRunner"));
}

TEST_F(ContentBookKeysTest, AnyNonZeroStoredValueCountsAsUnlocked) {
    const struct {
        int stored;
        bool locked;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        engine::Store().SetInt("ContentBookX", c.stored);
        EXPECT_EQ(Book::Locked("X"), c.locked) << c.stored;
    }
}

TEST(ContentBookEnumsTest, CategoryValuesSkipEleven) {
    using C = Book::ContentCategory;
    EXPECT_EQ(static_cast<int>(C::Attraction), 10);
    EXPECT_EQ(static_cast<int>(C::MomRecipes), 12);
    EXPECT_EQ(static_cast<int>(C::FatherRunner), 16);
    EXPECT_EQ(engine::EnumInfo<C>::ToString(C::JumperSurprise), "JumperSurprise");
}

}  // namespace

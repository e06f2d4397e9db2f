/*
 * Checks free helper functions by giving them inputs and comparing the results, mostly through
 * tables of cases. They cover array copies, text clean-up and printing, a rate calculation, enum
 * parsing, shuffling, random search and a digest. The random helpers are fed scripted draws, so
 * their picks can be worked out by hand and the number of draws they use can be counted.
 */
#include "framework/core/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Utils = Zell::Utils;

namespace {

// The source is const and shared by the rows, so a removal must build a new array. An index
// outside the array, here 3 and -1, gives back an equal copy and no error.
TEST(UtilsCopies, AddAndRemoveMakeNewArrays) {
    const std::vector<std::string> abc{"a", "b", "c"};
    struct Case {
        int index;
        std::vector<std::string> expected;
    };
    const Case table[] = {
        {1, {"a", "c"}}, {0, {"b", "c"}}, {2, {"a", "b"}}, {3, {"a", "b", "c"}}, {-1, {"a", "b", "c"}},
    };
    for (auto& c : table) EXPECT_EQ(Utils::CopyAndRemoveAt(abc, c.index), c.expected) << c.index;
    EXPECT_EQ(Utils::CopyAndRemoveAt(std::vector<int>{}, 0), std::vector<int>{});
    EXPECT_EQ(Utils::CopyAndAddToEnd(std::vector<int>{}, 5), std::vector<int>{5});
    EXPECT_EQ(Utils::CopyAndAddToEnd(std::vector<int>{1, 2}, 3), (std::vector<int>{1, 2, 3}));
}

// References are dropped and not decoded, so the quote marks in the first row vanish. A cut runs
// from the first ampersand and hash to the next semicolon. In the fourth row it therefore swallows
// the nested opening as well and leaves just the last semicolon.
TEST(UtilsTexts, UnencodeHtmlRemovesNumericReferences) {
    const std::pair<const char*, const char*> table[] = {
        {"a&#39;b&#x27;c", "abc"},
        {"a&#39b", "a&#39b"},      // no closing semicolon: left alone
        {"&#1;&#2;x&#3", "x&#3"},  // the unclosed one ends the scan
        {"&#&#39;;", ";"},         // the scan resumes where the removed part began
        {"plain; text", "plain; text"},
        {"", ""},
    };
    for (auto& [in, out] : table) EXPECT_EQ(Utils::UnencodeHtml(in), out) << in;
}

// A line holds the index, or the key for a map, then a colon, a tab and the value. Booleans print
// as True with a capital. EnumerableToString leaves out the length line.
TEST(UtilsTexts, ListPrinting) {
    EXPECT_EQ(Utils::ConvertToString(std::vector<int>{4, 5}), "Length = 2\n0:\t4\n1:\t5\n");
    EXPECT_EQ(Utils::ConvertToString(std::map<std::string, bool>{{"k", true}}), "Length = 1\nk:\tTrue\n");
    EXPECT_EQ(Utils::EnumerableToString(std::vector<std::string>{"x"}), "0:\tx\n");
}

// The result is the distance between the two values divided by the third argument: 10 / 2 = 5 in
// either direction. A zero divisor gives 0. For vectors the distance is the length of the
// difference, so (3, 4, 0) gives 5 / 5 = 1.
TEST(UtilsMotion, CalcMultiplier) {
    EXPECT_FLOAT_EQ(Utils::CalcMultiplier(0.0f, 10.0f, 2.0f), 5.0f);
    EXPECT_FLOAT_EQ(Utils::CalcMultiplier(10.0f, 0.0f, 2.0f), 5.0f);
    EXPECT_EQ(Utils::CalcMultiplier(0.0f, 10.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Utils::CalcMultiplier(engine::Vector3{0, 0, 0}, engine::Vector3{3, 4, 0}, 5.0f), 1.0f);
}

}  // namespace

namespace UtilsEnums {
// The values have gaps and a negative entry, so an enumerator's number differs from its position
// in the list.
ENGINE_ENUM(Scenes, (None, -1), (InitScene, 0), (MainMenu, 1), (Map, 51))
ENGINE_FLAGS(Flags, (A, 1), (B, 2), (C, 4))
}  // namespace UtilsEnums

namespace {

using UtilsEnums::Flags;
using UtilsEnums::Scenes;

// Names match in any letter case and with spaces around them, and a number in text form is matched
// by value, so "51" gives Map. Text that fits nothing gives the fallback passed as second
// argument.
TEST(UtilsEnums, ToEnumTable) {
    const std::pair<const char*, Scenes> table[] = {
        {"mainmenu", Scenes::MainMenu}, {"  Map ", Scenes::Map},       {"51", Scenes::Map},
        {"-1", Scenes::None},           {"NoSuchScene", Scenes::None}, {"", Scenes::None},
    };
    for (auto& [text, expected] : table) EXPECT_EQ(Utils::ToEnum(text, Scenes::None), expected) << text;
    EXPECT_EQ(Utils::ToEnum<Scenes>("bogus"), Scenes::InitScene);  // the value 0
    // A comma-separated list joins flags: 1 | 4 = 5. The fallback B takes no part once the text
    // parses.
    EXPECT_EQ(Utils::ToEnum("a, c", Flags::B), Flags::A | Flags::C);

    std::set<std::string> names;
    // The set receives the enumerator's name as text, not its number.
    Utils::Add(names, Scenes::MainMenu);
    Utils::Add(names, Scenes::Map);
    EXPECT_EQ(names, (std::set<std::string>{"MainMenu", "Map"}));
}

class UtilsRandom : public ::testing::Test {
protected:
    void SetUp() override { engine::Random::Seed(7); }
    // Clearing the script keeps unused draws from leaking into the next test.
    void TearDown() override { engine::Random::ClearScript(); }
    static size_t Left() { return engine::Random::Stream().ScriptedLeft(); }
};

// Draws are counted as the seven scripted values minus those left. Lists of zero or one element
// use none; longer ones use one per element, including the final swap of index 0 with itself.
TEST_F(UtilsRandom, ShuffleDrawsOneNumberPerElement) {
    struct Case {
        std::vector<int> list;
        size_t draws;
    };
    const Case table[] = {{{}, 0}, {{1}, 0}, {{1, 2}, 2}, {{1, 2, 3, 4, 5}, 5}};
    for (auto& c : table) {
        engine::Random::Script({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
        std::vector<int> list = c.list;
        Utils::ShuffleThis(list);
        EXPECT_EQ(7 - Left(), c.draws) << c.list.size();
        engine::Random::ClearScript();
        // The table lists are in ascending order, so sorting the result must restore them. That
        // shows no element was lost or doubled.
        std::sort(list.begin(), list.end());
        EXPECT_EQ(list, c.list);
    }
    // Scripted 0 draws always pick index 0: [a b c] -> swap(2,0) -> swap(1,0) -> swap(0,0).
    engine::Random::Script({0, 0, 0});
    std::vector<std::string> abc{"a", "b", "c"};
    // The swaps give [c b a], then [b c a], and the last one changes nothing.
    EXPECT_EQ(Utils::Shuffle(abc), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(abc, (std::vector<std::string>{"a", "b", "c"}));  // the copy was shuffled
    engine::Random::Script({0, 0, 0});
    Utils::Shuffle(abc, false);
    EXPECT_EQ(abc, (std::vector<std::string>{"b", "c", "a"}));  // the list itself
}

// The walk goes up from the start and wraps at the end. A draw of 0.6 starts at 2, where 12 is
// accepted at once; 0.8 starts at 3, rejects 13 and wraps to 0 for the value 10. If nothing is
// accepted, the start index itself comes back, so a returned index does not prove a match.
TEST_F(UtilsRandom, RandomIndexWalksFromARandomStart) {
    const std::vector<int> list{10, 11, 12, 13};
    struct Case {
        float draw;  // start = floor(draw * 4)
        int wanted;  // the only value accepted, -1 for none
        int expected;
    };
    const Case table[] = {
        {0.0f, 12, 2}, {0.6f, 12, 2}, {0.8f, 10, 0}, {0.8f, 13, 3}, {0.3f, -1, 1}, {0.8f, -1, 3},
    };
    for (auto& c : table) {
        engine::Random::Script({c.draw});
        EXPECT_EQ(Utils::GetRandomIndex(list, [&](int v) { return v == c.wanted; }), c.expected)
            << c.draw << " " << c.wanted;
    }
    // With an empty list there is no index to return, so both helpers throw, though with different
    // exception types.
    EXPECT_THROW(Utils::GetRandomIndex(std::vector<int>{}, [](int) { return true; }),
                 engine::ArgumentException);
    EXPECT_THROW(Utils::GetRandomElement(std::vector<int>{}), engine::ArgumentOutOfRangeException);
}

TEST(UtilsDigest, Md5Sum) {
    EXPECT_EQ(Utils::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The digest is taken over the bytes of the string, so these letters count as two bytes each.
    EXPECT_EQ(Utils::Md5Sum("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"),  // Cyrillic, as UTF-8
              "8a669e9418750c81ab90ae159a8ec410");
}

}  // namespace

/*
 * Checks the enum helpers on four small enums by comparing parsed values, printed text and value
 * lists with fixed expectations. Parsing is table-driven: a row runs through TryParse, and its
 * outcome decides whether Parse must return the same value or throw. Printing is checked
 * separately for a plain enum, for flags, for an enum nested in a class and for one whose names
 * are attached after its declaration.
 */
#include "engine/reflect/enum_info.h"

#include <gtest/gtest.h>

#include "engine/base/exceptions.h"

namespace sample {

// Shop skips to 5, so 2 lies inside the range without being defined; IsDefined therefore can't be
// a plain range check.
ENGINE_ENUM(SceneId, (MainMenu, 0), (Game, 1), (Shop, 5))
ENGINE_FLAGS(Access, (None, 0), (Read, 1), (Write, 2), (ReadWrite, Read | Write), (Exec, 4))

class Panel {
public:
    ENGINE_NESTED_ENUM(State, (Hidden, 0), (Shown, 1))
};

enum class Legacy { X = 3, Y = 7 };
ENGINE_ENUM_NAMES(Legacy, X, Y)

}  // namespace sample

namespace engine {
namespace {

using sample::Access;
using sample::SceneId;

TEST(EnumInfo, ParseTable) {
    struct Case {
        const char* text;
        bool ignoreCase;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"Game", true, true, 1},
        {"game", true, true, 1},
        {"game", false, false, 0},
        {"  Shop\t", true, true, 5},
        {"5", true, true, 5},
        {"+1", true, true, 1},
        {"-3", true, true, -3},  // undefined numbers parse as they are
        {"MainMenu, Game", true, true, 1},
        {"Game,Shop", true, true, 5},  // ORed: 1 | 5
        {"", true, false, 0},
        {"   ", true, false, 0},
        {"Nope", true, false, 0},
        {"Game,", true, false, 0},
        {"1x", true, false, 0},
        {"-", true, false, 0},
        {"99999999999999999999", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at Shop so the failure branch can tell an untouched result from one reset to
        // zero.
        SceneId out = SceneId::Shop;
        EXPECT_EQ(EnumInfo<SceneId>::TryParse(c.text, out, c.ignoreCase), c.ok);
        if (c.ok) {
            EXPECT_EQ(static_cast<int>(out), c.value);
            EXPECT_EQ(EnumInfo<SceneId>::Parse(c.text, c.ignoreCase), out);
        } else {
            EXPECT_EQ(out, SceneId::Shop);  // untouched on failure
            EXPECT_THROW(EnumInfo<SceneId>::Parse(c.text, c.ignoreCase), ArgumentException);
        }
    }
    EXPECT_EQ(EnumInfo<Access>::Parse("read, exec"), Access::Read | Access::Exec);
}

TEST(EnumInfo, ToStringNamesAndValues) {
    EXPECT_EQ(EnumInfo<SceneId>::ToString(SceneId::MainMenu), "MainMenu");
    EXPECT_EQ(EnumInfo<SceneId>::ToString(static_cast<SceneId>(9)), "9");
    EXPECT_EQ(EnumInfo<SceneId>::Name(static_cast<SceneId>(9)), "");
    EXPECT_EQ(EnumInfo<SceneId>::Values(),
              (std::vector<SceneId>{SceneId::MainMenu, SceneId::Game, SceneId::Shop}));
    EXPECT_TRUE(EnumInfo<SceneId>::IsDefined(SceneId::Shop));
    EXPECT_FALSE(EnumInfo<SceneId>::IsDefined(static_cast<SceneId>(2)));

    EXPECT_EQ(EnumInfo<Access>::ToString(Access::None), "None");
    // Names come out in the order of declaration, not in the order the operands were combined.
    EXPECT_EQ(EnumInfo<Access>::ToString(Access::Exec | Access::Read), "Read, Exec");
    // The combined value is 7. ReadWrite covers 1 | 2 under one name, which leaves 4 for Exec.
    EXPECT_EQ(EnumInfo<Access>::ToString(Access::Read | Access::Write | Access::Exec), "ReadWrite, Exec");
    EXPECT_EQ(EnumInfo<Access>::ToString(static_cast<Access>(8 | 1)), "9");  // unnamed bit
    EXPECT_TRUE(HasFlag(Access::ReadWrite, Access::Write));

    EXPECT_EQ(EnumInfo<sample::Panel::State>::ToString(sample::Panel::State::Shown), "Shown");
    EXPECT_EQ(EnumInfo<sample::Legacy>::Parse("y"), sample::Legacy::Y);
    EXPECT_EQ(ToString(sample::Legacy::X), "X");
}

}  // namespace
}  // namespace engine

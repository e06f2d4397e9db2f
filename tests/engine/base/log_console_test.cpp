// What the terminal shows of a log entry.
#include <gtest/gtest.h>

#include "engine/base/log_console.h"

namespace {

using engine::LogType;

TEST(LogConsole, MarkupIsDroppedAndAnEntryStaysOneBlock) {
    struct Case {
        LogType type;
        const char* text;
        const char* trace;
        const char* shown;
    };
    // Lines after the first are indented by four spaces, the width of "[I] ", and keep their own
    // leading spaces: " Coins" ends up with five, "  at one" with six. Blank lines and trailing
    // spaces go, but an empty message still prints its tag. Only known, closed tags are removed,
    // so "<unknown>" and "<b oops" stay as text.
    const Case cases[] = {
        {LogType::Log, "<color=green>DataManager was loaded. \n Coins: </color>0", "",
         "[I] DataManager was loaded.\n     Coins: 0\n"},
        {LogType::Warning, "<b>Bold</b> and <i>slanted</i> <size=20>big</size> <color=#ff0000ff>red</color>", "",
         "[W] Bold and slanted big red\n"},
        {LogType::Error, "a < b and <unknown> and <b oops", "", "[E] a < b and <unknown> and <b oops\n"},
        {LogType::Exception, "Boom: bad", "  at one\n  at two\n", "[X] Boom: bad\n      at one\n      at two\n"},
        {LogType::Log, "first\r\n\n\nlast\n", "", "[I] first\n    last\n"},
        {LogType::Log, "", "", "[I] \n"},
        {LogType::Log, "Привет <b>мир</b>", "", "[I] Привет мир\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ConsoleText(c.type, c.text, c.trace), c.shown) << c.text;
}

}  // namespace

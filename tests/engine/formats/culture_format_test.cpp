/*
 * Pins the exact text that numbers, dates and enums turn into, and what the parsers accept on the
 * way back. Tables drive the tests: a row gives the input, the culture where it matters, and the
 * expected result. Formatting and parsing meet in the culture test, where each date string is read
 * back under the culture that wrote it. Failed parses are checked through an output filled in
 * beforehand, which has to keep its value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/exceptions.h"
#include "engine/formats/culture.h"
#include "engine/formats/text.h"
#include "engine/time/date_time.h"

namespace sample {
// Declared outside the engine namespace, so the row that prints "Hard" also shows that the
// formatter finds the names of an enum defined elsewhere.
ENGINE_ENUM(Mode, (Easy, 0), (Hard, 1))
}

namespace engine {
namespace {

// The no-break space looks like a plain space in test output but does not compare equal to one. It
// is a std::string so that the tables can join it to literals with +.
const std::string kNbsp = "\u00A0";

TEST(Culture, TableStrings) {
    struct Case {
        const char* culture;
        std::string percent;     // "P1" of 0.125
        std::string number;      // "N2" of -1234567.891
        std::string plainFloat;  // 1.5f
        std::string afternoon;   // "G" of 2024-01-05 14:03:09
        std::string morning;     // "G" of 2024-12-25 09:03:04
    };
    // The two dates have single-digit parts on purpose, since that is where cultures differ. The
    // hour 9 is "9" in ru-RU but "09" in de-DE, and 5 January is "1/5" in en-US but "05.01" in
    // both of those.
    const Case cases[] = {
        {"", "12.5 %", "-1,234,567.89", "1.5", "01/05/2024 14:03:09", "12/25/2024 09:03:04"},
        {"en-US", "12.5%", "-1,234,567.89", "1.5", "1/5/2024 2:03:09 PM", "12/25/2024 9:03:04 AM"},
        {"ru-RU", "12,5" + kNbsp + "%", "-1" + kNbsp + "234" + kNbsp + "567,89", "1,5", "05.01.2024 14:03:09",
         "25.12.2024 9:03:04"},
        {"de-DE", "12,5" + kNbsp + "%", "-1.234.567,89", "1,5", "05.01.2024 14:03:09", "25.12.2024 09:03:04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.culture);
        const Culture& culture = Culture::Get(c.culture);
        EXPECT_EQ(text::ToString(0.125, culture, "P1"), c.percent);
        EXPECT_EQ(text::ToString(-1234567.891, culture, "N2"), c.number);
        EXPECT_EQ(text::ToString(1.5f, culture), c.plainFloat);
        DateTime afternoon(2024, 1, 5, 14, 3, 9);
        DateTime morning(2024, 12, 25, 9, 3, 4);
        EXPECT_EQ(afternoon.ToString(culture, "G"), c.afternoon);
        EXPECT_EQ(morning.ToString(culture, "G"), c.morning);
        // The round trip catches a swapped day and month: 1/5/2024 must come back as 5 January.
        // The parse is asserted because a failed one leaves nothing useful to compare.
        for (const DateTime& d : {afternoon, morning}) {
            DateTime parsed;
            ASSERT_TRUE(DateTime::TryParse(d.ToString(culture, "G"), culture, parsed));
            EXPECT_EQ(parsed, d);
        }
    }
    // Addresses are compared, not contents: a lookup ignores letter case and hands back the same
    // object for the same culture.
    EXPECT_EQ(&Culture::Get("EN-us"), &Culture::Get("en-US"));
    // A locale name reaches the same object once its underscore is matched to the hyphen and its
    // encoding suffix is ignored.
    EXPECT_EQ(&Culture::FromLocale("ru_RU.UTF-8"), &Culture::Get("ru-RU"));
    EXPECT_TRUE(Culture::FromLocale("C").IsInvariant());
    // An unknown name throws instead of falling back to the invariant culture.
    EXPECT_THROW(Culture::Get("xx-YY"), ArgumentException);
}

// Parsing is strict about the shape of the date but lenient about surrounding blanks and the case
// of the AM/PM designator.
TEST(Culture, DateParseRejectsOtherForms) {
    struct Case {
        const char* culture;
        const char* text;
    };
    // Besides wrong layouts, the rows cover values that fit the pattern but do not exist, such as
    // 30 February and hour 24, as well as a missing time, trailing text and empty input.
    const Case bad[] = {
        {"en-US", "1/5/2024 2:03:09"},      // designator missing
        {"en-US", "1/5/2024 13:03:09 PM"},  // hour beyond the 12-hour clock
        {"en-US", "2024-01-05 14:03:09"},  {"ru-RU", "05.01.2024"},
        {"ru-RU", "5.1.2024 14:03:09"},  // dd and MM take two digits
        {"ru-RU", "30.02.2024 14:03:09"},  {"de-DE", "05.01.2024 14:03:09 extra"},
        {"", "01/05/2024 24:00:00"},       {"", ""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        // A recognizable date goes in first, so the check after the call proves that a rejected
        // text leaves the output untouched.
        DateTime out(2000, 1, 1);
        EXPECT_FALSE(DateTime::TryParse(c.text, Culture::Get(c.culture), out));
        EXPECT_EQ(out, DateTime(2000, 1, 1));
    }
    DateTime out;
    // On the 12-hour clock 12 am is midnight, so the expected hour is 0.
    EXPECT_TRUE(DateTime::TryParse(" 12/31/2024 12:00:00 am ", Culture::Get("en-US"), out));
    EXPECT_EQ(out, DateTime(2024, 12, 31, 0, 0, 0));
}

TEST(Format, CompositeTable) {
    const Culture& inv = Culture::Invariant();
    // Rows hold finished strings because the arguments differ in type. The Format calls run while
    // the array is being built, so one that throws ends the test before any row is compared.
    struct Case {
        std::string expected;
        std::string actual;
    };
    // Rounding works on the shortest decimal digits, not the stored binary value: 2.675f is stored
    // as about 2.67499995, yet F2 gives 2.68. Zero padding counts digits without the sign, so -5
    // with D2 is "-05". A negative width aligns left. With no format given, 1e15 and 0.00001
    // switch to exponent form while 0.0001 stays plain.
    const Case cases[] = {
        {"007", text::Format(inv, "{0:D3}", 7)},
        {"-05", text::Format(inv, "{0:D2}", -5)},
        {"[   42]", text::Format(inv, "[{0,5}]", 42)},
        {"[42   ]", text::Format(inv, "[{0,-5}]", 42)},
        {"[ 3.50]", text::Format(inv, "[{0,5:F2}]", 3.5)},
        {"[ ёж]", text::Format(inv, "[{0,3}]", "ёж")},  // width in characters
        {"{5}", text::Format(inv, "{{{0}}}", 5)},
        {"b-a", text::Format(inv, "{1}-{0}", "a", std::string("b"))},
        {"True False", text::Format(inv, "{0} {1}", true, false)},
        {"Hard", text::Format(inv, "{0}", sample::Mode::Hard)},
        // Halves away from zero for F, P and custom patterns, on the shortest digits.
        {"3", text::Format(inv, "{0:F0}", 2.5)},
        {"-3", text::Format(inv, "{0:F0}", -2.5)},
        {"2.68", text::Format(inv, "{0:F2}", 2.675f)},
        {"0.3", text::Format(inv, "{0:F1}", 0.25)},
        {"5.00", text::Format(inv, "{0:F}", 5)},
        {"3", text::Format(inv, "{0:0}", 2.5f)},
        {"4", text::Format(inv, "{0:0}", 3.5f)},
        {"1.3", text::Format(inv, "{0:0.0}", 1.25)},
        {"1.5", text::Format(inv, "{0:0.##}", 1.5)},
        {"2", text::Format(inv, "{0:0.##}", 2.0)},
        {"1.01", text::Format(inv, "{0:0.##}", 1.005)},
        {"05", text::Format(inv, "{0:00}", 5)},
        {"1,234,567", text::Format(inv, "{0:#,##0}", 1234567)},
        {"25%", text::Format(inv, "{0:0%}", 0.25)},
        {"0.00", text::Format(inv, "{0:0.00}", -0.001)},  // no negative zero
        {"x=12", text::Format(inv, "{0:x=0}", 12.4)},
        {"50 %", text::Format(inv, "{0:P0}", 0.5)},
        {"1,234", text::Format(inv, "{0:N0}", 1234)},
        {"00FF", text::Format(inv, "{0:X4}", 255)},
        {"ffffffff", text::Format(inv, "{0:x}", -1)},
        {"0.33333334", text::Format(inv, "{0}", 1.0f / 3.0f)},
        {"0.30000000000000004", text::Format(inv, "{0}", 0.1 + 0.2)},
        {"0.1", text::Format(inv, "{0:R}", 0.1f)},
        {"1E+20", text::Format(inv, "{0}", 1e20f)},
        {"16777216", text::Format(inv, "{0}", 16777216.0f)},
        {"1E+15", text::Format(inv, "{0}", 1e15)},
        {"1E-05", text::Format(inv, "{0}", 0.00001)},
        {"0.0001", text::Format(inv, "{0}", 0.0001)},
        {"1.23E+04", text::Format(inv, "{0:G3}", 12345)},
        {"1.500000E+003", text::Format(inv, "{0:E}", 1500.0)},
        {"-7", text::Format(inv, "{0}", -7)},
        {"18446744073709551615", text::Format(inv, "{0}", UINT64_MAX)},
        {"NaN", text::Format(inv, "{0:F2}", std::nan(""))},
        {"1,5 2,25", text::Format(Culture::Get("ru-RU"), "{0} {1:0.00}", 1.5f, 2.25)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);

    // With a single argument, "{1}" is well formed but points past the end of the list. The last
    // entry has a valid item followed by stray braces, so an error after good output must still
    // throw.
    const char* malformed[] = {"{0", "{1}", "}", "{a}", "{0,}", "{0:D2", "x{0}}y{"};
    for (const char* f : malformed) {
        SCOPED_TRACE(f);
        EXPECT_THROW(text::Format(inv, f, 1), FormatException);
    }
    // D needs an integer, so a double is refused instead of being truncated. An unknown letter
    // such as Q is an error too.
    EXPECT_THROW(text::Format(inv, "{0:D2}", 1.5), FormatException);
    EXPECT_THROW(text::Format(inv, "{0:Q}", 1), FormatException);
}

TEST(Format, ParseNumbers) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // The int limits parse exactly, and one past the maximum fails instead of wrapping. The value
    // in a failing row is not used.
    const IntCase ints[] = {
        {"42", true, 42},
        {" -17 ", true, -17},
        {"+3", true, 3},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"", false, 0},
        {"4 2", false, 0},
        {"1.0", false, 0},
        {"-", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        // No accepted row yields -99, so finding it afterwards means that nothing was written.
        int out = -99;
        EXPECT_EQ(text::TryParseInt(c.text, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : -99);
    }
    struct FloatCase {
        const char* culture;
        std::string text;
        bool ok;
        float value;
    };
    // The culture decides what a comma means: "1,5" is 1.5 in ru-RU but an error in the invariant
    // culture, where groups need three digits. "1e39" exceeds the largest float, about 3.4e38, and
    // fails instead of becoming infinity.
    const FloatCase floats[] = {
        {"", "1.5", true, 1.5f},
        {"", " -0.25 ", true, -0.25f},
        {"", "1e3", true, 1000.0f},
        {"", ".5", true, 0.5f},
        {"", "1,234.5", true, 1234.5f},
        {"", "1,5", false, 0},  // a misplaced group separator is not silently 15
        {"", "1,5.0", false, 0},
        {"", "1e", false, 0},
        {"", "1e39", false, 0},
        {"", "abc", false, 0},
        {"", "1.5x", false, 0},
        {"ru-RU", "1,5", true, 1.5f},
        {"ru-RU", "1" + kNbsp + "234,5", true, 1234.5f},
        {"ru-RU", "1.5", false, 0},
        {"de-DE", "1.234,5", true, 1234.5f},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.text);
        float out = -99.0f;
        EXPECT_EQ(text::TryParseFloat(c.text, Culture::Get(c.culture), out), c.ok);
        // Exact comparison works here because each expected value, such as 1234.5, has an exact
        // float representation.
        EXPECT_EQ(out, c.ok ? c.value : -99.0f);
    }
}

}  // namespace
}  // namespace engine

// Culture forms of DateTime: ToString(culture, format) and TryParse.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/formats/culture.h"
#include "engine/formats/text.h"
#include "engine/time/date_time.h"

namespace engine {
namespace {

// One piece of a pattern: a run of one letter, so "MM" is {'M', 2}, or a stretch of literal text.
// Rendering and parsing both walk the same token list.
struct Token {
    char letter = 0;  // 0 for a literal
    int count = 0;
    std::string literal;
};

bool IsPatternLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't' ||
           c == 'f' || c == 'F';
}

// Splits a pattern into letter runs and literals: "h:mm tt" gives h x 1, ":", m x 2, " ", t x 2.
// Characters that are not pattern letters stand for themselves.
std::vector<Token> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto literal = [&](char c) {
        // A new token starts only after a letter run, so neighbouring plain, quoted and escaped
        // characters join into one literal.
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
        tokens.back().literal += c;
    };
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (IsPatternLetter(c)) {
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < pattern.size() && pattern[j] != c) literal(pattern[j++]);
            // Steps over the closing quote. If the quote is not closed, j is already at the end
            // and the outer loop stops.
            i = j + 1;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            // The escaped character is literal even when it is a pattern letter. A backslash at
            // the very end has no partner and falls through to the plain literal branch.
            literal(pattern[i + 1]);
            i += 2;
        } else {
            literal(c);
            ++i;
        }
    }
    return tokens;
}

// Zero-fills on the left and does not cut longer values: 7 at width 2 gives "07", 2024 at width 1
// gives "2024".
std::string Padded(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%0*d", width, value);
    return buffer;
}

std::string Render(const DateTime& d, std::string_view pattern, const Culture& culture) {
    std::string out;
    int year = d.Year(), month = d.Month(), day = d.Day();
    for (const Token& t : Tokenize(pattern)) {
        int n = t.count;
        switch (t.letter) {
            case 0:
                out += t.literal;
                break;
            case 'y':
                // One or two letters show the year within its century: 2005 gives "5" for "y" and
                // "05" for "yy", while "yyyy" gives "2005".
                out += n <= 2 ? Padded(year % 100, n) : Padded(year, n);
                break;
            case 'M':
                // Three or more letters act like two, here and for the day; month and day names
                // are not produced.
                out += Padded(month, n >= 2 ? 2 : 1);
                break;
            case 'd':
                out += Padded(day, n >= 2 ? 2 : 1);
                break;
            case 'H':
                out += Padded(d.Hour(), n >= 2 ? 2 : 1);
                break;
            case 'h':
                // Maps the 24-hour value to a 12-hour clock: 0 and 12 both give 12, 13 gives 1.
                out += Padded(d.Hour() % 12 == 0 ? 12 : d.Hour() % 12, n >= 2 ? 2 : 1);
                break;
            case 'm':
                out += Padded(d.Minute(), n >= 2 ? 2 : 1);
                break;
            case 's':
                out += Padded(d.Second(), n >= 2 ? 2 : 1);
                break;
            case 'f':
            case 'F': {
                // The ticks within the second become seven digits and are cut, not rounded:
                // 1239999 with "fff" gives "123". The capital letter also drops trailing zeros, so
                // 1200000 with "FFF" gives "12".
                std::string digits = Padded(static_cast<int>(d.Ticks() % TimeSpan::TicksPerSecond), 7)
                                         .substr(0, std::min(n, 7));
                if (t.letter == 'F')
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                out += digits;
                break;
            }
            case 't': {
                const std::string& designator =
                    d.Hour() < 12 ? culture.AMDesignator() : culture.PMDesignator();
                out += n == 1 ? designator.substr(0, 1) : designator;
                break;
            }
        }
    }
    // A pattern that ends in an empty designator leaves no trailing space.
    if (culture.AMDesignator().empty())
        while (!out.empty() && out.back() == ' ' && !pattern.empty() && pattern.back() == 't') out.pop_back();
    return out;
}

// Reads between minDigits and maxDigits digits at pos and moves pos past them. Further digits stay
// in the text for the next token to refuse. After a failure pos and value may have changed, so
// callers give up at once.
bool ReadNumber(std::string_view s, size_t& pos, int minDigits, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (pos < s.size() && digits < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

}  // namespace

// A single character is looked up as a named form and throws when unknown, so "M" alone is an
// error, while "MM" is taken as a pattern.
std::string DateTime::ToString(const Culture& culture, std::string_view format) const {
    if (format.empty()) format = "G";
    if (format.size() == 1) {
        switch (format[0]) {
            case 'G':
                return Render(*this, culture.GeneralPattern(), culture);
            case 'g':
                return Render(*this, culture.ShortDatePattern() + " " + culture.ShortTimePattern(), culture);
            case 'd':
                return Render(*this, culture.ShortDatePattern(), culture);
            case 'T':
                return Render(*this, culture.LongTimePattern(), culture);
            case 't':
                return Render(*this, culture.ShortTimePattern(), culture);
            case 'o':
            case 'O':
                return ToRoundTrip();
            case 's':
                // Separators are quoted as literals and no token depends on the culture, so the
                // result is the same for each: "2024-03-05T07:08:09".
                return Render(*this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss", culture);
            default:
                throw FormatException("Input string was not in a correct format.");
        }
    }
    return Render(*this, format, culture);
}

std::string DateTime::ToString() const {
    return ToString(Culture::Current(), "G");
}

// Accepts one layout, the culture's short date, a space and its long time, with both parts
// required. `out` is written only on success.
bool DateTime::TryParse(std::string_view text, const Culture& culture, DateTime& out) {
    std::string_view s = text::Trim(text, " \t");
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    int half = -1;  // 0 AM, 1 PM, -1 none
    bool twelveHour = false;
    size_t pos = 0;
    for (const Token& t : Tokenize(culture.GeneralPattern())) {
        // A doubled letter demands two digits, a single one takes one or two: en-US reads both
        // "3/5/2024 7:08:09 AM" and "03/05/2024 07:08:09 AM", but ru-RU refuses "5.03.2024
        // 7:08:09".
        int exact = t.count >= 2;
        switch (t.letter) {
            case 0:
                // pos moves only over matched text, so it stays within s and substr does not
                // throw. A remainder that is too short compares unequal.
                if (s.substr(pos, t.literal.size()) != t.literal) return false;
                pos += t.literal.size();
                break;
            case 'y':
                // Four digits are required whatever the letter count in the pattern.
                if (!ReadNumber(s, pos, 4, 4, year)) return false;
                break;
            case 'M':
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, month)) return false;
                break;
            case 'd':
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, day)) return false;
                break;
            case 'H':
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, hour)) return false;
                break;
            case 'h':
                twelveHour = true;
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, hour)) return false;
                break;
            case 'm':
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, minute)) return false;
                break;
            case 's':
                if (!ReadNumber(s, pos, exact ? 2 : 1, 2, second)) return false;
                break;
            case 't': {
                const std::string& am = culture.AMDesignator();
                const std::string& pm = culture.PMDesignator();
                // Without designators there is nothing to read, and `half` stays -1.
                if (am.empty()) break;
                if (text::EqualsIgnoreCase(s.substr(pos, am.size()), am)) {
                    half = 0;
                    pos += am.size();
                } else if (text::EqualsIgnoreCase(s.substr(pos, pm.size()), pm)) {
                    half = 1;
                    pos += pm.size();
                } else {
                    return false;
                }
                break;
            }
            default:
                return false;
        }
    }
    // Everything after the last token has to be used up; outer blanks were trimmed before.
    if (pos != s.size()) return false;
    if (twelveHour) {
        if (hour < 1 || hour > 12 || half < 0) return false;
        // hour % 12 turns 12 into 0 before the afternoon offset is added: 12 AM gives 0, 12 PM
        // gives 12, 1 PM gives 13.
        hour = hour % 12 + (half == 1 ? 12 : 0);
    }
    // The order matters: year and month are checked first, so DaysInMonth is not called with a
    // month outside 1 to 12. The starting -1 also fails here if a pattern has no date part.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    out = DateTime(year, month, day, hour, minute, second);
    return true;
}

}  // namespace engine

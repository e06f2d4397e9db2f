/*
 * Formats and parses numbers by culture and fills numbered placeholders in format strings.
 * Integers and floating values both become a Number, a string of decimal digits with an exponent,
 * and each output form rounds and lays out those digits. FormatList hands each argument to
 * ToString, which visits it with Formatter; numbers go on to FormatNumber, which picks a standard
 * form or a custom pattern. Floating text is parsed by first rewriting it in a culture-free form
 * for from_chars. Bad formats throw, while text that is not a number returns false.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/formats/text.h"

namespace engine::text {
namespace {

// value = 0.d1d2d3... x 10^exp; no leading or trailing zeros in `digits`,
// which is empty for zero.
struct Number {
    bool negative = false;
    std::string digits;
    // Number of digits before the decimal point, negative for leading zeros after it: 12.5 is
    // "125" with 2, 0.05 is "5" with -1.
    int exp = 0;
    bool isFloat = false;  // of float or double origin
    // Read by General for floating values when no precision is given.
    int generalPrecision = 15;

    bool IsZero() const { return digits.empty(); }
    // Restores the digit rule above after a change. Trailing zeros go without touching exp, but
    // each leading zero removed lowers it by one: "0050" with exp 3 becomes "5" with exp 1, still
    // 5.
    void Trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        exp -= static_cast<int>(lead);
        if (digits.empty()) exp = 0;
    }
};

[[noreturn]] void BadFormat() {
    throw FormatException("Input string was not in a correct format.");
}

// Sign and magnitude come apart so that the smallest int64_t fits as well. 1200 becomes "12" with
// exp 4.
Number FromUnsigned(uint64_t magnitude, bool negative) {
    Number n;
    n.negative = negative;
    n.digits = std::to_string(magnitude);
    n.exp = static_cast<int>(n.digits.size());
    n.Trim();
    if (magnitude == 0) n.digits.clear();
    return n;
}

// Takes the shortest digits that read back as the same value, so 0.1f gives "1" and not its long
// binary expansion. Needs a finite value: the text of NaN or infinity has no exponent to split at.
template <class F>
Number FromFloating(F value) {
    Number n;
    n.isFloat = true;
    n.generalPrecision = std::is_same_v<F, float> ? 7 : 15;
    // Also true for -0.0; the output forms test IsZero() before they write a sign.
    n.negative = std::signbit(value);
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') n.digits += text[i];
    int exponent = 0;
    // from_chars refuses a leading '+', so that sign is skipped together with the 'e'.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    // The text has one digit before the point, Number has none, hence the extra one: "1.25e+01"
    // gives exp 2.
    n.exp = exponent + 1;
    n.Trim();
    return n;
}

// Rounds half away from zero, keeping `keep` leading digits.
void RoundToDigits(Number& n, int keep) {
    // The value lies more than one place below the last kept one and so rounds to zero: 0.0004 at
    // two decimals has exp -3 and keep -1.
    if (keep < 0) {
        n.digits.clear();
        n.exp = 0;
        return;
    }
    if (static_cast<size_t>(keep) >= n.digits.size()) return;
    // keep may be 0, and then the first digit alone decides: 0.007 at two decimals has exp -2,
    // rounds up on '7' and becomes "1" with exp -1, that is 0.01.
    bool up = n.digits[static_cast<size_t>(keep)] >= '5';
    n.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && n.digits[static_cast<size_t>(i)] == '9') n.digits[static_cast<size_t>(i--)] = '0';
        // The carry ran through all kept digits: 9.99 to one decimal turns "99" into "00", then
        // "100" with exp 2, which is 10.
        if (i < 0) {
            n.digits.insert(n.digits.begin(), '1');
            ++n.exp;
        } else {
            ++n.digits[static_cast<size_t>(i)];
        }
    }
    n.Trim();
}

// exp counts the digits before the point, so exp + decimals leading digits stay: 12.345 at two
// decimals keeps four and gives 12.35.
void RoundToDecimals(Number& n, int decimals) {
    if (!n.IsZero()) RoundToDigits(n, n.exp + decimals);
}

// Gives an empty string for values below 1, and callers add a "0" where they want one. Trimmed
// zeros are put back: "12" with exp 4 gives "1200".
std::string IntegerDigits(const Number& n) {
    if (n.exp <= 0) return {};
    std::string s = n.digits.substr(0, static_cast<size_t>(n.exp));
    s.append(static_cast<size_t>(n.exp) - s.size(), '0');
    return s;
}

// k counts from 0 after the point. Places outside the stored digits read as '0': 0.05 gives '0'
// for k = 0 and '5' for k = 1.
char FractionDigit(const Number& n, int k) {
    int index = n.exp + k;
    if (index < 0 || static_cast<size_t>(index) >= n.digits.size()) return '0';
    return n.digits[static_cast<size_t>(index)];
}

std::string Grouped(const std::string& digits, const std::string& separator) {
    std::string out;
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A separator follows a digit when a multiple of three digits remains: "1234567" is split
        // after 1 and after 4.
        size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += separator;
    }
    return out;
}

std::string Fixed(Number n, int decimals, const Culture& culture, bool group) {
    RoundToDecimals(n, decimals);
    std::string integer = IntegerDigits(n);
    if (integer.empty()) integer = "0";
    // The sign is decided after rounding, so -0.004 at two decimals gives "0.00" without a minus.
    std::string out = n.negative && !n.IsZero() ? "-" : "";
    out += group ? Grouped(integer, culture.GroupSeparator()) : integer;
    if (decimals > 0) {
        out += culture.DecimalSeparator();
        for (int k = 0; k < decimals; ++k) out += FractionDigit(n, k);
    }
    return out;
}

std::string ExponentText(int e, int minDigits, char letter) {
    std::string digits = std::to_string(e < 0 ? -e : e);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    return std::string(1, letter) + (e < 0 ? "-" : "+") + digits;
}

// Precision 0 means no rounding. Zero returns early, so a negative zero shows no sign either.
std::string General(Number n, int precision, const Culture& culture, char letter) {
    if (precision > 0) RoundToDigits(n, precision);
    if (n.IsZero()) return "0";
    std::string out = n.negative ? "-" : "";
    int sciExp = n.exp - 1;
    // Shortest form: fixed while the exponent stays below the type's precision
    // or the digit count, whichever is larger.
    int digitCount = static_cast<int>(n.digits.size());
    // A whole number without precision stays fixed, as 1000 is far above any exponent it can have.
    // A double of 1e14 prints in full, while 1e15 has sciExp 15 against a threshold of 15 and
    // gives "1E+15". With precision 3, 12345 gives "1.23E+04".
    int threshold = precision > 0 ? precision : (n.isFloat ? std::max(digitCount, n.generalPrecision) : 1000);
    // The lower bound keeps 0.0001 fixed and turns 0.00001 into "1E-05".
    if (sciExp > -5 && sciExp < threshold) {
        std::string integer = IntegerDigits(n);
        out += integer.empty() ? "0" : integer;
        // Stored digits minus those before the point: 0.05 has one digit and exp -1, so two
        // decimals, "05".
        int decimals = static_cast<int>(n.digits.size()) - n.exp;
        if (decimals > 0) {
            out += culture.DecimalSeparator();
            for (int k = 0; k < decimals; ++k) out += FractionDigit(n, k);
        }
        return out;
    }
    out += n.digits[0];
    if (n.digits.size() > 1) out += culture.DecimalSeparator() + n.digits.substr(1);
    return out + ExponentText(sciExp, 2, letter);
}

std::string Scientific(Number n, int precision, const Culture& culture, char letter) {
    // One digit before the point plus `precision` after it: 1234.5 with precision 2 keeps "123"
    // and gives "1.23E+003".
    RoundToDigits(n, precision + 1);
    std::string out = n.negative && !n.IsZero() ? "-" : "";
    std::string digits = n.digits.empty() ? "0" : n.digits;
    // Trimmed digits may be shorter than asked for, so zeros are filled in: "5" with precision 2
    // becomes "500".
    digits.resize(static_cast<size_t>(precision + 1), '0');
    out += digits[0];
    if (precision > 0) out += culture.DecimalSeparator() + digits.substr(1);
    return out + ExponentText(n.IsZero() ? 0 : n.exp - 1, 3, letter);
}

// Custom patterns: '0' and '#' placeholders, one '.', ',' for grouping,
// '%' (times 100), quotes and backslash for literals, ';' sections.
std::string Custom(Number n, std::string_view format, const Culture& culture) {
    // Choose the section: positive;negative;zero.
    std::vector<std::string_view> sections;
    {
        // A ';' inside quotes or after a backslash does not split. At least one section results,
        // so sections[0] exists even for an empty one.
        size_t start = 0;
        char quote = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            char c = format[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '\\') {
                ++i;
            } else if (c == ';') {
                sections.push_back(format.substr(start, i - start));
                start = i + 1;
            }
        }
        sections.push_back(format.substr(start));
    }
    std::string_view pattern = sections[0];
    bool explicitNegative = false;

    // Scan the pattern.
    int intPlaces = 0, firstZero = -1, fracZeros = 0, fracPlaces = 0, percent = 0;
    bool seenPoint = false, group = false, seenPlace = false;
    // Measures a section without writing anything. It resets the counters first because it runs
    // again when another section is chosen.
    auto scan = [&](std::string_view p) {
        intPlaces = 0, firstZero = -1, fracZeros = 0, fracPlaces = 0, percent = 0;
        seenPoint = false, group = false, seenPlace = false;
        char quote = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = p[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            switch (c) {
                case '\'':
                case '"':
                    quote = c;
                    break;
                case '\\':
                    ++i;
                    break;
                case '0':
                case '#':
                    seenPlace = true;
                    if (seenPoint) {
                        ++fracPlaces;
                        // Remembers the place of the last '0', so the '#' in "0.0#0" is also
                        // forced and fracZeros is 3.
                        if (c == '0') fracZeros = fracPlaces;
                    } else {
                        if (c == '0' && firstZero < 0) firstZero = intPlaces;
                        ++intPlaces;
                    }
                    break;
                case '.':
                    seenPoint = true;
                    break;
                case ',':
                    // A comma groups only after a placeholder and before the point; elsewhere it
                    // has no effect, and it is not printed.
                    if (seenPlace && !seenPoint) group = true;
                    break;
                case '%':
                    ++percent;
                    break;
                default:
                    break;
            }
        }
    };
    scan(pattern);
    Number value = n;
    // Each '%' multiplies by 100 through the exponent. Zero is skipped, since its exp has to stay
    // 0.
    for (int i = 0; i < percent; ++i)
        if (!value.IsZero()) value.exp += 2;
    RoundToDecimals(value, fracPlaces);
    // Tested after rounding: -0.004 with "0.00;(0.00);zero" has become zero and takes the third
    // section.
    if (value.IsZero() && sections.size() >= 3) {
        pattern = sections[2];
        scan(pattern);
    } else if (n.negative && !value.IsZero() && sections.size() >= 2 && !sections[1].empty()) {
        pattern = sections[1];
        // The section supplies its own mark for negative values, so no '-' is added: -5 with
        // "0;(0)" gives "(5)". An empty second section leaves the first one in use, with the sign.
        explicitNegative = true;
        scan(pattern);
        // Starts again from the unrounded input, since this section may have other decimals or
        // another count of '%'.
        value = n;
        for (int i = 0; i < percent; ++i)
            if (!value.IsZero()) value.exp += 2;
        RoundToDecimals(value, fracPlaces);
    }

    std::string integer = IntegerDigits(value);
    // Places from the first '0' on have to show a digit: "#,##0" has firstZero 3 of 4 places, so
    // at least one. "###" forces none, and zero prints nothing there.
    int minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    if (static_cast<int>(integer.size()) < minInt)
        integer.insert(0, static_cast<size_t>(minInt) - integer.size(), '0');
    std::string fraction;
    // All places are filled, then zeros are cut back to the last forced one: 1.5 with "0.0##" goes
    // from "500" to "5".
    for (int k = 0; k < fracPlaces; ++k) fraction += FractionDigit(value, k);
    while (static_cast<int>(fraction.size()) > fracZeros && fraction.back() == '0') fraction.pop_back();

    std::string out;
    if (value.negative && !value.IsZero() && !explicitNegative) out += '-';
    int intIndex = 0;  // integer placeholders seen
    int fracIndex = 0;
    bool inFraction = false;
    int total = static_cast<int>(integer.size());
    auto emitDigit = [&](int pos) {  // pos counts from the left of `integer`
        out += integer[static_cast<size_t>(pos)];
        int fromRight = total - 1 - pos;
        if (group && fromRight > 0 && fromRight % 3 == 0) out += culture.GroupSeparator();
    };
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        switch (c) {
            case '\'':
            case '"':
                quote = c;
                break;
            case '\\':
                if (i + 1 < pattern.size()) out += pattern[++i];
                break;
            case '0':
            case '#':
                if (inFraction) {
                    if (fracIndex < static_cast<int>(fraction.size()))
                        out += fraction[static_cast<size_t>(fracIndex)];
                    ++fracIndex;
                } else {
                    // The digit this placeholder stands for, counted from the right.
                    int fromRight = intPlaces - 1 - intIndex;
                    // With more digits than placeholders, the first placeholder also writes the
                    // surplus: 1234 with "00" writes 1 and 2 here, then 3, and the second
                    // placeholder writes 4.
                    if (intIndex == 0)
                        for (int p = 0; p < total - intPlaces; ++p) emitDigit(p);
                    int pos = total - 1 - fromRight;
                    // With fewer digits than placeholders, the leftmost ones get a negative
                    // position and write nothing.
                    if (pos >= 0) emitDigit(pos);
                    ++intIndex;
                }
                break;
            case '.':
                if (!inFraction) {
                    inFraction = true;
                    // A pattern without places before the point still shows the integer digits:
                    // 12.5 with ".00" gives "12.50".
                    if (intPlaces == 0)
                        for (int p = 0; p < total; ++p) emitDigit(p);
                    // No point is written when no fraction digit is left, so 3 with "0.##" gives
                    // "3".
                    if (!fraction.empty()) out += culture.DecimalSeparator();
                }
                break;
            case ',':
                break;
            case '%':
                out += '%';
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// A letter format with its optional number; precision -1 means that none was given, which differs
// from 0.
struct Standard {
    char letter = 0;
    int precision = -1;
};

// Accepts one letter with up to two digits, such as "N2". False sends the format to Custom, so
// "0.00" and "N100" are read as patterns. An unknown letter such as "Q" passes here and throws in
// FormatNumber.
bool ParseStandard(std::string_view format, Standard& s) {
    if (format.empty()) return false;
    char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    if (format.size() > 3) return false;
    int p = -1;
    if (format.size() > 1) {
        p = 0;
        for (size_t i = 1; i < format.size(); ++i) {
            if (format[i] < '0' || format[i] > '9') return false;
            p = p * 10 + (format[i] - '0');
        }
    }
    s.letter = c;
    s.precision = p;
    return true;
}

std::string Hex(uint64_t v, int precision, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Runs at least once, so zero gives "0".
    do {
        out.insert(out.begin(), digits[v & 15]);
        v >>= 4;
    } while (v);
    if (static_cast<int>(out.size()) < precision)
        out.insert(0, static_cast<size_t>(precision) - out.size(), '0');
    return out;
}

// `n` serves the decimal forms and rawBits serves hex alone. D and X throw for values that are not
// integers.
std::string FormatNumber(const Number& n, bool integral, uint64_t rawBits, std::string_view format,
                         const Culture& culture) {
    Standard s;
    if (format.empty()) return General(n, 0, culture, 'E');
    if (!ParseStandard(format, s)) return Custom(n, format, culture);
    switch (s.letter) {
        case 'D':
        case 'd': {
            if (!integral) BadFormat();
            std::string digits = n.IsZero() ? "0" : IntegerDigits(n);
            // The precision counts digits without the sign: -5 with "D3" gives "-005".
            if (static_cast<int>(digits.size()) < s.precision)
                digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
            return (n.negative && !n.IsZero() ? "-" : "") + digits;
        }
        case 'X':
        case 'x':
            if (!integral) BadFormat();
            return Hex(rawBits, s.precision, s.letter == 'X');
        case 'F':
        case 'f':
            return Fixed(n, s.precision < 0 ? 2 : s.precision, culture, false);
        case 'N':
        case 'n':
            return Fixed(n, s.precision < 0 ? 2 : s.precision, culture, true);
        case 'P':
        case 'p': {
            Number scaled = n;
            // Shifting the exponent multiplies by 100 without rounding error: 0.256 becomes 25.6
            // and then "25.60" at the default two decimals.
            if (!scaled.IsZero()) scaled.exp += 2;
            std::string text = Fixed(scaled, s.precision < 0 ? 2 : s.precision, culture, true);
            return text + culture.PercentSpacing() + "%";
        }
        case 'G':
        case 'g':
            return General(n, s.precision < 0 ? 0 : s.precision, culture, s.letter == 'G' ? 'E' : 'e');
        case 'R':
        case 'r':
            return General(n, 0, culture, 'E');
        case 'E':
        case 'e':
            return Scientific(n, s.precision < 0 ? 6 : s.precision, culture, s.letter);
        default:
            BadFormat();
    }
}

template <class F>
std::string FormatFloating(F v, std::string_view format, const Culture& culture) {
    // Caught before FromFloating, which needs a finite value. These words ignore both format and
    // culture.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return FormatNumber(FromFloating(v), false, 0, format, culture);
}

// Visitor with an overload for each kind of argument. Numbers and DateTime use the format; bool,
// character, text and TimeSpan ignore it.
struct Formatter {
    const Culture& culture;
    std::string_view format;
    int bits;

    std::string operator()(int64_t v) const {
        // Negating as unsigned avoids signed overflow: the smallest int64_t gives 2^63.
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        uint64_t raw = static_cast<uint64_t>(v);
        // Cuts the sign-extended value to `bits` for hex, so -1 with 8 bits gives "FF". At 64 the
        // shift would be undefined, hence the test.
        if (bits < 64) raw &= (uint64_t{1} << bits) - 1;
        return FormatNumber(FromUnsigned(magnitude, v < 0), true, raw, format, culture);
    }
    std::string operator()(uint64_t v) const {
        return FormatNumber(FromUnsigned(v, false), true, v, format, culture);
    }
    std::string operator()(float v) const { return FormatFloating(v, format, culture); }
    std::string operator()(double v) const { return FormatFloating(v, format, culture); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(char32_t v) const {
        std::string out;
        AppendUtf8(out, v);
        return out;
    }
    std::string operator()(std::string_view v) const { return std::string(v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const DateTime& v) const {
        return v.ToString(culture, format.empty() ? "G" : format);
    }
    std::string operator()(const TimeSpan& v) const { return v.ToString(); }
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Canonical "[-]digits[.digits][e[-]digits]" for from_chars, or "" when malformed.
std::string CanonicalFloat(std::string_view s, const Culture& culture) {
    s = text::Trim(s);
    std::string out;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        if (s[0] == '-') out += '-';
        s.remove_prefix(1);
    }
    const std::string& dec = culture.DecimalSeparator();
    const std::string& grp = culture.GroupSeparator();
    size_t i = 0;
    // Integer part, with groups of three after the first when grouped.
    std::string integer;
    int groupLength = -1;  // digits since the last separator, -1 before any
    int firstGroup = 0;
    while (i < s.size()) {
        if (IsDigit(s[i])) {
            integer += s[i++];
            if (groupLength >= 0)
                ++groupLength;
            else
                ++firstGroup;
            continue;
        }
        // Separators are compared as strings because a no-break space takes two bytes in UTF-8.
        // Where both separators would match, the decimal one wins.
        if (!grp.empty() && s.compare(i, grp.size(), grp) == 0 && s.compare(i, dec.size(), dec) != 0) {
            // The first group has one to three digits and each later one exactly three, so
            // "1234,567" fails at its comma. Text without separators may have any length.
            if (groupLength >= 0 ? groupLength != 3 : (firstGroup < 1 || firstGroup > 3)) return {};
            groupLength = 0;
            i += grp.size();
            continue;
        }
        break;
    }
    // The last group has no separator after it to trigger the check above, so "1,23" is refused
    // here.
    if (groupLength >= 0 && groupLength != 3) return {};
    std::string fraction;
    if (i < s.size() && s.compare(i, dec.size(), dec) == 0) {
        i += dec.size();
        while (i < s.size() && IsDigit(s[i])) fraction += s[i++];
    }
    if (integer.empty() && fraction.empty()) return {};
    // Fills in what from_chars is to read: ".5" becomes "0.5", and "5." becomes "5".
    out += integer.empty() ? "0" : integer;
    if (!fraction.empty()) out += "." + fraction;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        out += 'e';
        // A plus sign is dropped, as from_chars does not take one: "1,234.5E+3" becomes "1234.5e3"
        // in en-US.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            if (s[i] == '-') out += '-';
            ++i;
        }
        size_t start = i;
        while (i < s.size() && IsDigit(s[i])) out += s[i++];
        if (i == start) return {};
    }
    if (i != s.size()) return {};
    return out;
}

template <class F>
bool ParseFloating(std::string_view text, const Culture& culture, F& out) {
    std::string canonical = CanonicalFloat(text, culture);
    if (canonical.empty()) return false;
    F value{};
    auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // A value beyond the type's range, such as "1e999", also returns false, and `out` keeps its
    // old value.
    if (ec != std::errc() || end != canonical.data() + canonical.size()) return false;
    out = value;
    return true;
}

}  // namespace

std::string ToString(const FormatArg& value, const Culture& culture, std::string_view format) {
    return std::visit(Formatter{culture, format, value.Bits()}, value.Get());
}

std::string ToString(const FormatArg& value, std::string_view format) {
    return ToString(value, Culture::Current(), format);
}

// Copies the text and replaces items of the form {index,align:spec}, where align and spec are
// optional; "{0,6:F1}" with 2.5 gives three blanks and "2.5". Doubled braces stand for single
// ones, and arguments that no item names are ignored.
std::string FormatList(const Culture& culture, std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    size_t n = format.size();
    for (size_t i = 0; i < n;) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            BadFormat();
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        auto skipSpaces = [&] {
            while (i < n && format[i] == ' ') ++i;
        };
        skipSpaces();
        size_t start = i;
        size_t index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + static_cast<size_t>(format[i] - '0');
            // Stopping here keeps a long run of digits from overflowing the index.
            if (index > 1000000) BadFormat();
            ++i;
        }
        if (i == start) BadFormat();
        skipSpaces();
        int align = 0;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            size_t alignStart = i;
            while (i < n && IsDigit(format[i])) {
                align = align * 10 + (format[i] - '0');
                // Bounds both the arithmetic and the padding that an item can ask for.
                if (align > 100000) BadFormat();
                ++i;
            }
            if (i == alignStart) BadFormat();
            if (left) align = -align;
            skipSpaces();
        }
        std::string_view spec;
        if (i < n && format[i] == ':') {
            ++i;
            size_t specStart = i;
            while (i < n && format[i] != '}') {
                // The spec ends at the first '}', so it cannot contain braces, not even doubled
                // ones.
                if (format[i] == '{') BadFormat();
                ++i;
            }
            spec = format.substr(specStart, i - specStart);
        }
        if (i >= n || format[i] != '}') BadFormat();
        ++i;
        if (index >= args.size())
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        std::string text = ToString(args[index], culture, spec);
        size_t width = static_cast<size_t>(align < 0 ? -align : align);
        // Alignment counts characters, not bytes.
        size_t length = ToCodePoints(text).size();
        if (length < width) {
            std::string pad(width - length, ' ');
            // A negative alignment puts the blanks on the right. Text that is already wide enough
            // is not cut.
            text = align < 0 ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

bool TryParseInt64(std::string_view text, int64_t& out) {
    std::string_view s = engine::text::Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Demands a digit right after the one allowed sign, so "--5" and a lone "-" are refused.
    if (s.empty() || !IsDigit(s[0])) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    // The negative side reaches one further: 2^63 is accepted with a minus and refused without.
    if (negative ? magnitude > uint64_t{1} << 63 : magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool TryParseInt(std::string_view text, int& out) {
    int64_t v = 0;
    // Parses at full width first, so "3000000000" is read correctly and then refused for not
    // fitting, with `out` unchanged.
    if (!TryParseInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool TryParseFloat(std::string_view text, const Culture& culture, float& out) {
    return ParseFloating(text, culture, out);
}

bool TryParseDouble(std::string_view text, const Culture& culture, double& out) {
    return ParseFloating(text, culture, out);
}

}  // namespace engine::text

#pragma once
// Text helpers: UTF-8 decoding, invariant case mapping, composite
// formatting with culture rules, and number parsing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/formats/culture.h"
#include "engine/reflect/enum_info.h"
#include "engine/time/date_time.h"
#include "engine/time/time_span.h"

namespace engine::text {

// Decodes `length` bytes from `offset`, replacing split or invalid
// sequences by U+FFFD; throws ArgumentOutOfRangeException outside the bytes.
std::string DecodeUtf8(std::string_view bytes, size_t offset, size_t length);
std::string DecodeUtf8(std::span<const uint8_t> bytes, size_t offset, size_t length);
std::string DecodeUtf8(std::string_view bytes);
std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

// ASCII and Cyrillic letters; every other byte passes through unchanged.
std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);
// ASCII letters only: names in protocols, files and settings.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// ASCII and Cyrillic letters: names people type, such as scene and clip names.
bool EqualsIgnoreCaseInvariant(std::string_view a, std::string_view b);
// Without the leading and trailing bytes found in `chars`.
std::string_view Trim(std::string_view text, std::string_view chars = " \t\r\n\f\v");

// One formattable value; it may refer to its argument's text, so it lives
// only for the call it is built for.
class FormatArg {
public:
    FormatArg(bool v) : m_Value(v) {}
    FormatArg(char v) : m_Value(static_cast<char32_t>(static_cast<unsigned char>(v))) {}
    FormatArg(char32_t v) : m_Value(v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, bool>) FormatArg(T v)
        : m_Value(static_cast<int64_t>(v)), m_Bits(sizeof(T) * 8) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char32_t>) FormatArg(T v)
        : m_Value(static_cast<uint64_t>(v)), m_Bits(sizeof(T) * 8) {}
    FormatArg(float v) : m_Value(v) {}
    FormatArg(double v) : m_Value(v) {}
    FormatArg(const char* v) : m_Value(std::string_view(v ? v : "")) {}
    FormatArg(std::string_view v) : m_Value(v) {}
    FormatArg(const std::string& v) : m_Value(std::string_view(v)) {}
    FormatArg(const DateTime& v) : m_Value(v) {}
    FormatArg(TimeSpan v) : m_Value(v) {}
    template <NamedEnum T>
    FormatArg(T v) : m_Value(EnumInfo<T>::ToString(v)) {}
    template <class T>
    requires(std::is_enum_v<T> && !NamedEnum<T>) FormatArg(T v)
        : m_Value(static_cast<int64_t>(v)), m_Bits(sizeof(T) * 8) {}
    // Anything with its own text form.
    template <class T>
    requires requires(const T& t) {
        { t.ToString() } -> std::convertible_to<std::string>;
    } &&(!std::is_same_v<T, DateTime> && !std::is_same_v<T, TimeSpan>)FormatArg(const T& v)
        : m_Value(std::string(v.ToString())) {
    }

    using Value = std::variant<int64_t, uint64_t, float, double, bool, char32_t, std::string_view,
                               std::string, DateTime, TimeSpan>;
    const Value& Get() const { return m_Value; }
    // Width of an integer argument in bits (for hexadecimal of negatives).
    int Bits() const { return m_Bits; }

private:
    Value m_Value;
    int m_Bits = 64;
};

// Composite formatting: "{0}", "{1,8}", "{2:F2}", "{0,-6:D3}"; "{{" and "}}"
// are braces. Standard formats D, F, N, P, G, R, E, X (with a precision) and
// custom patterns of '0', '#', '.', ',', '%' and literals. Throws
// FormatException for a malformed format or a missing argument.
std::string FormatList(const Culture& culture, std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(const Culture& culture, std::string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
    return FormatList(culture, format, std::span<const FormatArg>(list, sizeof...(Args)));
}
// With Culture::Current().
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return Format(Culture::Current(), format, args...);
}

// One value as Format writes it ("{0:format}").
std::string ToString(const FormatArg& value, const Culture& culture, std::string_view format = "");
// With Culture::Current().
std::string ToString(const FormatArg& value, std::string_view format = "");

// Leading and trailing white space and a sign are allowed.
bool TryParseInt(std::string_view text, int& out);
bool TryParseInt64(std::string_view text, int64_t& out);
// Sign, the culture's decimal separator, correctly placed group separators
// and an exponent are allowed; out-of-range values fail.
bool TryParseFloat(std::string_view text, const Culture& culture, float& out);
bool TryParseDouble(std::string_view text, const Culture& culture, double& out);

}  // namespace engine::text

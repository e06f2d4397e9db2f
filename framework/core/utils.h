#pragma once
// The framework's static toolbox: list copies and shuffles, random picks, enum
// parsing, list printing, store time stamps, the device id and a few digests.
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/time/time_span.h"

namespace Zell::Utils {

// ---- text forms of list elements ----

inline std::string ToText(const std::string& value) {
    return value;
}
inline std::string ToText(const char* value) {
    return value ? value : "";
}
inline std::string ToText(bool value) {
    return value ? "True" : "False";
}
template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, res.ptr);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (engine::NamedEnum<T>) {
        return engine::EnumInfo<T>::ToString(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

// ---- copies ----

template <class Collection>
auto CopyList(const Collection& collection) {
    using T = std::decay_t<decltype(*std::begin(collection))>;
    return std::vector<T>(std::begin(collection), std::end(collection));
}

template <class T>
std::vector<T> CopyArray(const std::vector<T>& array) {
    return array;
}

template <class T>
std::vector<T> CopyAndAddToEnd(const std::vector<T>& array, T element) {
    std::vector<T> copy;
    copy.reserve(array.size() + 1);
    copy.insert(copy.end(), array.begin(), array.end());
    copy.push_back(std::move(element));
    return copy;
}

// An index outside the array gives a plain copy.
template <class T>
std::vector<T> CopyAndRemoveAt(const std::vector<T>& array, int index) {
    std::vector<T> copy;
    if (index < 0 || index >= static_cast<int>(array.size())) return array;
    copy.reserve(array.size() - 1);
    for (int i = 0; i < static_cast<int>(array.size()); ++i)
        if (i != index) copy.push_back(array[i]);
    return copy;
}

// ---- shuffles and random picks (the engine's shared generator) ----

// Fisher-Yates from the back; n elements draw n numbers, one element draws none.
template <class T>
void ShuffleThis(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    if (n <= 1) return;
    for (; n >= 1; --n) {
        int j = engine::Random::Range(0, n);
        std::swap(list[n - 1], list[j]);
    }
}

// A shuffled copy; the given list stays as it was.
template <class T>
std::vector<T> Shuffle(const std::vector<T>& list) {
    std::vector<T> copy = CopyArray(list);
    ShuffleThis(copy);
    return copy;
}

// With `create_copy` false the given list itself is shuffled; the result holds its new order.
template <class T>
std::vector<T> Shuffle(std::vector<T>& list, bool create_copy) {
    if (create_copy) return Shuffle(static_cast<const std::vector<T>&>(list));
    ShuffleThis(list);
    return list;
}

// The list must not be empty.
template <class T>
const T& GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) throw engine::ArgumentOutOfRangeException("index");
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

// Walks circularly from a random start to the first element the predicate
// accepts; when none does, the start index itself comes back.
template <class T, class Predicate>
int GetRandomIndex(const std::vector<T>& list, Predicate&& predicate) {
    if (list.empty()) throw engine::ArgumentException("Get Random Element from empty list");
    const int count = static_cast<int>(list.size());
    const int start = engine::Random::Range(0, count);
    int i = start;
    do {
        if (predicate(list[static_cast<size_t>(i)])) return i;
        i = (i + 1) % count;
    } while (i != start);
    return start;
}

template <class T, class Predicate>
const T& GetRandomElement(const std::vector<T>& list, Predicate&& predicate) {
    return list[static_cast<size_t>(GetRandomIndex(list, std::forward<Predicate>(predicate)))];
}

template <engine::NamedEnum T>
T GetRandomEnum() {
    const auto& values = engine::EnumInfo<T>::Values();
    return values[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(values.size())))];
}

inline bool RandomBool() {
    return engine::Random::Unit() > 0.5f;
}

// ---- printing ----

template <class T>
std::string ConvertToString(const std::vector<T>& list) {
    std::string text = "Length = " + std::to_string(list.size()) + "\n";
    for (size_t i = 0; i < list.size(); ++i) text += std::to_string(i) + ":\t" + ToText(list[i]) + "\n";
    return text;
}

template <class K, class V, class... Rest, template <class, class, class...> class Map>
requires requires(const Map<K, V, Rest...>& m) {
    m.begin()->second;
}
std::string ConvertToString(const Map<K, V, Rest...>& dictionary) {
    std::string text = "Length = " + std::to_string(dictionary.size()) + "\n";
    for (const auto& [key, value] : dictionary) text += ToText(key) + ":\t" + ToText(value) + "\n";
    return text;
}

template <class Sequence>
std::string EnumerableToString(const Sequence& sequence) {
    std::string text;
    size_t i = 0;
    for (const auto& element : sequence) text += std::to_string(i++) + ":\t" + ToText(element) + "\n";
    return text;
}

// ---- enums and sets ----

// Case-insensitive names, signed decimal numbers, comma-joined names; any failure gives the default.
template <engine::NamedEnum T>
T ToEnum(const std::string& value, T defaultValue = T{}) {
    T parsed{};
    if (!engine::EnumInfo<T>::TryParse(value, parsed, true)) return defaultValue;
    return parsed;
}

template <class Set, engine::NamedEnum T>
void Add(Set& set, T value) {
    set.insert(engine::EnumInfo<T>::ToString(value));
}

// ---- motion ----

// Units per second to cover the distance in `duration`; 0 for a zero duration.
float CalcMultiplier(float current, float target, float duration);
float CalcMultiplier(engine::Vector3 current, engine::Vector3 target, float duration);

// ---- device and store ----

// The device user id under "UID"; made and saved on first use.
std::string GetUID();
// Stores the current local date-time under the key (binary form as decimal text).
void SetCurrentTimeToPref(const std::string& prefKey);
// True when the stored time stamp plus the delay lies before now; `defVal` when
// nothing readable is stored.
bool HasTimePassed(const std::string& prefKey, engine::TimeSpan delay, bool defVal = true);
bool HasTimePassed(const std::string& prefKey, int days, bool defVal = true);

// ---- texts ----

// MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
std::string Md5Sum(const std::string& text);

// Removes every numeric character reference ("&#...;"); an unclosed one stays and ends the scan.
std::string UnencodeHtml(std::string text);

}  // namespace Zell::Utils

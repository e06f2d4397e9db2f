#pragma once
// The framework's static toolbox: list copies and shuffles, random picks, enum
// parsing, list printing, store time stamps, the device id and a few digests.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/core/scene_object.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/reflect/enum_info.h"
#include "engine/resources/resources.h"
#include "engine/time/time_span.h"
#include "framework/core/editor_bridge.h"
#include "framework/core/utility_components.h"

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

// ---- engine conveniences ----

inline bool isEditor() {
    return Utility::EditorBridge::isEditor();
}
inline engine::RuntimePlatform GetTargetPlatform() {
    return Utility::EditorBridge::GetTargetPlatform();
}
inline std::string GetApplicationBundle(engine::RuntimePlatform platform) {
    return Utility::EditorBridge::GetApplicationBundle(platform);
}
template <class T, class Info>
std::shared_ptr<T> TryReplaceScriptLinkInAsset(const std::string& path, const Info& scriptInfo) {
    return Utility::EditorBridge::TryReplaceScriptLinkInAsset<T>(path, scriptInfo);
}

// Walks the children of `container` circularly from a random one; the first
// non-empty result of `predicate(child)` wins, an empty result when none gives one.
template <class Predicate>
auto GetRandomElement(const engine::SceneObject& container, Predicate&& predicate)
    -> decltype(predicate(std::declval<engine::SceneObject&>())) {
    using Result = decltype(predicate(std::declval<engine::SceneObject&>()));
    const auto& children = container.Children();
    const int count = static_cast<int>(children.size());
    if (count == 0) return Result{};
    const int start = engine::Random::Range(0, count);
    int i = start;
    do {
        Result r = predicate(*children[static_cast<size_t>(i)]);
        if (r) return r;
        i = (i + 1) % count;
    } while (i != start);
    return Result{};
}

// ---- data records ----

// A new record with its defaults; with `askCreateAsset` and a file at `path` the
// editor is asked first, and the running game always refuses (null).
template <class T>
std::shared_ptr<T> CreateScriptableAsset(const std::string& path, bool askCreateAsset = false) {
    if (askCreateAsset && std::filesystem::exists(path)) {
        if (!Utility::EditorBridge::DisplayDialog("Confirm creation of the settings asset",
                                                  "Failed to read current settings. You can create default "
                                                  "settings or try again later. Path: " +
                                                      path,
                                                  "Create", "Cancel"))
            return nullptr;
    }
    auto record = std::make_shared<T>();
    Utility::EditorBridge::SaveAsset(*record, path);
    return record;
}

// A record of the registered type named `fullTypeName` when that is a T; a new T otherwise.
template <class T>
std::shared_ptr<T> CreateScriptableAssetWithType(const std::string& path, const std::string& fullTypeName) {
    if (auto made = std::dynamic_pointer_cast<T>(engine::Resources::CreateDataAsset(fullTypeName))) {
        Utility::EditorBridge::SaveAsset(*made, path);
        return made;
    }
    return std::make_shared<T>();
}

// The type named `typeName` in the game's main code module.
template <class T>
std::shared_ptr<T> CreateScriptableAsset(const std::string& path, const std::string& typeName) {
    return CreateScriptableAssetWithType<T>(path, typeName + ", " + Utility::UsedAssemblies::custom);
}
template <class T>
std::shared_ptr<T> CreateScriptableAsset(const std::string& path, const char* typeName) {
    return CreateScriptableAsset<T>(path, std::string(typeName));
}

// ---- texts ----

// MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
std::string Md5Sum(const std::string& text);

// Removes every numeric character reference ("&#...;"); an unclosed one stays and ends the scan.
std::string UnencodeHtml(std::string text);

}  // namespace Zell::Utils

/*
 * Turns one macro line into an enum class plus a static table of its values and names, and
 * converts between values and text through that table. The macros emit a function
 * EngineEnumTable(Type*) beside the enum; the NamedEnum concept checks that it exists, and
 * EnumInfo calls it to reach the table. EnumInfo widens values to int64_t and passes them with the
 * table to the plain functions in enum_detail, so searching and parsing need no template. The only
 * state is function-local statics, built on first use and not changed afterwards.
 */
#pragma once
// Name tables for enumerations: to text, parse, list values.
//
//   namespace game {
//   ENGINE_ENUM(SceneId, (MainMenu, 0), (Game, 1))
//   ENGINE_FLAGS(Mask, (None, 0), (A, 1), (B, 2))
//   }
//   class Panel { public: ENGINE_NESTED_ENUM(State, (Hidden, 0), (Shown, 1)) };
//   enum class Legacy { X, Y };  ENGINE_ENUM_NAMES(Legacy, X, Y)
//
// Each declares the enum class (int-based) and a table found through
// argument-dependent lookup, so they work in any namespace or class.
// Up to 256 entries per enum (ENGINE_ENUM_WIDE below takes more).
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/preprocessor.h"

namespace engine {

// The view refers to the string literal made by #name in the item macros, which lives as long as
// the program. A table filled by hand has to give its names the same lifetime.
struct EnumItem {
    int64_t value;
    std::string_view name;
};

// Owns nothing: items points at a static array in declaration order.
struct EnumTable {
    const EnumItem* items;
    int count;
    // Set by the macro chosen, not worked out from the values: powers of two declared with
    // ENGINE_ENUM still have false here.
    bool flags;
};

namespace enum_detail {
// Name of `value`, nullptr when it has none.
const std::string_view* FindName(const EnumTable& table, int64_t value);
std::string ToString(const EnumTable& table, int64_t value);
bool TryParse(const EnumTable& table, std::string_view text, bool ignoreCase, int64_t& out);
// Parse relies on this not returning, because its cast after the call assumes that raw was filled
// in.
[[noreturn]] void ThrowNotFound(std::string_view text);
}  // namespace enum_detail

// The table function has to be declared before the first use of the enum with EnumInfo or
// ToString, since a constraint must not change its answer later in the program.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T* p) {
    { EngineEnumTable(p) } -> std::same_as<const EnumTable&>;
};

template <NamedEnum T>
class EnumInfo {
public:
    // The null pointer is never read. Its type alone selects the overload.
    static const EnumTable& Table() { return EngineEnumTable(static_cast<T*>(nullptr)); }
    // The declared name, "" for a value without one.
    static std::string Name(T value) {
        const std::string_view* name = enum_detail::FindName(Table(), Raw(value));
        return name ? std::string(*name) : std::string();
    }
    // The declared name, else the decimal number; flags combine as "A, B".
    static std::string ToString(T value) { return enum_detail::ToString(Table(), Raw(value)); }
    // Trims, matches names (ignoring case when asked), accepts signed decimal
    // numbers and ORs comma-separated pieces; throws ArgumentException.
    static T Parse(std::string_view text, bool ignoreCase = true) {
        int64_t raw = 0;
        if (!enum_detail::TryParse(Table(), text, ignoreCase, raw)) enum_detail::ThrowNotFound(text);
        // The cast accepts values that no entry declares. With Mask above, "A, B" gives 1 | 2 = 3,
        // which has no name of its own.
        return static_cast<T>(raw);
    }
    static bool TryParse(std::string_view text, T& out, bool ignoreCase = true) {
        int64_t raw = 0;
        if (!enum_detail::TryParse(Table(), text, ignoreCase, raw)) return false;
        // Written only on success, so a caller can preload out with a default and ignore a false
        // result.
        out = static_cast<T>(raw);
        return true;
    }
    // Declared order.
    static const std::vector<T>& Values() {
        // Filled once, on the first call, and shared by all later callers. Two entries with the
        // same value both appear.
        static const std::vector<T> values = [] {
            std::vector<T> v;
            const EnumTable& t = Table();
            for (int i = 0; i < t.count; ++i) v.push_back(static_cast<T>(t.items[i].value));
            return v;
        }();
        return values;
    }
    // Builds a new vector on each call, unlike Values(). Index i here belongs to Values()[i].
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        const EnumTable& t = Table();
        for (int i = 0; i < t.count; ++i) names.emplace_back(t.items[i].name);
        return names;
    }
    // Looks for one entry with exactly this value, so a combination of flags counts as defined
    // only if it is itself declared.
    static bool IsDefined(T value) { return enum_detail::FindName(Table(), Raw(value)) != nullptr; }
    static bool IsFlags() { return Table().flags; }
    // Number of entries, not one past the largest value: entries 0, 5 and 9 give 3, so do not size
    // an array indexed by value with it.
    static int Count() { return Table().count; }

private:
    // Has to widen the same way as the item macros, or lookups would miss. The sign follows the
    // underlying type: -1 in an int enum stays -1 on both sides.
    static int64_t Raw(T value) {
        return static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(value));
    }
};

// Shorthand for logs and messages.
template <NamedEnum T>
std::string ToString(T value) {
    return EnumInfo<T>::ToString(value);
}

}  // namespace engine

#define ENGINE_ENUM_DECL_I_(name, value) name = value,
// An entry arrives with its own parentheses, so placing a macro name before it forms a call:
// (Game, 1) becomes Game = 1, with a trailing comma that enum lists allow. ctx is there only to
// fit the for-each signature.
#define ENGINE_ENUM_DECL_(ctx, entry) ENGINE_ENUM_DECL_I_ entry
// Reads the number back from Type::name and ignores value, because an expression such as A | B,
// valid inside the enum's own list, would not find its names out here.
#define ENGINE_ENUM_ITEM_I_(Type, name, value) ::engine::EnumItem{static_cast<int64_t>(Type::name), #name},
// The extra step through ENGINE_ENUM_ITEM_X_ lets the unpacked entry expand before the arguments
// are counted: (SceneId, (Game, 1)) becomes SceneId, Game, 1. Calling ENGINE_ENUM_ITEM_I_ directly
// would pass two arguments instead of three.
#define ENGINE_ENUM_ITEM_(Type, entry) ENGINE_ENUM_ITEM_X_(Type, ENGINE_ENUM_UNPACK_ entry)
#define ENGINE_ENUM_UNPACK_(name, value) name, value
#define ENGINE_ENUM_ITEM_X_(...) ENGINE_ENUM_ITEM_I_(__VA_ARGS__)
// Takes bare names, as the values already exist in the enum. An enumerator left out of the list
// compiles and simply has no name.
#define ENGINE_ENUM_NAME_ITEM_(Type, name) ::engine::EnumItem{static_cast<int64_t>(Type::name), #name},

#define ENGINE_ENUM_TABLE_(prefix, Type, isFlags, ITEM, ...) \
    ENGINE_ENUM_TABLE_WITH_(ENGINE_PP_FOR_EACH, prefix, Type, isFlags, ITEM, __VA_ARGS__)
// prefix is inline at namespace scope, so that a header can be included in many files, and friend
// inside a class, where it makes a free function instead of a member. At least one entry is
// needed, as an array cannot be empty.
#define ENGINE_ENUM_TABLE_WITH_(FOR_EACH, prefix, Type, isFlags, ITEM, ...)                               \
    prefix const ::engine::EnumTable& EngineEnumTable(Type*) {                                            \
        static const ::engine::EnumItem items[] = {FOR_EACH(ITEM, Type, __VA_ARGS__)};                    \
        static const ::engine::EnumTable table{items, static_cast<int>(sizeof(items) / sizeof(items[0])), \
                                               isFlags};                                                  \
        return table;                                                                                     \
    }

// The operators work on int, the underlying type the macros fix. ~ also sets undeclared bits: ~A
// is -2 for A = 1, which is right for masking, as (A | B) & ~A is 3 & -2 = 2, or B. HasFlag wants
// every bit of flag, so A does not have A | B, and a zero flag is always present.
#define ENGINE_FLAGS_OPERATORS_(prefix, Type)                                                \
    prefix constexpr Type operator|(Type a, Type b) {                                        \
        return static_cast<Type>(static_cast<int>(a) | static_cast<int>(b));                 \
    }                                                                                        \
    prefix constexpr Type operator&(Type a, Type b) {                                        \
        return static_cast<Type>(static_cast<int>(a) & static_cast<int>(b));                 \
    }                                                                                        \
    prefix constexpr Type operator^(Type a, Type b) {                                        \
        return static_cast<Type>(static_cast<int>(a) ^ static_cast<int>(b));                 \
    }                                                                                        \
    prefix constexpr Type operator~(Type a) {                                                \
        return static_cast<Type>(~static_cast<int>(a));                                      \
    }                                                                                        \
    prefix constexpr Type& operator|=(Type& a, Type b) {                                     \
        return a = a | b;                                                                    \
    }                                                                                        \
    prefix constexpr Type& operator&=(Type& a, Type b) {                                     \
        return a = a & b;                                                                    \
    }                                                                                        \
    prefix constexpr bool HasFlag(Type value, Type flag) {                                   \
        return (static_cast<int>(value) & static_cast<int>(flag)) == static_cast<int>(flag); \
    }

#define ENGINE_ENUM(Type, ...)                                                          \
    enum class Type : int { ENGINE_PP_FOR_EACH(ENGINE_ENUM_DECL_, Type, __VA_ARGS__) }; \
    ENGINE_ENUM_TABLE_(inline, Type, false, ENGINE_ENUM_ITEM_, __VA_ARGS__)

// Inside the list enumerators are still plain ints, so an entry like (AB, A | B) works although
// the operators are declared only afterwards.
#define ENGINE_FLAGS(Type, ...)                                                         \
    enum class Type : int { ENGINE_PP_FOR_EACH(ENGINE_ENUM_DECL_, Type, __VA_ARGS__) }; \
    ENGINE_ENUM_TABLE_(inline, Type, true, ENGINE_ENUM_ITEM_, __VA_ARGS__)              \
    ENGINE_FLAGS_OPERATORS_(inline, Type)

// Inside a class body.
#define ENGINE_NESTED_ENUM(Type, ...)                                                   \
    enum class Type : int { ENGINE_PP_FOR_EACH(ENGINE_ENUM_DECL_, Type, __VA_ARGS__) }; \
    ENGINE_ENUM_TABLE_(friend, Type, false, ENGINE_ENUM_ITEM_, __VA_ARGS__)

// The operators must be friends too: as members they would take the enclosing class as their left
// operand.
#define ENGINE_NESTED_FLAGS(Type, ...)                                                  \
    enum class Type : int { ENGINE_PP_FOR_EACH(ENGINE_ENUM_DECL_, Type, __VA_ARGS__) }; \
    ENGINE_ENUM_TABLE_(friend, Type, true, ENGINE_ENUM_ITEM_, __VA_ARGS__)              \
    ENGINE_FLAGS_OPERATORS_(friend, Type)

// Names for an enum declared elsewhere, in the enum's own namespace.
#define ENGINE_ENUM_NAMES(Type, ...) \
    ENGINE_ENUM_TABLE_(inline, Type, false, ENGINE_ENUM_NAME_ITEM_, __VA_ARGS__)
// Adds the table only. Unlike ENGINE_FLAGS it defines no operators, so the enum needs its own if
// values are to be combined.
#define ENGINE_FLAGS_NAMES(Type, ...) \
    ENGINE_ENUM_TABLE_(inline, Type, true, ENGINE_ENUM_NAME_ITEM_, __VA_ARGS__)

// For enums of more than 256 entries (up to 1024); slower to preprocess.
#define ENGINE_ENUM_WIDE(Type, ...)                                                          \
    enum class Type : int { ENGINE_PP_FOR_EACH_WIDE(ENGINE_ENUM_DECL_, Type, __VA_ARGS__) }; \
    ENGINE_ENUM_TABLE_WITH_(ENGINE_PP_FOR_EACH_WIDE, inline, Type, false, ENGINE_ENUM_ITEM_, __VA_ARGS__)
#define ENGINE_ENUM_NAMES_WIDE(Type, ...) \
    ENGINE_ENUM_TABLE_WITH_(ENGINE_PP_FOR_EACH_WIDE, inline, Type, false, ENGINE_ENUM_NAME_ITEM_, __VA_ARGS__)

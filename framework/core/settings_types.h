/*
 * Defines the plain values that settings are made of: enums with reflected names, a sound group
 * record and a two-part path. The records compare member by member and hand their members to a
 * field visitor under fixed text keys. PathInfo encodes in its prefix whether a path belongs to
 * the main project folder, so its constructors, IsUnique and SetUnique must agree on that one
 * string. The hash at the end lets PathInfo serve as a key in unordered containers and reads the
 * same two members as its equality.
 */
#pragma once
// Value types the settings record is made of. Their behaviour lives with the
// services that read them; here are only the values and names.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/platform/app.h"
#include "engine/data/field_visitor.h"
#include "engine/reflect/enum_info.h"

namespace engine::bundles {
// A forward declaration is enough, since the type is used below only by reference in a
// declaration.
class Hash128;
}

namespace Languages {

// Values are written out so that inserting an entry cannot renumber the others. They are not
// contiguous: 39 is followed by 50, so a loop over the numbers 0 to 53 would meet ten values, 40
// to 49, that name no language.
enum class Language : int32_t {
    None = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    Hindi = 50,
    Filipino = 51,
    Kazakh = 52,
    Taiwanese = 53,
};
// The names are listed by hand, so an enumerator added above has to be added here too.
ENGINE_ENUM_NAMES(Language, None, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish,
                  Dutch, English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian,
                  Icelandic, Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish,
                  Portuguese, Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai,
                  Turkish, Ukrainian, Vietnamese, Hindi, Filipino, Kazakh, Taiwanese)

}  // namespace Languages

namespace Zell {

// The two JSON values are 1 and 4 and the two XML values 2 and 5, so a range test cannot tell the
// families apart; compare with the single values.
enum class TextFormat : uint8_t {
    none = 0,
    JsonSingleRoot = 1,
    XmlSingleRoot = 2,
    Obsolete = 3,
    JsonSeveralRoot = 4,
    XmlSeveralRoot = 5,
};
ENGINE_ENUM_NAMES(TextFormat, none, JsonSingleRoot, XmlSingleRoot, Obsolete, JsonSeveralRoot, XmlSeveralRoot)

namespace SceneManagement {
// A value-initialised TransitionMethod is Default, because None is 2 here and not 0.
enum class TransitionMethod : int32_t { Default = 0, Tween = 1, None = 2 };
ENGINE_ENUM_NAMES(TransitionMethod, Default, Tween, None)
}  // namespace SceneManagement

namespace Audio {

// The integer constants are static: they take no space in a record and play no part in its
// comparison or its visited fields.
struct AudioGroupSettings {
    static constexpr int FX = 0;
    static constexpr int VOICE = 1;
    static constexpr int MUSIC = 2;

    bool isMusicLike = false;
    bool isSoloGroup = false;
    float volume_multiplier = 1.0f;

    // The multiplier is compared exactly, with no tolerance, so two nearly equal volumes make the
    // records differ.
    bool operator==(const AudioGroupSettings&) const = default;
    // The text keys are separate from the C++ names: renaming a member is harmless, while changing
    // a key changes what the visitor sees.
    void Fields(engine::FieldVisitor& v) {
        v("isMusicLike", isMusicLike);
        v("isSoloGroup", isSoloGroup);
        v("volume_multiplier", volume_multiplier);
    }
};

}  // namespace Audio

// Where a text table or a content bundle lives: a root and a name part.
struct PathInfo {
    static constexpr const char* postfix_bundles = "Bundles";
    static constexpr const char* osx_standalone_unified = "StandaloneOSX";
    static constexpr const char* windows_standalone_unified = "StandaloneWindows";
    static constexpr const char* android_unified = "Android";
    static constexpr const char* ios_unified = "iOS";
    static constexpr const char* separator = "/";
    static constexpr const char* main_project_folder = "main";
    // This is the largest uint32_t, so it stays distinct from every smaller version number, 0
    // included.
    static constexpr uint32_t without_version_folder = 4294967295u;

    std::string prefix;
    std::string postfix;

    // Both parts start empty, and an empty prefix is not "main", so a default PathInfo counts as
    // unique.
    PathInfo() = default;
    PathInfo(std::string prefix_, std::string postfix_)
        : prefix(std::move(prefix_)), postfix(std::move(postfix_)) {}
    // Keeps two text literals from choosing the (postfix, unique) form.
    PathInfo(const char* prefix_, const char* postfix_) : prefix(prefix_), postfix(postfix_) {}
    // The prefix is empty when unique, else the main project folder. Only a real bool
    // picks this form (a text literal would convert to one).
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    PathInfo(std::string postfix_, B unique)
        : prefix(unique ? "" : main_project_folder), postfix(std::move(postfix_)) {}

    // Only the exact text "main" makes a path shared. An empty prefix, "Main" or a custom prefix
    // all count as unique.
    bool IsUnique() const { return prefix != main_project_folder; }
    // Replaces whatever prefix was there. A custom prefix such as "dlc" is already unique, yet
    // SetUnique(true) still turns it into an empty one.
    void SetUnique(bool unique) { prefix = unique ? "" : main_project_folder; }

    // Address building (framework/services/path_info.cpp).
    std::optional<std::string> GetRoot(Languages::Language language, bool allow_local_lang) const;
    bool IsHttps(Languages::Language language, bool allow_local_lang) const;
    bool IsLocal(Languages::Language language, bool allow_local_lang) const;
    static std::string GetPlatformFolderName(engine::RuntimePlatform platform);
    static std::string GetPlatformFolderName();
    std::string Path(Languages::Language language, const std::string& local_root, const std::string& platform,
                     const std::string& version, bool allow_editor_redirect, bool allow_local_lang) const;
    std::string Path(Languages::Language language, const std::string& platform, const std::string& version,
                     bool allow_editor_redirect) const;
    std::string Path(Languages::Language language) const;
    std::string PathResource(Languages::Language language, bool allow_local_lang, bool force_local) const;
    std::string ToString() const;
    // Drops every cached version of the addressed bundle but `version`.
    static void ClearOtherCachedVersions(const std::string& bundle, const engine::bundles::Hash128& version);

    // Compares the text of both parts, so two unique paths with different prefixes are unequal. A
    // member added to the struct joins this comparison automatically, but has to be added to
    // Fields by hand.
    bool operator==(const PathInfo&) const = default;
    void Fields(engine::FieldVisitor& v) {
        v("prefix", prefix);
        v("postfix", postfix);
    }
};

}  // namespace Zell

template <>
struct std::hash<Zell::PathInfo> {
    size_t operator()(const Zell::PathInfo& p) const noexcept {
        size_t a = std::hash<std::string>()(p.prefix);
        // Mixing shifted copies of the first hash into the second makes the order of the parts
        // count and keeps equal parts from cancelling out. If both strings hashed to 5, a plain
        // XOR would give 0; here the sum is 5 + 0x9e3779b9 + 320 + 1 = 0x9e377aff, and XOR with 5
        // gives 0x9e377afa.
        return a ^ (std::hash<std::string>()(p.postfix) + 0x9e3779b9u + (a << 6) + (a >> 2));
    }
};

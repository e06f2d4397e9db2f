#pragma once
// The player's language: the build's languages, the saved choice and the
// device language with its fallbacks. The enum itself lives with the settings
// types; these are the functions that work on it.
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/events/action.h"
#include "framework/core/settings_types.h"

namespace Languages {

// Store key of the player's choice (the language's number; 0 or missing: no choice).
inline constexpr const char* settings_lang_pref = "CurrentLanguage";

using LanguageHandler = engine::Action<Language>;

// The value's name; a number that names no language reads as that number.
std::string Name(Language language);
// Lower-case name, as paths and bundle names use it.
std::string LowerName(Language language);

// The build's languages, in the order of the settings.
const std::vector<Language>& available_languages();
bool IsAvailable(Language language);
// -1 for None and for languages whose content is not shipped in the build.
int IndexOfLocalStorage(Language language);
bool IsLocalStorage(Language language);

// Writes the choice and asks for one store save on the next frame.
void SaveSetting(Language language);
void SetLanguage(Language language);
// Exact (case-sensitive) name among the available languages; no match does nothing.
void SetLanguageByName(const std::string& name);

Language GetLanguage();
std::string GetLanguageName();
// English when offered (or nothing is offered), else the first available language.
Language GetMainLanguage();
// The available language after the current one, wrapping round; the current
// one itself when it is not offered.
Language GetNextLanguage();
// The device language, logged.
Language GetSystemLanguage();
// The device language mapped onto Language; may be a number naming no language.
Language GetOSLanguage();
// Saved choice when still offered, else the device language, else its
// regional fallback, else the main language.
Language DetectLanguage(bool checkAvailable);
// Languages whose speakers are served in Russian.
Language GetOverrideLanguage(Language language);
bool IsMuslim();
// Engine language numbers the game folds together (regional variants).
Language FinlterNotSupported(engine::SystemLanguage systemLanguage);

// The same handlers as Zell::LocalizationManager's OnLanguageLoaded.
void AddOnLangChange(const LanguageHandler& handler);
void RemoveOnLangChange(const LanguageHandler& handler);

}  // namespace Languages

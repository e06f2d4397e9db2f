/*
 * Ties the player's language choice to the UI in both directions. A toggle that is switched on
 * sets the language, while the button redraws its flag and caption on enable and again whenever
 * the localization manager reports a loaded language. The button works from an index built out of
 * the sprite names, so ParseIcons has to run before a flag can be found. The same index drives the
 * editing action that fills a container with one toggle per icon.
 */
#include "framework/localization/localized_lang.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/ui/selectable.h"
#include "framework/core/utils.h"
#include "framework/core/zell_debug.h"
#include "framework/core/zell_settings.h"
#include "framework/localization/languages.h"
#include "framework/localization/localization_manager.h"

namespace Zell::Localization {

using Languages::Language;
using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

void LangToggle::Fields(engine::FieldVisitor& v) {
    v("lang", lang);
}

void LangToggle::Awake() {
    // A toggle for a language that is not offered hides its whole object and never subscribes, so
    // it cannot change the language.
    if (!Languages::IsAvailable(lang)) {
        GetSceneObject().SetActive(false);
        return;
    }
    auto toggle = GetSceneObject().GetComponent<engine::ui::Toggle>();
    if (!toggle) return;
    // The initial state is set before the listener is added, so showing the current language does
    // not call SetLanguage through this handler.
    if (lang == Languages::GetLanguage()) toggle->SetIsOn(true);
    toggle->OnValueChanged().AddListener({this, &LangToggle::OnValueChanged});
}

void LangToggle::OnValueChanged(bool on) {
    // Switching off is ignored: when the choice moves from one toggle to another, only the newly
    // chosen one sets the language.
    if (on) Languages::SetLanguage(lang);
}

// lang_icons and m_IconOrder are not listed here because ParseIcons derives them from lang_array.
void LangButton::Fields(engine::FieldVisitor& v) {
    v("lang_array", lang_array);
    v("img", img);
    v("parentSettings", parentSettings);
    v("language_text", language_text);
    v("toggles_parrent", toggles_parrent);
    v("toggle_prefab", toggle_prefab);
}

void LangButton::Awake() {
    // With one language or none there is nothing to choose, so the settings object is hidden.
    if (ZellSettings::settings().available_languages.size() <= 1 && parentSettings)
        parentSettings->SetActive(false);
    img = GetSceneObject().GetComponent<engine::ui::Image>();
    ParseIcons();
}

void LangButton::OnEnable() {
    // Draws the current state first, since the subscription below only reports later loads.
    SetSprite(Languages::GetLanguage());
    LocalizationManager::AddOnLanguageLoaded({this, &LangButton::SetSprite});
}

void LangButton::OnDisable() {
    LocalizationManager::RemoveOnLanguageLoaded({this, &LangButton::SetSprite});
}

// Rebuilds the index from sprite names. lang_icons holds positions in lang_array, not sprites, so
// any change to that array needs another call before the positions are used. Empty slots are
// skipped, and names that give no language are logged and skipped.
void LangButton::ParseIcons() {
    lang_icons.clear();
    m_IconOrder.clear();
    for (size_t i = 0; i < lang_array.size(); ++i) {
        const auto& sprite = lang_array[i];
        if (!sprite) continue;
        const Language language = Utils::ToEnum<Language>(sprite->Name(), Language::None);
        if (language == Language::None) {
            ZellDebugExtensions::Error(ZellDebug::Localization,
                                       "Icon Key should be language name, but is: " + sprite->Name());
            continue;
        }
        // For a repeated language the last sprite wins but the first place in the order stays:
        // German, French, German gives the order German, French, with German at index 2 and French
        // at index 1.
        if (!lang_icons.count(language)) m_IconOrder.push_back(language);
        lang_icons[language] = static_cast<int>(i);
    }
}

// Without an icon for the language the previous picture stays, but the caption still changes.
void LangButton::SetSprite(Language language) {
    if (auto it = lang_icons.find(language); it != lang_icons.end() && img)
        img->SetSprite(lang_array[static_cast<size_t>(it->second)]);
    if (language_text) language_text->SetText(GetLangText(language));
}

engine::Ref<engine::Sprite> LangButton::GetLangSprite(Language language) {
    if (auto it = lang_icons.find(language); it != lang_icons.end())
        return lang_array[static_cast<size_t>(it->second)];
    ZellDebugExtensions::Error(ZellDebug::Localization,
                               "Language icon not found for name: " + Languages::Name(language));
    return {};
}

// Replaces every child of the container with fresh copies of the prefab, in the order of
// lang_array rather than the enum order of the map. Does nothing unless both the container and the
// prefab are set.
void LangButton::SpawnToggles() {
    if (!toggles_parrent || !toggle_prefab) return;
    if (lang_icons.empty()) ParseIcons();
    auto& parent = *toggles_parrent;
    // Iterates over a copy of the child list, because destroying a child changes the original.
    for (const auto& child : std::vector(parent.Children())) engine::DestroyImmediate(*child);
    auto group = parent.GetComponent<engine::ui::ToggleGroup>();
    // Built while the container sleeps, so each toggle wakes with its language set.
    const bool wasActive = parent.ActiveSelf();
    parent.SetActive(false);
    for (Language language : m_IconOrder) {
        auto copy = engine::Instantiate(*toggle_prefab, &parent.GetTransform());
        copy->SetName(Languages::Name(language));
        copy->SetActive(true);
        copy->GetTransform().SetLocalScale(engine::Vector3(1, 1, 1));
        if (auto toggle = copy->GetComponent<engine::ui::Toggle>()) {
            if (auto image = toggle->TargetGraphic().As<engine::ui::Image>())
                image->SetSprite(lang_array[static_cast<size_t>(lang_icons[language])]);
            if (group) toggle->SetGroup(group);
        }
        if (auto lt = copy->GetComponent<LangToggle>()) lt->lang = language;
    }
    parent.SetActive(wasActive);
}

// Captions are written in the language they name, so they bypass the text table. A language
// without a case gets "Language: " followed by its name.
std::string LangButton::GetLangText(Language language) {
    switch (language) {
        case Language::Belarusian:
            return "Мова: Беларуская";
        case Language::Catalan:
            return "Idioma: català";
        case Language::Chinese:
            return "语言中文";
        case Language::Czech:
            return "Jazyk: čeština";
        case Language::Danish:
            return "Sprog: dansk";
        case Language::Dutch:
            return "Taal: Nederlands";
        case Language::Finnish:
            return "Suomalainen";
        case Language::French:
            return "Langue: Française";
        case Language::German:
            return "Sprache: Deutsche";
        case Language::Greek:
            return "ελληνική γλώσσα";
        case Language::Indonesian:
            return "Bahasa: Indonesia";
        case Language::Italian:
            return "lingua italiana";
        case Language::Japanese:
            return "日本語";
        case Language::Korean:
            return "언어 한국어";
        case Language::Norwegian:
            return "Norsk språk";
        case Language::Polish:
            return "Język: Polski";
        case Language::Portuguese:
            return "Idioma: Portugues";
        case Language::Romanian:
            return "limba română";
        case Language::Russian:
            return "Язык: Русский";
        case Language::Spanish:
            return "Lengua: Española";
        case Language::Turkish:
            return "Dil Türkçe";
        case Language::Ukrainian:
            return "Мова: Українська";
        case Language::Vietnamese:
            return "Tiếng việt";
        case Language::Hindi:
            return "भाषा हिंदी";
        default:
            return "Language: " + Languages::Name(language);
    }
}

ENGINE_COMPONENT(LangToggle, "Zell::Localization::LangToggle");
ENGINE_COMPONENT(LangButton, "Zell::Localization::LangButton");

}  // namespace Zell::Localization

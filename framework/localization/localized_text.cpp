/*
 * Keeps a text element in step with the current language. Both components refresh once when
 * enabled, then stay subscribed to language loads until disabled; they differ in where the key and
 * the fallback come from.
 */
#include "framework/localization/localized_text.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "framework/localization/localization_manager.h"

namespace Zell::Localization {

void LanguageTextKey::Fields(engine::FieldVisitor& v) {
    v("text_key", text_key);
    v("defaultValue", defaultValue);
}

void LanguageTextKey::OnEnable() {
    Refresh(LocalizationManager::GetLanguage());
    LocalizationManager::AddOnLanguageLoaded({this, &LanguageTextKey::Refresh});
}

void LanguageTextKey::OnDisable() {
    // Must name the same object and method as the add in OnEnable, so that a disabled element gets
    // no more refreshes.
    LocalizationManager::RemoveOnLanguageLoaded({this, &LanguageTextKey::Refresh});
}

void LanguageTextKey::Refresh(Languages::Language) {
    auto text = GetSceneObject().GetComponent<engine::ui::Text>();
    if (!text) return;
    // Captured only while empty, so a later refresh does not take an already translated text as
    // the fallback. An element showing "Play" whose key is missing keeps "Play" in every language.
    if (defaultValue.empty()) defaultValue = text->GetText();
    text->SetText(LocalizationManager::GetString(text_key, defaultValue));
}

void LanguageText::Fields(engine::FieldVisitor& v) {
    v("alias", alias);
}

void LanguageText::OnEnable() {
    Refresh(LocalizationManager::GetLanguage());
    LocalizationManager::AddOnLanguageLoaded({this, &LanguageText::Refresh});
}

void LanguageText::OnDisable() {
    LocalizationManager::RemoveOnLanguageLoaded({this, &LanguageText::Refresh});
}

void LanguageText::Refresh(Languages::Language) {
    auto text = GetSceneObject().GetComponent<engine::ui::Text>();
    if (!text) return;
    // The enumerator's name is the key, so renaming play_btn in the enum also changes the row
    // looked up.
    text->SetText(LocalizationManager::GetString(engine::EnumInfo<AliasNames>::ToString(alias), "####"));
}

ENGINE_COMPONENT(LanguageTextKey, "Zell::Localization::LanguageTextKey");
ENGINE_COMPONENT(LanguageText, "Zell::Localization::LanguageText");

}  // namespace Zell::Localization

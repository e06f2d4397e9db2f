/*
 * Lets the player step through quality levels and follow links. The quality menu restores the
 * saved level in Awake; after that each step updates the bar, the name and the stored value at
 * once, but the engine gets the chosen level only when the menu is disabled. The link components
 * choose an address by platform at click time, and a policy link without an address switches its
 * object off at start.
 */
#include "framework/ui/settings_widgets.h"

#include "engine/platform/app.h"
#include "engine/platform/quality.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "framework/core/zell_settings.h"

namespace Zell {

// ---- quality levels ----

void QualitySettingsMenu::Fields(engine::FieldVisitor& v) {
    v("levelName", levelName);
    v("fillProgress", fillProgress);
    v("increaseLevel", increaseLevel);
    v("decreaseLevel", decreaseLevel);
}

void QualitySettingsMenu::Awake() {
    // The engine's own level is the default, so a first run with nothing stored changes nothing.
    const int current = engine::Quality::Level();
    const int stored = engine::Store().GetInt(settingLevelPref, current);
    if (stored != current) engine::Quality::SetLevel(stored, false);
    // The top index, not the number of levels: 6 levels give 5, and the bar is full at that index.
    levelCount = engine::Quality::Count() - 1;
    if (increaseLevel)
        increaseLevel->OnClick(PointerClickHandler::ClickEvent::Listener(this, &QualitySettingsMenu::IncreaseLevel));
    if (decreaseLevel)
        decreaseLevel->OnClick(PointerClickHandler::ClickEvent::Listener(this, &QualitySettingsMenu::DecreseLevel));
}

void QualitySettingsMenu::OnEnable() {
    SetLevel(engine::Quality::Level());
}

void QualitySettingsMenu::OnDisable() {
    // SetLevel has already saved targetLevel; applying it only here means several steps cause a
    // single change in the engine.
    engine::Quality::SetLevel(targetLevel, true);
}

void QualitySettingsMenu::SetLevel(int level) {
    targetLevel = level;
    // A single level fills the bar instead of dividing by zero.
    const float fill = levelCount > 0 ? static_cast<float>(level) / static_cast<float>(levelCount) : 1.0f;
    // The right anchor sets how far the bar reaches: level 2 with a levelCount of 5 gives 0.4 of
    // the parent.
    if (fillProgress) fillProgress->SetAnchorMax({fill, 1});
    if (levelName) levelName->SetText(GetLevelName(level));
    engine::Store().SetInt(settingLevelPref, level);
}

void QualitySettingsMenu::IncreaseLevel(engine::ui::PointerEvent*) {
    if (targetLevel < levelCount) SetLevel(targetLevel + 1);
}

void QualitySettingsMenu::DecreseLevel(engine::ui::PointerEvent*) {
    if (levelCount > 0 && targetLevel > 0) SetLevel(targetLevel - 1);
}

std::string QualitySettingsMenu::GetLevelName(int level) {
    const auto& names = engine::Quality::Names();
    // An index outside the name list gives an empty name instead of reading past the end.
    return level >= 0 && level < static_cast<int>(names.size()) ? names[static_cast<size_t>(level)] : std::string();
}

// ---- links ----

void OpenPolicyURL::Fields(engine::FieldVisitor& v) {
    v("openTermsOfUse", openTermsOfUse);
}

void OpenPolicyURL::Start() {
    if (GetURL().empty()) GetSceneObject().SetActive(false);
}

std::string OpenPolicyURL::GetURL() const {
    const auto& s = ZellSettings::settings();
    // Platforms other than iPhone get the Android addresses.
    if (engine::App::Platform() == engine::RuntimePlatform::IPhone)
        return openTermsOfUse ? s.ios_terms_url : s.ios_policy_url;
    return openTermsOfUse ? s.android_terms_url : s.android_policy_url;
}

void OpenPolicyURL::Click(engine::ui::PointerEvent*) {
    const std::string url = GetURL();
    if (!url.empty()) engine::App::OpenURL(url);
}

void OpenURL::Fields(engine::FieldVisitor& v) {
    v("URL", URL);
    v("overrideForIOS", overrideForIOS);
}

void OpenURL::Click(engine::ui::PointerEvent*) {
    // The override counts only on iPhone and only when filled in; otherwise URL is opened.
    if (!overrideForIOS.empty() && engine::App::Platform() == engine::RuntimePlatform::IPhone)
        engine::App::OpenURL(overrideForIOS);
    else
        engine::App::OpenURL(URL);
}

void UpdateAppButton::Awake() {
    GetSceneObject().SetActive(false);
}

ENGINE_COMPONENT(QualitySettingsMenu, "Zell::QualitySettingsMenu");
ENGINE_COMPONENT(OpenPolicyURL, "Zell::OpenPolicyURL");
ENGINE_COMPONENT(OpenURL, "Zell::OpenURL");
ENGINE_COMPONENT(UpdateAppButton, "Zell::UpdateAppButton");
ENGINE_METHOD(Zell::QualitySettingsMenu, SetLevel);

}  // namespace Zell

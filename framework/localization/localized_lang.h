#pragma once
// Language choice: a button with the current language's flag and native
// caption, and one toggle per offered language.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/core/settings_types.h"

namespace Zell::Localization {

class LangToggle : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnValueChanged(bool on);

    Languages::Language lang = Languages::Language::None;
};

class LangButton : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ParseIcons();
    void SetSprite(Languages::Language language);
    // Null, with an error, when no icon names the language.
    engine::Ref<engine::Sprite> GetLangSprite(Languages::Language language);
    engine::Ref<engine::ui::Image> GetButtonImage() const { return img; }
    // Layout action of the editing tools: one toggle per icon under toggles_parrent.
    void SpawnToggles();

    static std::string GetLangText(Languages::Language language);

    // Each sprite is named after its language.
    std::vector<engine::Ref<engine::Sprite>> lang_array;
    std::map<Languages::Language, int> lang_icons;
    engine::Ref<engine::ui::Image> img;
    engine::Ref<engine::SceneObject> parentSettings;
    engine::Ref<engine::ui::Text> language_text;
    engine::Ref<engine::SceneObject> toggles_parrent;
    engine::Ref<engine::SceneObject> toggle_prefab;

private:
    std::vector<Languages::Language> m_IconOrder;
};

}  // namespace Zell::Localization

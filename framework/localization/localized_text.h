#pragma once
// Text elements that show the current language's text of a key.
#include <string>

#include "engine/core/component.h"
#include "engine/reflect/enum_info.h"
#include "engine/ui/text.h"
#include "framework/core/settings_types.h"

namespace Zell::Localization {

// Marks a field that holds a text-table key, for editing tools; nothing at run time.
struct LocalizedTextKeyAttribute {};

class LanguageTextKey : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The language is not read: the manager's table is.
    void Refresh(Languages::Language language);

    std::string text_key;
    // The scene's text, taken on the first refresh: a key missing from the table keeps it.
    std::string defaultValue;
};

// Marked obsolete: keyed by a fixed alias.
class LanguageText : public engine::Behaviour {
public:
    ENGINE_NESTED_ENUM(AliasNames, (play_btn, 0))

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Refresh(Languages::Language language);

    AliasNames alias = AliasNames::play_btn;
};

}  // namespace Zell::Localization

#pragma once
// Other names under which scene data may use the localized components.
#include "framework/localization/localized_lang.h"
#include "framework/localization/localized_text.h"
#include "framework/localization/sliding_panel.h"

namespace Zell::Linker {

class LanguageTextKey : public Zell::Localization::LanguageTextKey {};
class LangButton : public Zell::Localization::LangButton {};
class LangToggle : public Zell::Localization::LangToggle {};
class SlidingPanel : public Zell::Localization::SlidingPanel {};

}  // namespace Zell::Linker

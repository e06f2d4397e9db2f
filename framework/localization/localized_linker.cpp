/*
 * Registers four subclasses, which add nothing to their bases, under the Zell::Linker type names
 * that scene data may use.
 */
#include "framework/localization/localized_linker.h"

#include "engine/core/component_registry.h"

namespace Zell::Linker {

ENGINE_COMPONENT(LanguageTextKey, "Zell::Linker::LanguageTextKey");
ENGINE_COMPONENT(LangButton, "Zell::Linker::LangButton");
ENGINE_COMPONENT(LangToggle, "Zell::Linker::LangToggle");
ENGINE_COMPONENT(SlidingPanel, "Zell::Linker::SlidingPanel");

}  // namespace Zell::Linker

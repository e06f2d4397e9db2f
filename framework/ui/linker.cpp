/*
 * Registers the derived components of this namespace under their own qualified names, beside the
 * framework's.
 */
#include "framework/ui/linker.h"

#include "engine/core/component_registry.h"

namespace Zell::Linker {

// Inside this namespace the short names mean the derived classes, not their `Zell` bases, so each
// registration needs its full string.
ENGINE_COMPONENT(ServiceMessage, "Zell::Linker::ServiceMessage");
ENGINE_COMPONENT(WarningPanel, "Zell::Linker::WarningPanel");
ENGINE_COMPONENT(CanvasBlocker, "Zell::Linker::CanvasBlocker");
ENGINE_COMPONENT(DialoguePanel, "Zell::Linker::DialoguePanel");
ENGINE_COMPONENT(PausePanel, "Zell::Linker::PausePanel");
ENGINE_COMPONENT(PointerClickHandler, "Zell::Linker::PointerClickHandler");
ENGINE_COMPONENT(QuitMenu, "Zell::Linker::QuitMenu");
ENGINE_COMPONENT(ServiceFade, "Zell::Linker::ServiceFade");
ENGINE_COMPONENT(SettingsPanel, "Zell::Linker::SettingsPanel");

}  // namespace Zell::Linker

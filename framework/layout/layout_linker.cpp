/*
 * Registers the derived layout components under their Zell::Linker names, separately from their
 * bases.
 */
#include "framework/layout/layout_linker.h"

#include "engine/core/component_registry.h"

namespace Zell::Linker {

ENGINE_COMPONENT(Alignment, "Zell::Linker::Alignment");
ENGINE_COMPONENT(SafeAreaAlignment, "Zell::Linker::SafeAreaAlignment");
ENGINE_COMPONENT(SafeAreaContainer, "Zell::Linker::SafeAreaContainer");
ENGINE_COMPONENT(SmartAspectRatio, "Zell::Linker::SmartAspectRatio");
ENGINE_COMPONENT(EndlessRotation, "Zell::Linker::EndlessRotation");
// Repeats the base's -50, so both registered types have the same order value.
ENGINE_EXECUTION_ORDER(SmartAspectRatio, -50);

}  // namespace Zell::Linker

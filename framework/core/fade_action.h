#pragma once
// A routine fading a user-interface group's opacity on real (unscaled) frame time.
#include "engine/core/object.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"

namespace Zell::Utils {

// Shows the group's object first when fading in (target above 0.99), hides it at
// the end when fading out (target below 0.01), then calls `callback`. A group
// destroyed meanwhile ends the fade quietly.
engine::Routine FadeAction(engine::Ref<engine::ui::CanvasGroup> group, float target, float duration,
                           engine::Action<> callback, bool toggle_object = true);

}  // namespace Zell::Utils

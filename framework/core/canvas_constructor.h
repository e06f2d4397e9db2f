#pragma once
// Plain interface screens built in code.
#include <string>

#include "engine/core/canvas.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Zell {

class CanvasConstructor {
public:
    // An object "EventSystem" with an event system and an input module, unless one is current.
    static void CreateEventSystemIfNotExist();
    // A new object with a canvas in the given mode, click hit-testing and a
    // screen-size scaler that keeps the whole reference area visible.
    static engine::Ref<engine::ui::Canvas> CreateCanvas(const std::string& nameObj,
                                                        engine::ui::RenderMode renderMode,
                                                        engine::Ref<engine::RectTransform>& rect);
    static engine::Ref<engine::RectTransform> CreateCanvas(const std::string& nameObj,
                                                           engine::ui::RenderMode renderMode,
                                                           int sortingOrder);
};

}  // namespace Zell

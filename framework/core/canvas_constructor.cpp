#include "framework/core/canvas_constructor.h"

#include "engine/core/scene_object.h"

namespace Zell {

engine::Ref<engine::ui::Canvas> CanvasConstructor::CreateCanvas(const std::string& nameObj,
                                                                engine::ui::RenderMode renderMode,
                                                                engine::Ref<engine::RectTransform>& rect) {
    auto obj = engine::SceneObject::Create(nameObj);
    rect = obj->AddComponent<engine::RectTransform>();
    auto canvas = obj->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(renderMode);
    return canvas;
}

engine::Ref<engine::RectTransform> CanvasConstructor::CreateCanvas(const std::string& nameObj,
                                                                   engine::ui::RenderMode renderMode,
                                                                   int sortingOrder) {
    engine::Ref<engine::RectTransform> rect;
    auto canvas = CreateCanvas(nameObj, renderMode, rect);
    canvas->SetSortingOrder(sortingOrder);
    return rect;
}

}  // namespace Zell

#include "framework/core/canvas_constructor.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"

namespace Zell {

void CanvasConstructor::CreateEventSystemIfNotExist() {
    if (engine::ui::EventSystem::Current()) return;
    auto obj = engine::SceneObject::Create("EventSystem");
    obj->AddComponent<engine::ui::EventSystem>();
    obj->AddComponent<engine::ui::InputModule>();
    obj->SetActive(true);
}

engine::Ref<engine::ui::Canvas> CanvasConstructor::CreateCanvas(const std::string& nameObj,
                                                                engine::ui::RenderMode renderMode,
                                                                engine::Ref<engine::RectTransform>& rect) {
    auto obj = engine::SceneObject::Create(nameObj);
    rect = obj->AddComponent<engine::RectTransform>();
    auto canvas = obj->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(renderMode);
    obj->AddComponent<engine::ui::GraphicHitTest>();
    auto scaler = obj->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetMode(engine::ui::ScaleMode::FromScreenSize);
    scaler->SetMatch(engine::ui::ScreenMatch::Expand);
    CreateEventSystemIfNotExist();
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

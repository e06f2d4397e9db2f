/*
 * Supplies one lasting scene object and one overlay canvas as parents for framework objects. Both
 * sit in static references and are built on demand: the accessors and the two instantiate calls
 * first run the matching check. The canvas check runs the container check before its own test,
 * because a new canvas is parented to the container. DestroyUnlessContainer stands in front of the
 * engine's destroy call and compares identity to keep the container alive.
 */
#include "framework/core/service_container.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/ui/canvas.h"
#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/scene/scene.h"
#include "framework/core/agent_object.h"
#include "framework/core/canvas_constructor.h"

namespace Zell {

// The references are private, so the reset callback reaches them through this befriended struct; a
// bare lambda could not.
struct ServiceContainerReset {
    static void Run() {
        ServiceContainer::s_Container.Reset();
        ServiceContainer::s_Canvas.Reset();
    }
};

namespace {
ENGINE_STATIC_RESET([] { ServiceContainerReset::Run(); });
}  // namespace

engine::Ref<engine::SceneObject> ServiceContainer::container() {
    CheckContainer();
    return s_Container;
}

engine::Ref<engine::RectTransform> ServiceContainer::canvas() {
    CheckCanvas();
    return s_Canvas;
}

void ServiceContainer::CheckContainer() {
    if (s_Container) return;
    s_Container = engine::SceneObject::Create("ServiceContainer");
    engine::SceneManager::KeepAcrossLoads(*s_Container);
}

void ServiceContainer::CheckCanvas() {
    CheckContainer();
    if (s_Canvas) return;
    s_Canvas = CanvasConstructor::CreateCanvas("ServiceCanvas", engine::ui::RenderMode::ScreenSpaceOverlay,
                                               kCanvasSortingOrder);
    s_Canvas->SetParent(&s_Container->GetTransform(), false);
}

engine::Ref<engine::SceneObject> ServiceContainer::Instantiate(const engine::Template& original) {
    CheckContainer();
    return engine::Instantiate(original, &s_Container->GetTransform(), false);
}

engine::Ref<engine::SceneObject> ServiceContainer::InstantiateUI(const engine::Template& original,
                                                                 bool add_beginning) {
    CheckCanvas();
    auto copy = engine::Instantiate(original, s_Canvas.Get(), false);
    // An empty copy goes straight back to the caller, before the lines below dereference it.
    if (!copy) return copy;
    auto* rect = copy->GetRectTransform();
    auto* source = original.Root().GetRectTransform();
    if (rect && source) rect->SetAnchoredPosition(source->AnchoredPosition());
    if (add_beginning) copy->GetTransform().SetAsFirstSibling();
    return copy;
}

// Only compares addresses and never creates a container, so the answer is false before first use.
// The canvas and other children are not the container either.
bool ServiceContainer::IsContainer(const engine::Object& obj) {
    return s_Container.IsSet() && static_cast<const engine::Object*>(s_Container.Get()) == &obj;
}

void DestroyUnlessContainer(engine::Object& obj, float delay) {
    if (ServiceContainer::IsContainer(obj)) {
        engine::Log::Error("It is impossible to destroy a service container!");
        return;
    }
    engine::Destroy(obj, delay);
}

}  // namespace Zell

/*
 * Checks the screen's shape when Initialize is called and treats both tents by the same rule.
 * StartEvent provides the moment: its Start raises OnStart, to which a scene can wire Initialize.
 */
#include "game/dreams/sorter/tent_initializer.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"

ENGINE_COMPONENT(Dreams::Sorter::TentInitializer, "Dreams::Sorter::TentInitializer");
ENGINE_COMPONENT(Dreams::Sorter::StartEvent, "Dreams::Sorter::StartEvent");
ENGINE_METHOD(Dreams::Sorter::TentInitializer, Initialize);

namespace Dreams::Sorter {

void TentInitializer::Fields(engine::FieldVisitor& v) {
    v("m_Camera", m_Camera);
    v("m_TentLeft", m_TentLeft);
    v("m_TentRight", m_TentRight);
}

void StartEvent::Fields(engine::FieldVisitor& v) {
    v("OnStart", OnStart);
}

void TentInitializer::Initialize() {
    const int height = engine::Screen::Height();
    const float aspect =
        height > 0 ? static_cast<float>(engine::Screen::Width()) / static_cast<float>(height) : 0;
    // 1920 by 1080 gives about 1.778, just under the limit, so the tents are hidden; 2400 by 1080
    // gives 2.22 and they are placed. A missing camera or a zero height counts as narrow.
    const bool wide = aspect >= kWideAspect && m_Camera;
    auto place = [&](const engine::Ref<engine::SceneObject>& tent, float viewportX) {
        if (!tent) return;
        if (!wide) {
            tent->SetActive(false);
            return;
        }
        engine::Vector3 at = m_Camera->ViewportToWorldPoint({viewportX, 0.5f, 0});
        // Only x and y are taken from the camera; z is forced to 0.
        at.z = 0;
        tent->GetTransform().SetPosition(at);
    };
    place(m_TentLeft, 0);
    place(m_TentRight, 1);
}

}  // namespace Dreams::Sorter

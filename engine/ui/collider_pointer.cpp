/*
 * Sends enter, exit, over, down, drag and up callbacks to the 2D world collider under the primary
 * pointer, one frame per Process call. The target is found afresh through the main camera and the
 * physics point query, and there is none while the UI has the pointer. The hovered and the pressed
 * object are kept between calls, so changes of hover and the end of a press can be told from the
 * current target. Process must therefore run after the UI has decided whether it was hit.
 */
#include "engine/ui/collider_pointer.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/click_log.h"

namespace engine::ui {
namespace {

struct State {
    Ref<SceneObject> hover;
    // Stays set from press to release, so drag and up reach the pressed object even after the
    // pointer has left it.
    Ref<SceneObject> down;
};

State& S() {
    static State s;
    return s;
}

ENGINE_STATIC_RESET([] { ColliderPointer::Reset(); });

// Every enabled component of the object, over a snapshot; stops if the object goes.
void Send(const Ref<SceneObject>& object, void (Component::*hook)()) {
    if (!object) return;
    std::vector<std::shared_ptr<Component>> components = object->Components();
    for (auto& c : components) {
        if (!object) return;
        if (c->IsDestroyed() || !c->IsHookEnabled()) continue;
        Component* target = c.get();
        Guarded([target, hook] { (target->*hook)(); });
    }
}

Ref<SceneObject> TopCollider(Vector2 screen) {
    Ref<Camera> camera = Camera::Main();
    if (!camera) return {};
    Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The first hit whose object is alive and active wins, so the order of the query decides
    // between overlapping colliders.
    for (auto& c : physics2d::Physics::PointerHits(Vector2(world))) {
        if (!c) continue;
        SceneObject* o = c->SceneObjectOrNull();
        if (o && !o->IsDestroyed() && o->ActiveInHierarchy()) return Ref<SceneObject>(o);
    }
    return {};
}

}  // namespace

void ColliderPointer::Process(bool uiHit) {
    State& s = S();
    const Input::Pointer& p = Input::PrimaryPointer();
    Ref<SceneObject> over;
    if (p.present && !uiHit) over = TopCollider(p.position);

    if (!(over == s.hover)) {
        Ref<SceneObject> previous = s.hover;
        s.hover = over;
        Send(previous, &Component::OnColliderPointerExit);
        Send(over, &Component::OnColliderPointerEnter);
    }
    if (over) Send(over, &Component::OnColliderPointerOver);

    auto logged = [&p](const char* what, const Ref<SceneObject>& o) {
        if (!LogClicks()) return;
        Log::Info(std::string(what) + " at (" + std::to_string(static_cast<int>(p.position.x)) + ", " +
                  std::to_string(static_cast<int>(p.position.y)) + ") on collider '" + o->Path() + "'");
    };
    if (p.down && over) {
        logged("Press", over);
        s.down = over;
        Send(over, &Component::OnColliderPointerDown);
    } else if (s.down && p.held && !p.up) {
        // Not reached in the frame of a press on a collider, so dragging starts one frame after
        // down at the earliest.
        Send(s.down, &Component::OnColliderPointerDrag);
    }
    if (p.up && s.down.IsSet()) {
        Ref<SceneObject> pressed = s.down;
        s.down.Reset();
        Send(pressed, &Component::OnColliderPointerUp);
        // A press on A released over B gives A its up callback but no click. A release over the UI
        // leaves no target, so it is no click either.
        if (over == pressed) {
            logged("Click", pressed);
            Send(pressed, &Component::OnColliderPointerUpAsButton);
        }
    }
}

void ColliderPointer::Reset() {
    S() = State{};
}

}  // namespace engine::ui

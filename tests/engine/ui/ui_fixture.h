/*
 * Builds small interface scenes and records what pointer input does to them. A test makes an event
 * system and a canvas, hangs rects or images below the canvas, and adds log components that write
 * into one list owned by the fixture. It then feeds in input, steps frames and compares the list
 * with the expected sequence, or asks for the names under a point. Parents have to exist and be
 * placed before their children, because children are positioned in screen coordinates on top of
 * the parent's transform.
 */
#pragma once
// UI scenes in code: an overlay canvas on the 1280 x 720 test screen (one
// canvas unit = one pixel), an event system, and elements placed by their
// screen rect.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"

namespace uitest {

using engine::Rect;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;

// Appends "<object>:<event>" for every pointer event it gets.
class PointerLog : public engine::Behaviour,
                   public engine::ui::IPointerDown,
                   public engine::ui::IPointerUp,
                   public engine::ui::IPointerClick,
                   public engine::ui::IPointerEnter,
                   public engine::ui::IPointerExit,
                   public engine::ui::IBeginDrag,
                   public engine::ui::IDrag,
                   public engine::ui::IEndDrag {
public:
    // Shared with the fixture; while it is null, events are dropped without a record.
    std::shared_ptr<std::vector<std::string>> log;
    void Add(const char* what) {
        if (log) log->push_back(GetSceneObject().Name() + ":" + what);
    }
    void OnPointerDown(engine::ui::PointerEvent&) override { Add("down"); }
    void OnPointerUp(engine::ui::PointerEvent&) override { Add("up"); }
    void OnPointerClick(engine::ui::PointerEvent&) override { Add("click"); }
    void OnPointerEnter(engine::ui::PointerEvent&) override { Add("enter"); }
    void OnPointerExit(engine::ui::PointerEvent&) override { Add("exit"); }
    void OnBeginDrag(engine::ui::PointerEvent&) override { Add("begindrag"); }
    void OnDrag(engine::ui::PointerEvent&) override { Add("drag"); }
    void OnEndDrag(engine::ui::PointerEvent&) override { Add("enddrag"); }
};

// Clicks only.
class ClickLog : public engine::Behaviour, public engine::ui::IPointerClick {
public:
    std::shared_ptr<std::vector<std::string>> log;
    void OnPointerClick(engine::ui::PointerEvent&) override {
        if (log) log->push_back(GetSceneObject().Name() + ":click");
    }
};

class UiTest : public test::EngineTest {
protected:
    // One list for all loggers of a test, so the order between objects is kept too. gtest builds a
    // new fixture for each test, so it starts empty.
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();

    Ref<engine::ui::EventSystem> MakeEventSystem() {
        auto o = SceneObject::Create("EventSystem");
        auto es = o->AddComponent<engine::ui::EventSystem>();
        // Sits on the same object as the system, so deactivating that object turns off both.
        o->AddComponent<engine::ui::InputModule>();
        return es;
    }

    Ref<SceneObject> MakeCanvas(const std::string& name, int sortingOrder = 0, bool hitTest = true) {
        auto o = SceneObject::Create(name);
        o->AddComponent<engine::RectTransform>();
        auto c = o->AddComponent<engine::ui::Canvas>();
        c->SetSortingOrder(sortingOrder);
        // Without this component the canvas contributes nothing to hit tests.
        if (hitTest) o->AddComponent<engine::ui::GraphicHitTest>();
        // Places the canvas now instead of at the next Step, so that children can be given screen
        // rects straight away.
        engine::ui::CanvasSpace::Update(*c);
        return o;
    }

    // A child placed at a screen rect (x, y from the bottom-left).
    Ref<SceneObject> MakeRect(const Ref<SceneObject>& parent, const std::string& name, Rect screen) {
        auto o = SceneObject::Create(name);
        auto rt = o->AddComponent<engine::RectTransform>();
        // Parented before it is placed: false keeps the local values, so a later parent change of
        // this kind would move the rect away from its screen position.
        rt->SetParent(&parent->GetTransform(), false);
        Place(*rt, screen);
        return o;
    }

    // Takes canvas units as pixels, so the size is right only on a canvas of scale 1. The rect
    // {100, 100, 50, 20} gives size 50 x 20 and position (125, 110).
    static void Place(engine::RectTransform& rt, Rect screen) {
        // With both anchors on one point the size delta is the size itself, not a difference from
        // the parent's. The position goes last, so the earlier changes cannot shift it.
        rt.SetAnchorMin({0.5f, 0.5f});
        rt.SetAnchorMax({0.5f, 0.5f});
        rt.SetSizeDelta(screen.Size());
        rt.SetPosition({screen.Center().x, screen.Center().y, 0});
    }

    Ref<SceneObject> MakeImage(const Ref<SceneObject>& parent, const std::string& name, Rect screen) {
        auto o = MakeRect(parent, name, screen);
        o->AddComponent<engine::ui::Image>();
        return o;
    }

    Ref<PointerLog> Log(const Ref<SceneObject>& o) {
        auto l = o->AddComponent<PointerLog>();
        l->log = events;
        return l;
    }

    // Names in hit order, topmost first. There must be a current event system, as the result of
    // Current() is used unchecked.
    std::vector<std::string> HitNames(Vector2 p) {
        std::vector<std::string> names;
        for (auto& h : engine::ui::EventSystem::Current()->RaycastAll(p)) names.push_back(h.object->Name());
        return names;
    }
};

}  // namespace uitest

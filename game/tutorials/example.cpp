/*
 * Builds one chain of sample gestures from scene transforms when the component wakes, then plays
 * it with a pooled finger. Input is polled from the chain's own update callback, which calls
 * Check. All but the last two gestures loop endlessly, so moving on from them is left to Check and
 * NextStep. The pool has to be initialised before the chain is built, because the chain takes its
 * finger in its constructor.
 */
#include "game/tutorials/example.h"

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/input/input.h"
#include "game/tutorials/gestures.h"

using namespace Zell_Tutorials;
namespace tw = engine::tween;

ENGINE_COMPONENT(EXAMPLE, "EXAMPLE");

void EXAMPLE::Fields(engine::FieldVisitor& v) {
    v("array", array);
    v("array2", array2);
    v("array3", array3);
}

void EXAMPLE::Awake() {
    FingerManager::Init();
    // These are the entries dereferenced below. Returning here leaves finger null, which is
    // harmless to Check because only the chain's callback calls it.
    if (array.size() < 2 || array2.empty() || !array[0] || !array[1] || !array2[0]) return;
    engine::Transform& T = *array[0];
    const engine::Vector3 P = T.Position();
    std::vector<engine::Vector3> points;
    // Null entries are skipped, but the first two are known to be set, so points holds at least
    // two positions and points.back() is valid. An array of A, B, null, C gives three points.
    for (auto& t : array)
        if (t) points.push_back(t->Position());
    const engine::Vector3 start2 = array2[0]->Position();
    // Generic because each gesture arrives as its own concrete type; widening the pointer here
    // lets them share one list.
    const auto endless = [](auto g) {
        g->SetLoops(-1, tw::LoopType::Restart);
        return std::shared_ptr<ITutorialPrimitive>(g);
    };
    std::vector<std::shared_ptr<ITutorialPrimitive>> list = {
        endless(std::make_shared<Circle>(T, RotationType::ClockWise)),
        endless(std::make_shared<Circle>(T, RotationType::CounterClockWise)),
        endless(std::make_shared<Drag>(points, 2.0f, tw::PathType::Linear)),
        endless(std::make_shared<DoubleTap>(T, false)),
        [&] {
            auto d = std::make_shared<Drag>(points, 2.0f, tw::PathType::Linear);
            // Yoyo sends the finger back along the path instead of restarting it at the first
            // point.
            d->SetLoops(-1, tw::LoopType::Yoyo);
            return std::shared_ptr<ITutorialPrimitive>(d);
        }(),
        endless(std::make_shared<Drag>(points, 2.0f, tw::PathType::CatmullRom)),
        endless(std::make_shared<DragNDrop>(points, 2.0f, tw::PathType::Linear)),
        endless(std::make_shared<DragNDrop>(points, 2.0f, tw::PathType::CatmullRom)),
        endless(std::make_shared<Swipe>(start2, points.back())),
        endless(std::make_shared<Tap>(array[1]->Position(), false)),
        endless(std::make_shared<Tap>(array[1]->Position(), true)),
        endless(std::make_shared<Swipe>(start2, points.back())),
        endless(std::make_shared<Swipe>(start2, Directions::Left, 0)),
        endless(std::make_shared<Swipe>(start2, Directions::Right, 0)),
        endless(std::make_shared<Swipe>(start2, Directions::Up, 0)),
        endless(std::make_shared<Swipe>(start2, Directions::Down, 0)),
        endless(std::make_shared<Swipe>(start2, Directions::Down, 90)),
        [&] {
            auto s = std::make_shared<Shake>(T);
            s->SetLoops(-1, tw::LoopType::Restart).SetParent(T);
            return std::shared_ptr<ITutorialPrimitive>(s);
        }(),
        [&] {
            auto t = std::make_shared<Twist>(P, RotationType::ClockWise);
            t->SetLoops(-1, tw::LoopType::Restart).SetDelay(1);
            return std::shared_ptr<ITutorialPrimitive>(t);
        }(),
        endless(std::make_shared<Twist>(P, RotationType::CounterClockWise)),
        endless(std::make_shared<FingerTutor::Primitive::Point>(P, Directions::Right, 45)),
        endless(std::make_shared<FingerTutor::Primitive::Point>(P, Directions::Left, 0)),
        endless(std::make_shared<FingerTutor::Primitive::Point>(P, Directions::Up, 0)),
        endless(std::make_shared<FingerTutor::Primitive::Point>(P, Directions::Down, 0)),
        [&] {
            auto w = std::make_shared<Wipe>(T);
            w->SetLoops(5, tw::LoopType::Restart);
            return std::shared_ptr<ITutorialPrimitive>(w);
        }(),
        [&] {
            // As the last entry, its completion leads to AddLoop, which starts the chain again
            // from the first circle.
            auto h = std::make_shared<TapNHold>(P, 5.0f);
            h->SetLoops(5, tw::LoopType::Restart);
            return std::shared_ptr<ITutorialPrimitive>(h);
        }(),
    };
    finger = std::make_shared<FingerTutorial>(list);
    // AddLoop lowers the count before testing it, so 1000 means exactly 1000 passes.
    finger->SetLoops(1000).OnUpdate([this] { Check(); });
    finger->Play();
}

// Runs while a gesture plays and also while the finger is hidden, since Hide keeps a filler tween
// going that calls the same callback.
void EXAMPLE::Check() {
    if (engine::Input::GetMouseButtonDown(1) || engine::Input::TouchCount() > 1) {
        if (finger->IsPlaying())
            finger->Hide();
        else
            finger->Show();
    }
    if (engine::Input::GetMouseButtonDown(0) || engine::Input::TouchCount() > 0) finger->NextStep();
}

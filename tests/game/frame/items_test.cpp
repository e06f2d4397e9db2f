// Tappable and draggable world items under scripted pointer input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/collider.h"
#include "engine/render/camera.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/frame/items.h"
#include "tests/support/engine_test.h"
#include "tests/support/input.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Shared log that Toy::Action and the listeners added by the tests append to, so the order of the
// entries is the order of the calls. It is global and outlives a fixture, which is why SetUp
// empties it.
std::vector<std::string> g_Calls;

// Logs its click action. The using lines make the two helper calls public here, so a test can
// drive the hint pulse directly.
class Toy : public ActionItemBase {
public:
    void Action() override { g_Calls.push_back("action"); }
    using ActionItemBase::DisableHelper;
    using ActionItemBase::EnableHelper;
};

// Keeps what OnEndDrag was given and counts the calls, so a drag that ended twice can be told from
// one that ended once.
class Dragged : public DragItemBase {
public:
    SceneObject* endedOver = nullptr;
    int ends = 0;

protected:
    void OnEndDrag(SceneObject* obj) override {
        endedOver = obj;
        ++ends;
    }
};

class ItemsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        g_Calls.clear();
        Ref<SceneObject> cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
        // With an orthographic size of 5 the view is 10 world units high, and its scale doesn't
        // change with depth. An item's z therefore has no effect on the screen point that hits it.
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5);
    }
    // Builds an item with a box collider for the pointer to hit. The collider is added before T,
    // so it is already on the object when T arrives.
    template <class T>
    Ref<T> Item(const std::string& name, Vector3 at, float size = 2) {
        Ref<SceneObject> obj = SceneObject::Create(name);
        obj->GetTransform().SetPosition(at);
        obj->AddComponent<engine::physics2d::BoxCollider>()->SetSize({size, size});
        return obj->AddComponent<T>();
    }
    Vector2 Screen(Vector3 world) const { return Vector2(camera->WorldToScreenPoint(world)); }
    // Runs a frame after the input changes, so a press is processed before the test scripts the
    // release that follows. Release does the same.
    void Press(Vector2 p) {
        test::Input::Press(p);
        Step();
    }
    void Release(Vector2 p) {
        test::Input::Release(p);
        Step();
    }
    Ref<engine::Camera> camera;
};

// Pins the click limit as exclusive: a release 69 pixels from the press clicks, one at 70 does
// not. The box is 6 units wide instead of the usual 2, so that the shifted release still lands on
// the toy and distance alone decides.
TEST_F(ItemsTest, ReleaseCloserThanTheLimitClicks) {
    auto toy = Item<Toy>("Toy", {0, 0, 0}, 6);
    toy->SetClick(true);
    Step();
    const Vector2 at = Screen({0, 0, 0});
    struct Case {
        float distance;
        bool clicks;
    };
    // The zero-distance case comes after the refused one, so it also shows that a refused click
    // doesn't block the next gesture.
    for (const Case& k : {Case{69, true}, Case{70, false}, Case{0, true}}) {
        g_Calls.clear();
        Press(at);
        Release(at + Vector2{k.distance, 0});
        EXPECT_EQ(!g_Calls.empty(), k.clicks) << k.distance;
    }
}

TEST_F(ItemsTest, ReleaseOverTheItemNearAnOldPressStillClicks) {
    auto toy = Item<Toy>("Toy", {0, 0, 0});
    toy->SetClick(true);
    Step();
    const Vector2 on = Screen({0, 0, 0}), off = Screen({5, 0, 0});
    Press(on);
    Release(off);
    EXPECT_TRUE(g_Calls.empty());
    // The release landed off the item, so it neither clicked nor cleared isClicked. The item still
    // remembers the first press and its position.
    EXPECT_TRUE(toy->isClicked);
    // This press misses the item and leaves the remembered position alone. The next release is
    // measured from the first press, 10 pixels away, and so counts as a click although its own
    // gesture began 5 units off.
    Press(off);
    Release(on + Vector2{10, 0});
    EXPECT_EQ(g_Calls.size(), 1u) << "the ghost click of a gesture begun elsewhere";
}

TEST_F(ItemsTest, PressModeClicksAtThePress) {
    auto toy = Item<Toy>("Toy", {0, 0, 0});
    toy->SetClick(true);
    // Moves the click from the release to the press. The count stays at 1 after the release, so
    // one gesture can't click twice.
    toy->OnMouseDown = true;
    Step();
    Press(Screen({0, 0, 0}));
    EXPECT_EQ(g_Calls.size(), 1u);
    Release(Screen({0, 0, 0}));
    EXPECT_EQ(g_Calls.size(), 1u);
}

TEST_F(ItemsTest, ClickRunsBusThenSceneEventThenAction) {
    auto toy = Item<Toy>("Toy", {0, 0, 0});
    int key = 0;
    // The address of key identifies this subscription and is what removes it at the end. The
    // lambda refers to toy, a local, so it must not stay subscribed after the test body returns.
    EventAggregator::AddListener<EventsContainer::OnItemClick<ActionItemBase>>(
        &key, [&](const EventsContainer::OnItemClick<ActionItemBase>& e) {
            EXPECT_EQ(e.Value.Get(), toy.Get());
            g_Calls.push_back("bus");
        });
    toy->WhenClick.AddListener([] { g_Calls.push_back("scene"); });
    Step();
    test::Input::Tap(Screen({0, 0, 0}));
    StepFrames(2);
    EXPECT_TRUE(g_Calls.empty()) << "clicks are off until allowed";

    toy->SetClick(true);
    // With once set, the first of the two taps runs the three handlers and the second is ignored.
    // ClearClick re-arms the item, so the next tap adds three more entries, 6 in total.
    toy->once = true;
    for (int i = 0; i < 2; ++i) {
        test::Input::Tap(Screen({0, 0, 0}));
        StepFrames(2);
    }
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"bus", "scene", "action"}));
    toy->ClearClick();
    test::Input::Tap(Screen({0, 0, 0}));
    StepFrames(2);
    EXPECT_EQ(g_Calls.size(), 6u);
    EventAggregator::RemoveListener<EventsContainer::OnItemClick<ActionItemBase>>(&key);
}

// A swing takes 0.5 s out and 0.5 s back. The peak is uniform and built from x: scale {2, 2, 1}
// times 1.2 reaches 2.4 on z too, not 1.2.
TEST_F(ItemsTest, HintPulseSwingsAndChangesOnlyAtEvenLoopEnds) {
    auto toy = Item<Toy>("Toy", {0, 0, 0});
    toy->GetTransform().SetLocalScale({2, 2, 1});
    Step();
    toy->EnableHelper(1.2f);
    RunFor(0.5f);
    EXPECT_NEAR(toy->GetTransform().LocalScale().z, 2.4f, 1e-3f);
    EXPECT_NEAR(toy->GetTransform().LocalScale().x, 2.4f, 1e-3f);
    // Asked for at the far end of a swing, the new multiplier has to wait. The scale first returns
    // to {2, 2, 1} at 1.0 s, and then the next swing goes to 2 x 1.5 = 3.
    toy->EnableHelper(1.5f);
    RunFor(0.5f);
    EXPECT_NEAR(toy->GetTransform().LocalScale().x, 2, 1e-3f);
    EXPECT_NEAR(toy->GetTransform().LocalScale().z, 1, 1e-3f);
    RunFor(0.5f);
    EXPECT_NEAR(toy->GetTransform().LocalScale().x, 3, 1e-3f) << "the new multiplier from the even loop end";

    // Another item's transform: the pulse ends at rest at the next even loop end.
    auto other = Item<Toy>("Other", {5, 0, 0});
    toy->DisableHelper(other->GetTransform());
    RunFor(0.25f);
    EXPECT_TRUE(toy->HelperTween.IsActive());
    RunFor(0.3f);
    EXPECT_FALSE(toy->HelperTween.IsActive());
    EXPECT_NEAR(toy->GetTransform().LocalScale().x, 2, 1e-3f);

    toy->EnableHelper();
    RunFor(0.2f);
    // Given the item's own transform, the call stops the pulse in mid-swing and puts the resting
    // scale back at once, with no frame in between.
    toy->DisableHelper(toy->GetTransform());
    EXPECT_FALSE(toy->HelperTween.IsActive());
    EXPECT_EQ(toy->GetTransform().LocalScale(), (Vector3{2, 2, 1}));
}

// The static m_DraggedItem is a lock shared by the drag items. While A holds it, a press over B
// does nothing, and A follows the pointer in x and y while its z stays 2.
TEST_F(ItemsTest, OneItemIsDraggedAtATimeAndKeepsItsZ) {
    auto a = Item<Dragged>("A", {-3, 0, 2});
    auto b = Item<Dragged>("B", {3, 0, 0});
    a->m_CanDrag = b->m_CanDrag = true;
    int starts = 0;
    a->Events.OnStartDrag.AddListener([&] { ++starts; });
    Step();
    Press(Screen({-3, 0, 0}));
    EXPECT_TRUE(a->m_IsDraged);
    EXPECT_EQ(starts, 1);
    test::Input::MoveTo(Screen({3, 0, 0}));
    Step();
    Press(Screen({3, 0, 0}));
    EXPECT_FALSE(b->m_IsDraged) << "the second item waits";
    test::Input::MoveTo(Screen({0, 2, 0}));
    Step();
    EXPECT_NEAR(a->GetTransform().Position().x, 0, 1e-3f);
    EXPECT_NEAR(a->GetTransform().Position().y, 2, 1e-3f);
    EXPECT_EQ(a->GetTransform().Position().z, 2);
    test::Input::MoveTo(Screen({3, 0, 0}));
    Step();
    Release(Screen({3, 0, 0}));
    EXPECT_FALSE(a->m_IsDraged);
    EXPECT_EQ(a->ends, 1);
    EXPECT_NE(a->endedOver, nullptr);
    EXPECT_FALSE(DragItemBase::m_DraggedItem);
    // A was dropped on top of B, so the press may pick up either one. What matters is that the
    // lock is free again.
    Press(Screen({3, 0, 0}));
    EXPECT_TRUE(b->m_IsDraged || a->m_IsDraged);
}

// The lock of an item that goes away mid-drag is given back.
TEST_F(ItemsTest, DeactivatedOrDestroyedDragItemReleasesTheLock) {
    for (bool destroy : {false, true}) {
        auto a = Item<Dragged>("A", {-3, 0, 0});
        auto b = Item<Dragged>("B", {3, 0, 0});
        a->m_CanDrag = b->m_CanDrag = true;
        Step();
        // Starts the drag without pointer input. The assertion after it needs the lock to be free,
        // so in the second round it also depends on the cleanup at the end of the first.
        a->StartDrag();
        ASSERT_EQ(DragItemBase::m_DraggedItem.Get(), a.Get());
        if (destroy)
            engine::Destroy(a->GetSceneObject());
        else
            a->GetSceneObject().SetActive(false);
        Step();
        EXPECT_FALSE(DragItemBase::m_DraggedItem) << (destroy ? "destroyed" : "deactivated");
        b->StartDrag();
        EXPECT_TRUE(b->m_IsDraged);
        // Gives the static lock back and removes both items, so the next round starts with no
        // holder and no leftover colliders.
        b->DisableDrag();
        engine::Destroy(b->GetSceneObject());
        if (!destroy) engine::Destroy(a->GetSceneObject());
        Step();
    }
}

// Action moves the index on before it shows a state, so the first tap shows state 1 and the third
// wraps to 0. The states are created active. A tap that failed to hide the others would add extra
// numbers to the list.
TEST_F(ItemsTest, StatesShowInTurn) {
    auto item = Item<SpriteChangedItem>("Lamp", {0, 0, 0});
    for (int i = 0; i < 3; ++i) item->m_States.push_back(SceneObject::Create("State" + std::to_string(i)));
    std::vector<int> shown;
    for (int tap = 0; tap < 4; ++tap) {
        item->Action();
        for (int i = 0; i < 3; ++i)
            if (item->m_States[size_t(i)]->ActiveSelf()) shown.push_back(i);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
    // With no states there is no index to wrap, and Action must return without throwing.
    SpriteChangedItem empty;
    EXPECT_NO_THROW(empty.Action());
}

}  // namespace

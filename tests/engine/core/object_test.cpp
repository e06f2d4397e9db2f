// References, destroy rules, searches and update order.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using Strings = std::vector<std::string>;

// Has no hooks, just a field, which lets the tests see whether a component's memory can still be
// read and written.
class Plain : public engine::Behaviour {
public:
    int value = 0;
};
class Derived : public Plain {};

using Objects = test::EngineTest;

TEST_F(Objects, RefTestsAndThrowsByState) {
    // A Ref has two tests: IsSet tells whether it points at an object, and the bool test also asks
    // whether that object is still alive. Here both are false.
    Ref<SceneObject> unset;
    EXPECT_FALSE(unset);
    EXPECT_FALSE(unset.IsSet());
    try {
        unset->Name();
        FAIL();
    } catch (const engine::NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "Reference not set");
    }

    auto o = SceneObject::Create("Box");
    auto p = o->AddComponent<Plain>();
    // A Ref converts to its base type and still compares equal. As goes the other way and gives an
    // unset Ref when the object is not of the asked type.
    Ref<engine::Component> asComponent = p;
    EXPECT_TRUE(asComponent == p);
    EXPECT_TRUE(asComponent.As<Plain>().IsSet());
    EXPECT_FALSE(asComponent.As<Derived>().IsSet());

    engine::Destroy(*p);
    EXPECT_FALSE(p) << "destroyed from the call on";
    EXPECT_TRUE(p.IsSet());
    p->value = 3;  // pending: fields stay usable until the end of the frame
    // A pending component is still found by GetComponent; the step below is what takes it off the
    // object.
    EXPECT_EQ(o->GetComponent<Plain>().Get(), p.Get());
    Step();
    EXPECT_FALSE(o->GetComponent<Plain>().IsSet()) << "Destroy(component) removes that component only";
    EXPECT_TRUE(o);
    try {
        // After the frame end, access through the arrow throws. The message is built from the type
        // name and the name of the object that held the component.
        p->value = 4;
        FAIL();
    } catch (const engine::NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "Plain 'Box' has been destroyed");
    }
    // Get skips the check that the arrow makes. The value is still 3, because the write of 4 threw
    // before it reached the field.
    EXPECT_EQ(p.Get()->value, 3) << "memory stays valid while a Ref holds it";

    engine::DestroyImmediate(*o);
    try {
        // No step is needed here: DestroyImmediate makes the object unusable by the time it
        // returns.
        o->SetActive(false);
        FAIL();
    } catch (const engine::NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "SceneObject 'Box' has been destroyed");
    }
}

TEST_F(Objects, DestroyRules) {
    auto hooks = test::NewHookLog();
    auto a = test::HookRecorder::Make("A", hooks, [](test::HookRecorder& r) { r.RecordFrameHooks(false); });
    auto b = test::HookRecorder::Make("B", hooks, [](test::HookRecorder& r) { r.RecordFrameHooks(false); });
    // Unlike A and B, T keeps its per-frame hooks on. The missing T:Update in the list below is
    // the proof that a pending object is skipped.
    auto t = test::HookRecorder::Make("T", hooks);
    Step();
    // Drops the Awake, OnEnable and Start lines, so that the list below starts with the destroys.
    hooks->clear();

    // A transform belongs to its object for life; the request is logged as an error and changes
    // nothing.
    engine::Destroy(a->GetTransform());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "a transform cannot be destroyed"));
    EXPECT_TRUE(a);

    // Deferred destroys run in call order; twice is a no-op.
    engine::Destroy(b->GetSceneObject());
    // B was destroyed first, so its hooks come first even though A was created earlier.
    engine::Destroy(a->GetSceneObject());
    engine::Destroy(a->GetSceneObject());
    // A pending object gets no more per-frame hooks.
    engine::Destroy(t->GetSceneObject());
    Step();
    EXPECT_EQ(*hooks, (Strings{"B:OnDisable", "B:OnDestroy", "A:OnDisable", "A:OnDestroy", "T:OnDisable",
                               "T:OnDestroy"}));

    // A delayed destroy counts scaled time.
    hooks->clear();
    auto d = test::HookRecorder::Make("D", hooks, [](test::HookRecorder& r) { r.RecordFrameHooks(false); });
    engine::Destroy(d->GetSceneObject(), 0.5f);
    engine::Time::SetTimeScale(0.5f);
    // Ten frames of 0.1 make 1 second of real time, twice the delay, yet the object must survive
    // because half speed keeps the scaled time under 0.5. Two more frames add 0.1 and bring it to
    // 0.55.
    StepFrames(10, 0.1f);
    EXPECT_TRUE(d) << "0.45 scaled seconds passed";
    StepFrames(2, 0.1f);
    EXPECT_FALSE(d);
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(*hooks, (Strings{"D:Awake", "D:OnEnable", "D:Start", "D:OnDisable", "D:OnDestroy"}));
}

TEST_F(Objects, HooksThatThrowAreLoggedAndTheFrameGoesOn) {
    auto hooks = test::NewHookLog();
    test::HookRecorder::Make("Bad", hooks, [](test::HookRecorder& r) {
        r.RecordFrameHooks(false).On(
            "Start", [](test::HookRecorder&) { throw engine::ArgumentException("bad start"); });
    });
    test::HookRecorder::Make("Good", hooks, [](test::HookRecorder& r) { r.RecordFrameHooks(false); });
    // Bad:Start is recorded before its callback throws. Good:Start after it shows that the
    // exception ended one hook and not the phase.
    Step();
    EXPECT_EQ(*hooks, (Strings{"Bad:Awake", "Bad:OnEnable", "Good:Awake", "Good:OnEnable", "Bad:Start",
                               "Good:Start"}));
    // The log line gives the exception's type without its namespace, followed by the message.
    EXPECT_TRUE(log().Contains(engine::LogType::Exception, "ArgumentException: bad start"));
}

struct Early : engine::Behaviour {
    test::HookLog log;
    void Update() override { log->push_back("early"); }
};
struct Late : engine::Behaviour {
    test::HookLog log;
    void Update() override { log->push_back("late"); }
};
// Changes the Update list while it is being walked, by adding a component whose order (-10) lies
// before its own.
struct Adder : engine::Behaviour {
    test::HookLog log;
    void Update() override {
        log->push_back("adder");
        // Added during the phase: waits for the next Update phase.
        if (!added) added = GetSceneObject().AddComponent<Early>();
        // Must be set before the next frame, because Early writes through this handle in its first
        // Update.
        added->log = log;
    }
    Ref<Early> added;
};
// Lower values run first. Adder has no entry and runs between -10 and 10.
ENGINE_EXECUTION_ORDER(Early, -10);
ENGINE_EXECUTION_ORDER(Late, 10);

TEST_F(Objects, UpdateOrderIsExecutionOrderThenCreationAndPhasesUseSnapshots) {
    auto log = test::NewHookLog();
    auto o = SceneObject::Create("O");
    // Created in the reverse of the expected order, so creation order alone could not give the
    // right result.
    o->AddComponent<Late>()->log = log;
    o->AddComponent<Adder>()->log = log;
    o->AddComponent<Early>()->log = log;
    Step();
    // One "early" in the first frame: the component that Adder has just added is not in this
    // phase's snapshot. The second frame has both.
    EXPECT_EQ(*log, (Strings{"early", "adder", "late"}));
    log->clear();
    Step();
    EXPECT_EQ(*log, (Strings{"early", "early", "adder", "late"}));
}

TEST_F(Objects, SearchesFollowPreOrderAndActivity) {
    auto root = SceneObject::Create("Root");
    auto a = SceneObject::Create("A");
    auto hidden = SceneObject::Create("Hidden");
    a->GetTransform().SetParent(&root->GetTransform());
    hidden->GetTransform().SetParent(&root->GetTransform());
    hidden->SetActive(false);
    // Derived also counts as Plain in searches, so there are two matches: one disabled on an
    // active object, one enabled on an inactive object.
    auto inHidden = hidden->AddComponent<Derived>();
    auto inA = a->AddComponent<Plain>();
    inA->SetEnabled(false);

    EXPECT_EQ(root->GetComponentInChildren<Plain>().Get(), inA.Get()) << "disabled components count";
    // Inactive objects are left out unless true is passed, which raises the count from 1 to 2.
    EXPECT_EQ(root->GetComponentsInChildren<Plain>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Plain>(true).size(), 2u);
    // The search upwards begins at the object itself, so it finds its own transform and not
    // Root's.
    EXPECT_EQ(hidden->GetComponentInParent<engine::Transform>().Get(), &hidden->GetTransform());
    EXPECT_EQ(engine::FindObjectOfType<Derived>().Get(), nullptr);
    EXPECT_EQ(engine::FindObjectOfType<Derived>(true).Get(), inHidden.Get());
    EXPECT_EQ(engine::FindObjectsOfType<Plain>(true).size(), 2u);
    // Find goes by name or path and reaches inactive children too; a missing step in the path
    // gives null.
    EXPECT_EQ(root->GetTransform().Find("Hidden"), &hidden->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("Nope/A"), nullptr);
}

TEST_F(Objects, EngineObjectsAreMadeOnlyOnTheMainThread) {
    auto o = SceneObject::Create("O");
    std::vector<std::string> messages;
    std::thread worker([&] {
        // Catches inside the worker, since an exception that leaves a thread's function ends the
        // whole process.
        auto attempt = [&](auto fn) {
            try {
                fn();
            } catch (const engine::InvalidOperationException& e) {
                messages.push_back(e.what());
            }
        };
        attempt([&] { SceneObject::Create("X"); });
        attempt([&] { o->AddComponent<Plain>(); });
        attempt([&] { engine::Destroy(*o); });
    });
    // Joining first makes it valid to read messages here without a lock.
    worker.join();
    EXPECT_EQ(messages, (Strings{"SceneObject::Create can only be called from the main thread",
                                 "AddComponent can only be called from the main thread",
                                 "Destroy can only be called from the main thread"}));
    // The refused Destroy left the object alive.
    EXPECT_TRUE(o);
}

TEST_F(Objects, RegistryCreatesByName) {
    ENGINE_COMPONENT(Plain, "test::Plain");
    auto o = SceneObject::Create("O");
    auto c = engine::ComponentRegistry::Create(*o, "test::Plain");
    ASSERT_TRUE(c.As<Plain>().IsSet());
    EXPECT_EQ(engine::ComponentRegistry::NameOf(*c), "test::Plain");
    // An unknown name gives an unset Ref and a logged error instead of an exception.
    EXPECT_FALSE(engine::ComponentRegistry::Create(*o, "test::Missing").IsSet());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "'test::Missing' is not registered"));
    auto rect = engine::ComponentRegistry::Create(*o, "engine::RectTransform");
    // A RectTransform made by name takes the place that GetRectTransform reads, instead of being
    // an extra component beside it.
    EXPECT_EQ(rect.Get(), o->GetRectTransform());
}

}  // namespace

namespace {

struct Ticker : engine::Behaviour {
    // Must be set before the first frame, as Update writes through it without a check.
    int* ticks = nullptr;
    void Update() override { ++*ticks; }
};

// A scene-less object dropped without Destroy must leave no dangling entry in the frame lists.
TEST_F(Objects, ObjectReleasedWithoutDestroyLeavesTheFrameLoop) {
    int ticks = 0;
    {
        // The block holds the references to this object; leaving it releases the object with no
        // Destroy call.
        auto loose = engine::detail::NewLooseSceneObject("Loose");
        auto ticker = loose->AddComponent<Ticker>();
        ticker->ticks = &ticks;
        Step();
        EXPECT_EQ(ticks, 1) << "a loose object updates while it lives";
    }
    // Three more frames would raise the count, or touch freed memory, if the component were still
    // in the Update list.
    StepFrames(3);
    EXPECT_EQ(ticks, 1);
}

}  // namespace

namespace {

// A child kept by a Ref outlives a parent dropped without Destroy.
TEST_F(Objects, ChildOutlivingItsParentBecomesARoot) {
    // Declared outside the block so that it outlives the parent, which is released at the closing
    // brace.
    Ref<SceneObject> child;
    {
        auto parent = engine::detail::NewLooseSceneObject("Parent");
        auto made = engine::detail::NewLooseSceneObject("Child");
        made->GetTransform().SetParent(&parent->GetTransform());
        ASSERT_EQ(made->GetTransform().Parent(), &parent->GetTransform());
        child = made;
    }
    // The dying parent must clear the child's link, or Parent would return a pointer to a released
    // object. The path then starts at the child.
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
    EXPECT_EQ(child->Path(), "/Child");
}

// Objects nobody owns (on the stack, say) must not give a Ref that outlives them unnoticed.
TEST_F(Objects, RefToAnObjectTheEngineDoesNotOwnStaysUnset) {
    struct Asset : engine::Object {};
    Asset loose;
    // The name is set so that the error can be matched to this object.
    loose.SetName("Loose");
    Ref<Asset> ref(&loose);
    EXPECT_FALSE(ref.IsSet());
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "'Loose'")) << log().Dump();

    auto owned = std::make_shared<Asset>();
    Ref<Asset> shared(owned.get());
    EXPECT_TRUE(shared.IsSet());
    // One count for owned and one for the Ref: it joins the existing ownership instead of starting
    // a second one, which would free the object twice.
    EXPECT_EQ(owned.use_count(), 2);
}

}  // namespace

// Animator passes: transitions, behaviours, clip events, parameters, overrides.
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/event_receiver.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/resources/resources.h"
#include "engine/ui/graphic.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::anim;

// Shared record of callbacks in call order. RecordingBehaviour and Receiver append to it and the
// tests compare the whole vector, so a missing, extra or reordered call fails. It is a global
// because the animator creates the behaviours from JSON, which leaves a test no instance to ask.
std::vector<std::string> g_Log;

// Writes each state callback to g_Log as "label:event". Controllers in JSON attach it through
// "type", using the name registered below, and tell instances apart by the label.
class RecordingBehaviour : public StateBehaviour {
public:
    // Binds the "label" key under "fields" in the controller JSON to the member, so each attached
    // behaviour logs under its own name.
    void Fields(FieldVisitor& v) override { v("label", label); }
    void OnStateEnter(Animator&, const StateInfo&, int) override { g_Log.push_back(label + ":enter"); }
    void OnStateUpdate(Animator&, const StateInfo&, int) override { g_Log.push_back(label + ":update"); }
    void OnStateExit(Animator&, const StateInfo&, int) override { g_Log.push_back(label + ":exit"); }
    // Besides logging, this changes a parameter during the pass.
    // MachineEnterRunsBeforeEntryTransitions relies on the value 2 being in place before the entry
    // conditions are tested.
    void OnStateMachineEnter(Animator& a, int) override {
        g_Log.push_back(label + ":machine");
        a.SetInteger("RandomValue", 2);
    }
    std::string label;
};
ENGINE_STATE_BEHAVIOUR(RecordingBehaviour, "test::RecordingBehaviour");

// Target for clip events, found by function name. It covers two handler signatures: OnStep takes
// just the event's string parameter, while OnHalf takes the whole AnimationEvent and picks out the
// int.
class Receiver : public Behaviour {
public:
    void OnStep(const std::string& s) { g_Log.push_back("step:" + s); }
    void OnHalf(const AnimationEvent& e) { g_Log.push_back("half:" + std::to_string(e.intParameter)); }
};
ENGINE_METHOD(Receiver, OnStep);
ENGINE_ANIMATION_EVENT(Receiver, OnHalf);

// Controller shared by most tests here. Idle and Run play the same looping clip, which holds
// localPosition.x at 1, while Jump and Done play Hop, which is 0.5 s long and has no curves. Jump
// can be entered from any state and goes back to Idle at exit time 1, one full length of Hop. Done
// has no transition of its own. Thresholds and the order of the transitions matter to the cases
// below.
const char* kLocomotion = R"({
  "parameters": [
    {"name": "Jump", "kind": "Trigger"}, {"name": "Speed", "kind": "Float"},
    {"name": "Grounded", "kind": "Bool"}, {"name": "Mode", "kind": "Int"}],
  "clips": [
    {"name": "Idle", "length": 1, "loop": true,
     "curves": [{"type": "Transform", "property": "localPosition.x",
                 "curve": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1}]}}]},
    {"name": "Hop", "length": 0.5}],
  "stateMachine": {
    "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Idle"},
               {"name": "Jump", "clip": "Hop"}, {"name": "Done", "clip": "Hop"}],
    "anyStateTransitions": [{"destination": "Jump", "conditions": [{"mode": "If", "parameter": "Jump"}]}],
    "transitions": [
      {"source": "Idle", "destination": "Run", "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.5}]},
      {"source": "Run", "destination": "Idle", "conditions": [{"mode": "Less", "parameter": "Speed", "threshold": 0.5}]},
      {"source": "Run", "destination": "Done", "conditions": [{"mode": "If", "parameter": "Grounded"}]},
      {"source": "Idle", "destination": "Done", "conditions": [{"mode": "Equals", "parameter": "Mode", "threshold": 2}]},
      {"source": "Jump", "destination": "Idle", "hasExitTime": true, "exitTime": 1}]
  }
})";

// Clears the shared log before each test and keeps the animated object in a member, so that tests
// can add components to it, deactivate it or read its transform.
class AnimatorTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        g_Log.clear();
    }
    // Builds the controller from JSON and sets it on a new animator without stepping. Parameters
    // can therefore be written before the first pass, and components added before any clip event
    // is due.
    Ref<Animator> Make(const char* json) {
        object = SceneObject::Create("Bird");
        auto a = object->AddComponent<Animator>();
        a->SetController(Ref<RuntimeController>(Controller::FromJson(json, "Locomotion")));
        return a;
    }
    Ref<SceneObject> object;
};

// One row of the transition table: act changes parameters and steps the runtime itself, then the
// current state and the Jump trigger are compared with the expected values.
struct TransitionCase {
    const char* name;
    std::function<void(Animator&, Runtime&)> act;
    const char* state;
    bool jumpStillSet;
};

class TransitionTable : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTable, EndsInState) {
    auto a = Make(kLocomotion);
    // Run one pass with default parameters first, so that act starts from Idle. Without it the
    // first pass would enter Idle and could already take a transition, as
    // ParametersKeptWhileInactiveAndRestartAtDefault shows with Run.
    Step(0.1f);
    GetParam().act(*a, runtime());
    EXPECT_TRUE(a->CurrentState().Is(GetParam().state)) << "in " << a->CurrentState().Name();
    // A trigger can be read as a bool: true while pending, false once a transition has consumed it
    // or ResetTrigger has cleared it.
    EXPECT_EQ(a->GetBool("Jump"), GetParam().jumpStillSet);
}

// The exit time rows rest on Hop lasting 0.5 s: four frames of 0.1 s cover at most 0.4 s of it, so
// Jump holds, while seven frames pass the end and return to Idle. AnyStateFirst makes two
// transitions possible at once and expects the any-state one to win. The row name becomes part of
// the test name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Animator, TransitionTable,
    ::testing::Values(
        TransitionCase{"Greater", [](Animator& a, Runtime& t) { a.SetFloat("Speed", 1), t.Step(0.1f); },
                       "Run", false},
        TransitionCase{"LessBack",
                       [](Animator& a, Runtime& t) {
                           // Each change gets its own step: 1 > 0.5 leads from Idle to Run, then 0
                           // < 0.5 leads back. With a single step after both writes the animator
                           // would never leave Idle, and the row would prove nothing.
                           a.SetFloat("Speed", 1), t.Step(0.1f), a.SetFloat("Speed", 0), t.Step(0.1f);
                       },
                       "Idle", false},
        TransitionCase{"TriggerConsumed", [](Animator& a, Runtime& t) { a.SetTrigger("Jump"), t.Step(0.1f); },
                       "Jump", false},
        TransitionCase{
            "AnyStateFirst",
            [](Animator& a, Runtime& t) { a.SetFloat("Speed", 1), a.SetTrigger("Jump"), t.Step(0.1f); },
            "Jump", false},
        TransitionCase{
            "ResetTrigger",
            [](Animator& a, Runtime& t) { a.SetTrigger("Jump"), a.ResetTrigger("Jump"), t.Step(0.1f); },
            "Idle", false},
        TransitionCase{"BeforeExitTime",
                       [](Animator& a, Runtime& t) { a.SetTrigger("Jump"), t.StepFrames(4, 0.1f); }, "Jump",
                       false},
        TransitionCase{"AfterExitTime",
                       [](Animator& a, Runtime& t) { a.SetTrigger("Jump"), t.StepFrames(7, 0.1f); }, "Idle",
                       false},
        TransitionCase{"EqualsHolds", [](Animator& a, Runtime& t) { a.SetInteger("Mode", 2), t.Step(0.1f); },
                       "Done", false},
        TransitionCase{"EqualsFails", [](Animator& a, Runtime& t) { a.SetInteger("Mode", 3), t.Step(0.1f); },
                       "Idle", false},
        TransitionCase{"OnePerPass",
                       [](Animator& a, Runtime& t) {
                           // Both Idle to Run and Run to Done have their conditions met, but a
                           // pass takes one transition, so a single step stops in Run.
                           a.SetFloat("Speed", 1), a.SetBool("Grounded", true), t.Step(0.1f);
                       },
                       "Run", false},
        TransitionCase{"NextPassGoesOn",
                       [](Animator& a, Runtime& t) {
                           // Same parameters with a second pass. Speed is still 1, so Run to Idle
                           // does not hold, and Grounded moves the animator on to Done.
                           a.SetFloat("Speed", 1), a.SetBool("Grounded", true), t.StepFrames(2, 0.1f);
                       },
                       "Done", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Entering a sub-machine must call its behaviours before it chooses the entry state. RandomValue
// starts at 0, which matches neither entry condition, so testing them too early would fall back to
// the default state A. The callback sets it to 2, which selects B.
TEST_F(AnimatorTest, MachineEnterRunsBeforeEntryTransitions) {
    auto a = Make(R"({
      "parameters": [{"name": "Go", "kind": "Trigger"}, {"name": "RandomValue", "kind": "Int"}],
      "stateMachine": {
        "defaultState": "Start",
        "states": [{"name": "Start", "behaviours": [{"type": "test::RecordingBehaviour", "fields": {"label": "Start"}}]}],
        "stateMachines": [{
          "name": "Sub", "defaultState": "A",
          "behaviours": [{"type": "test::RecordingBehaviour", "fields": {"label": "Sub"}}],
          "states": [{"name": "A", "behaviours": [{"type": "test::RecordingBehaviour", "fields": {"label": "A"}}]},
                     {"name": "B", "behaviours": [{"type": "test::RecordingBehaviour", "fields": {"label": "B"}}]}],
          "entryTransitions": [
            {"destination": "A", "conditions": [{"mode": "Equals", "parameter": "RandomValue", "threshold": 1}]},
            {"destination": "B", "conditions": [{"mode": "Equals", "parameter": "RandomValue", "threshold": 2}]}]}],
        "transitions": [{"source": "Start", "destination": "Sub", "conditions": [{"mode": "If", "parameter": "Go"}]}]
      }})");
    // The first pass enters and updates Start. Go is set only afterwards, so the entry and the
    // transition land in separate passes.
    Step();
    a->SetTrigger("Go");
    Step();
    // The second pass logs no further Start:update: the state being left gets its exit, and the
    // state entered is updated in the same pass.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Start:enter", "Start:update", "Start:exit", "Sub:machine",
                                               "B:enter", "B:update"}));
    // Is also accepts a full path of layer, machine and state. The JSON names no layer, so "Base
    // Layer" comes from the engine.
    EXPECT_TRUE(a->CurrentState().Is("Base Layer.Sub.B"));
}

// Events fire once per loop of the clip, and a function that no component offers is reported once
// rather than in each cycle.
TEST_F(AnimatorTest, ClipEventsOncePerCycleAndMissingReceiverOnce) {
    auto a = Make(R"({
      "clips": [{"name": "Flap", "length": 1, "loop": true, "events": [
        {"time": 0, "functionName": "OnStep", "stringParameter": "a"},
        {"time": 0.5, "functionName": "OnHalf", "intParameter": 7},
        {"time": 0.75, "functionName": "Nobody"}]}],
      "stateMachine": {"states": [{"name": "Fly", "clip": "Flap"}]}})");
    // Added before the first step, because the event at time 0 is due in the very first frame.
    object->AddComponent<Receiver>();
    StepFrames(24, 0.1f);  // [0, 2.4)
    // In 2.4 s the event at 0 is due at 0, 1 and 2 s, and the one at 0.5 at 0.5 and 1.5 s; the
    // next would be at 2.5 s.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"step:a", "half:7", "step:a", "half:7", "step:a"}));
    // Nobody came due at 0.75 and 1.75 s, yet only one error is logged.
    EXPECT_EQ(log().Count(LogType::Error), 1);
    EXPECT_TRUE(log().Contains(LogType::Error, "'Nobody'"));

    // An edit of the shared clip reaches the animator.
    g_Log.clear();
    AnimationEvent edited;
    edited.time = 0.5f;
    edited.functionName = "OnStep";
    edited.stringParameter = "b";
    // SetEvents replaces the whole list. The ten frames that follow run from 2.4 to 3.4 s and pass
    // the half-way point once, at 2.5 s. The old event at time 0 would have been due at 3 s, so
    // its absence shows that it is gone.
    a->CurrentClip()->SetEvents({edited});
    StepFrames(10, 0.1f);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"step:b"}));
}

// Deactivating the object keeps the parameters but not the state: on activation the animator
// starts again from the default state with the values written in the meantime.
TEST_F(AnimatorTest, ParametersKeptWhileInactiveAndRestartAtDefault) {
    auto a = Make(kLocomotion);
    a->SetFloat("Speed", 1);
    Step(0.1f);
    ASSERT_TRUE(a->CurrentState().Is("Run"));
    object->SetActive(false);
    a->SetTrigger("Jump");
    a->SetFloat("Speed", 0.25f);
    // No passes may run while the object is inactive; otherwise the any-state transition would
    // consume the trigger.
    StepFrames(3, 0.1f);
    EXPECT_TRUE(a->GetBool("Jump"));
    object->SetActive(true);
    EXPECT_TRUE(a->CurrentState().Is("Idle"));  // before the first pass: the default
    // The trigger set while inactive takes effect in the first pass after activation.
    Step(0.1f);
    EXPECT_TRUE(a->CurrentState().Is("Jump"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
}

// Calls stored in scene events reach the animator by method name, with the parameter name and
// value either stored in the call or passed by the event.
TEST_F(AnimatorTest, SceneEventsSetParametersByName) {
    auto a = Make(kLocomotion);
    // Builds a stored call whose target is the scene object; the type name picks the component on
    // it. set fills in the stored arguments and may be null when the event supplies them.
    auto wire = [&](const char* method, PersistentMode mode, std::function<void(PersistentArguments&)> set) {
        PersistentCall c;
        c.m_Target = object;
        c.m_TargetType = "engine::anim::Animator";
        c.m_MethodName = method;
        c.m_Mode = mode;
        if (set) set(c.m_Arguments);
        return c;
    };
    SceneEvent<> e;
    // Constants mode takes the parameter name from the string argument and the value from the
    // argument of the matching type.
    e.AddPersistentCall(wire("SetFloat", PersistentMode::Constants, [](PersistentArguments& p) {
        p.m_StringArgument = "Speed";
        p.m_FloatArgument = 0.75f;
    }));
    e.AddPersistentCall(wire("SetInteger", PersistentMode::Constants, [](PersistentArguments& p) {
        p.m_StringArgument = "Mode";
        p.m_IntArgument = 2;
    }));
    e.AddPersistentCall(wire("SetTrigger", PersistentMode::String, [](PersistentArguments& p) {
        p.m_StringArgument = "Jump";
    }));
    e.Invoke();
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.75f);
    EXPECT_EQ(a->GetInteger("Mode"), 2);
    // Invoke changes the parameters at once, and since no step has run, the trigger is still
    // pending.
    EXPECT_TRUE(a->GetBool("Jump"));

    // The event's own (name, value) pair, as a character's pogo event passes it.
    SceneEvent<std::string, bool> pogo;
    pogo.AddPersistentCall(wire("SetBool", PersistentMode::EventDefined, nullptr));
    pogo.Invoke("Grounded", true);
    EXPECT_TRUE(a->GetBool("Grounded"));
    // An unknown parameter name would have logged a warning, so zero means every name above was
    // found.
    EXPECT_EQ(log().Count(LogType::Warning), 0);
}

// Reading a missing parameter gives false or 0, and writing one does not create it. "Nope" is used
// three times and "Other" once, which makes two warnings, one for each name.
TEST_F(AnimatorTest, MissingParameterWarnsOncePerName) {
    auto a = Make(kLocomotion);
    EXPECT_FALSE(a->GetBool("Nope"));
    a->SetBool("Nope", true);
    EXPECT_FALSE(a->GetBool("Nope"));
    EXPECT_EQ(a->GetInteger("Other"), 0);
    EXPECT_EQ(log().Count(LogType::Warning), 2);
}

TEST_F(AnimatorTest, OverrideSwapsClipsByName) {
    auto base = Controller::FromJson(kLocomotion, "Locomotion");
    auto red = Clip::FromJson(R"({"name": "IdleRed", "length": 1, "loop": true, "curves": [
        {"type": "Transform", "property": "localPosition.x",
         "curve": {"keys": [{"time": 0, "value": 5}, {"time": 1, "value": 5}]}}]})",
                              "IdleRed");
    // Overrides are keyed by the name of the clip in the base controller, so "Idle" is the key
    // although the replacement is called IdleRed.
    auto over = std::make_shared<OverrideController>(Ref<Controller>(base));
    over->SetOverride("Idle", Ref<Clip>(red));

    object = SceneObject::Create("Bird");
    auto a = object->AddComponent<Animator>();
    a->SetController(Ref<RuntimeController>(base));
    Step(0.1f);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().x, 1);
    a->SetFloat("Speed", 1);
    a->SetController(Ref<RuntimeController>(over));
    // Setting a controller discards the current values, even when the new one wraps the same base:
    // Speed falls from 1 to 0, and the next step stays in Idle.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);  // the new controller's defaults
    Step(0.1f);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().x, 5);
    // The list keeps the base's two clips and their order, with the override in Idle's place.
    // Assert the size first, since the next line indexes it.
    ASSERT_EQ(a->Clips().size(), 2u);
    EXPECT_EQ(a->Clips()[0]->Name(), "IdleRed");
    EXPECT_EQ(a->CurrentClip()->Name(), "IdleRed");
}

TEST_F(AnimatorTest, LoadsFilesAndStartsAtCycleOffset) {
    Resources::SetRoot(std::string(TIBBY_TEST_FIXTURES) + "/anim/Resources");
    auto controller = Resources::Load<Controller>("Anim/Button");
    ASSERT_TRUE(controller.IsSet());
    object = SceneObject::Create("Button");
    // The child exists before the controller is set, so the step can be checked on both objects:
    // the button's scale and the label's alpha.
    auto label = SceneObject::Create("Label");
    label->GetTransform().SetParent(&object->GetTransform());
    auto group = label->AddComponent<ui::CanvasGroup>();
    auto a = object->AddComponent<Animator>();
    a->SetController(controller);

    Step(0.25f);  // from the offset 0.25 to 0.5
    EXPECT_TRUE(a->CurrentState().HasTag("Waiting"));
    // The cycle offset shifts the starting point, so 0.25 s of playing from 0.25 ends at 0.5
    // rather than 0.25.
    EXPECT_NEAR(a->CurrentState().NormalisedTime(), 0.5f, 1e-5);
    EXPECT_NEAR(object->GetTransform().LocalScale().x, 1.5f, 1e-4);
    EXPECT_EQ(group->Alpha(), 0);
    a->SetTrigger("Press");
    Step(0.1f);
    EXPECT_TRUE(a->CurrentState().Is("Pressed"));
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().y, 0.5f);

    auto red = Resources::Load<OverrideController>("Anim/ButtonRed");
    ASSERT_TRUE(red.IsSet());
    a->SetController(red);
    std::vector<std::string> names;
    for (auto& c : a->Clips()) names.push_back(c->Name());
    // The override loaded from its file resolves its base as well, and Clips gives the names after
    // replacement, in the controller's order.
    EXPECT_EQ(names, (std::vector<std::string>{"PulseFast", "Squash"}));

    // A damaged file gives an unset reference and a logged error with the resource path, not an
    // exception.
    EXPECT_FALSE(Resources::Load<Controller>("Anim/Broken").IsSet());
    EXPECT_TRUE(log().Contains(LogType::Error, "Animator controller 'Anim/Broken'"));
}

}  // namespace

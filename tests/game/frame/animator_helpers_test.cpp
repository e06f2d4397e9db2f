// The decorative bird's idle actions and the random start of animator parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/anim/state_behaviour.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "game/frame/animation_events.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::anim::Animator;

// Global because the recorder is created from the controller's data and has no link to the test. A
// test that reads it clears it first.
std::vector<int> g_Actions;

// Sits on the Act state and notes ActionIndex on entry, so it shows both that an action began and
// which one was chosen by then.
class ActionRecorder : public engine::anim::StateBehaviour {
public:
    void OnStateEnter(Animator& a, const engine::anim::StateInfo&, int) override {
        g_Actions.push_back(a.GetInteger("ActionIndex"));
    }
};
// The name must match the behaviour's type in the controller text below, or the state gets no
// recorder.
ENGINE_STATE_BEHAVIOUR(ActionRecorder, "test::ActionRecorder");

// Action leads from Idle to Act, which returns by itself after its 0.01 s clip. FlyOut leads from
// Idle to Away, which has no way out. ActionIndex starts at -1, so an action begun without
// choosing an index is recorded outside the valid range.
const char* kBird = R"({
  "parameters": [{"name": "ActionIndex", "kind": "Int", "default": -1}, {"name": "Action", "kind": "Trigger"},
                 {"name": "FlyOut", "kind": "Trigger"}, {"name": "Speed", "kind": "Float"}, {"name": "Offset", "kind": "Float"}],
  "clips": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Peck", "length": 0.01}],
  "stateMachine": {"defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Idle"},
      {"name": "Act", "clip": "Peck", "behaviours": [{"type": "test::ActionRecorder"}]},
      {"name": "Away", "clip": "Peck"}],
    "transitions": [{"source": "Idle", "destination": "Act", "conditions": [{"mode": "If", "parameter": "Action"}]},
                    {"source": "Act", "destination": "Idle", "hasExitTime": true, "exitTime": 1},
                    {"source": "Idle", "destination": "Away", "conditions": [{"mode": "If", "parameter": "FlyOut"}]}]}
})";

class AnimatorHelpersTest : public test::EngineTest {
protected:
    // Parses the controller anew for each object, so no two animators in a test share one.
    Ref<Animator> MakeAnimator(SceneObject& obj) {
        auto a = obj.AddComponent<Animator>();
        a->SetController(Ref<engine::anim::RuntimeController>(engine::anim::Controller::FromJson(kBird, "Bird")));
        return a;
    }
};

// The cycles are called by hand, without waiting for the 1 s clip. Three frames after each give
// the trigger time to lead into Act and the short clip time to end, so that the bird is idle again
// for the next cycle.
TEST_F(AnimatorHelpersTest, BirdActsAfterEverySecondIdleCycle) {
    g_Actions.clear();
    Ref<SceneObject> obj = SceneObject::Create("Bird");
    auto animator = MakeAnimator(*obj);
    auto bird = obj->AddComponent<BirdController>();
    std::vector<size_t> after;
    for (int cycle = 1; cycle <= 6; ++cycle) {
        bird->AnimationCycle();
        StepFrames(3);
        // One entry per cycle that brought an action. Two actions in one cycle would leave the
        // list behind and add the following cycle too, which the comparison would catch.
        if (g_Actions.size() > after.size()) after.push_back(size_t(cycle));
    }
    EXPECT_EQ(after, (std::vector<size_t>{2, 4, 6}));
    // The choice is random, so the range 0 to 2 is checked and not a sequence.
    for (int index : g_Actions) EXPECT_TRUE(index >= 0 && index < 3) << index;

    bird->GetOut();
    StepFrames(2);
    EXPECT_TRUE(animator->CurrentState().Is("Away"));
}

// Repeated twenty times because the values are drawn at random and one draw could fall inside the
// range by luck.
TEST_F(AnimatorHelpersTest, InitParamsDrawFloatsInTheirRangeAndSetTriggers) {
    for (int i = 0; i < 20; ++i) {
        Ref<SceneObject> obj = SceneObject::Create("Prop");
        // Kept inactive while it is put together, so the parameters are drawn after the list is
        // filled and not from an empty one.
        obj->SetActive(false);
        auto animator = MakeAnimator(*obj);
        auto init = obj->AddComponent<AnimatorInitParams>();
        init->m_Animator = animator;
        // Type and range are left at their defaults, which must give a float from 0.5 to 1.
        AnimatorInitParams::Parameter speed;
        speed.m_Name = "Speed";
        AnimatorInitParams::Parameter offset;
        offset.m_Name = "Offset";
        offset.m_ParameterType = AnimatorInitParams::ParameterType::Offset;
        offset.m_MinRandomRange = 2;
        offset.m_MaxRandomRange = 3;
        AnimatorInitParams::Parameter fly;
        fly.m_Name = "FlyOut";
        fly.m_ParameterType = AnimatorInitParams::ParameterType::Trigger;
        init->m_Parameters = {speed, offset, fly};
        obj->SetActive(true);
        StepFrames(2);
        EXPECT_GE(animator->GetFloat("Speed"), 0.5f);
        EXPECT_LE(animator->GetFloat("Speed"), 1);
        EXPECT_GE(animator->GetFloat("Offset"), 2);
        EXPECT_LE(animator->GetFloat("Offset"), 3);
        // Away can be reached from Idle by FlyOut alone, so being there proves that the trigger
        // was set.
        EXPECT_TRUE(animator->CurrentState().Is("Away"));
        engine::Destroy(*obj);
    }
}

}  // namespace

// Lifecycle table: an operation and the hook sequence it must produce.
#include "engine/core/lifecycle.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using test::HookLog;
using test::HookRecorder;
using Strings = std::vector<std::string>;

// What a case gets to work with: the shared log and a way to run one frame, so that the table can
// live outside the fixture that owns Step.
struct Ctx {
    HookLog hooks;
    std::function<void()> step;
};

// The cases push "--" into the log as a divider. It separates hooks fired inside a call from those
// that wait for a later step or call.
struct LifecycleCase {
    const char* name;
    std::function<void(Ctx&)> run;
    Strings expected;
};

// A recorder on a new object, not recording per-frame hooks.
Ref<HookRecorder> Quiet(const std::string& name, Ctx& c, std::function<void(HookRecorder&)> configure = {},
                        bool active = true) {
    // The configuration is passed to Make instead of being applied to its result, because on an
    // active object Awake and OnEnable have already run when Make returns. Callbacks for Awake
    // would come too late.
    return HookRecorder::Make(
        name, c.hooks,
        [configure](HookRecorder& r) {
            r.RecordFrameHooks(false);
            if (configure) configure(r);
        },
        active);
}

const LifecycleCase kCases[] = {
    {"AddComponentOnActiveObject",
     [](Ctx& c) {
         auto o = SceneObject::Create("A");
         HookRecorder::SetDefaultLog(c.hooks);  // a recorder records before any Setup
         // Awake and OnEnable fire inside AddComponent, before a log could be handed to the new
         // recorder; hence the default log one line up.
         auto r = o->AddComponent<HookRecorder>();
         c.hooks->push_back("--");
         // Must come before the step, or that frame's Update would be recorded too.
         r->RecordFrameHooks(false);
         c.step();
     },
     {"A:Awake", "A:OnEnable", "--", "A:Start"}},
    {"ActivateInactiveObject",
     [](Ctx& c) {
         // Made inactive, so nothing is logged before the first divider; Awake waits for the
         // activation.
         auto r = Quiet("A", c, {}, false);
         c.hooks->push_back("--");
         r->GetSceneObject().SetActive(true);
         c.hooks->push_back("--");
         c.step();
     },
     {"--", "A:Awake", "A:OnEnable", "--", "A:Start"}},
    {"DeactivateTwiceThenReactivate",
     [](Ctx& c) {
         auto r = Quiet("A", c);
         c.step();
         auto& o = r->GetSceneObject();
         // Repeated calls with the same value fire nothing, so four calls give one OnDisable and
         // one OnEnable. Start has already run and does not come again.
         o.SetActive(false);
         o.SetActive(false);
         o.SetActive(true);
         o.SetActive(true);
         c.step();
     },
     {"A:Awake", "A:OnEnable", "A:Start", "A:OnDisable", "A:OnEnable"}},
    {"SetEnabledOffOnAgain",
     [](Ctx& c) {
         auto r = Quiet("A", c);
         r->SetEnabled(false);
         r->SetEnabled(false);
         c.step();  // no Start while disabled
         r->SetEnabled(true);
         r->SetEnabled(true);
         c.step();
     },
     {"A:Awake", "A:OnEnable", "A:OnDisable", "A:OnEnable", "A:Start"}},
    {"DisabledComponentGetsAwakeOnly",
     [](Ctx& c) {
         auto o = SceneObject::Create("A");
         // The object is inactive while the recorder is set up and disabled, which holds Awake
         // back. Activation then gives Awake, but the disabled component gets neither OnEnable nor
         // Start.
         o->SetActive(false);
         auto r = o->AddComponent<HookRecorder>();
         r->Setup(c.hooks).RecordFrameHooks(false);
         r->SetEnabled(false);
         o->SetActive(true);
         c.step();
     },
     {"A:Awake"}},
    {"DestroyInAwake",
     [](Ctx& c) {
         // A component destroyed in its own Awake gets no OnEnable, and so no OnDisable either.
         // OnDestroy waits for the end of the frame; the second step shows that nothing follows
         // it.
         Quiet("A", c,
               [](HookRecorder& r) { r.On("Awake", [](HookRecorder& self) { engine::Destroy(self); }); });
         c.hooks->push_back("--");
         c.step();
         c.step();
     },
     {"A:Awake", "--", "A:OnDestroy"}},
    {"DestroyObjectInAwake",
     [](Ctx& c) {
         Quiet("A", c, [](HookRecorder& r) {
             r.On("Awake", [](HookRecorder& self) { engine::Destroy(self.GetSceneObject()); });
         });
         c.step();
     },
     {"A:Awake", "A:OnDestroy"}},
    {"DeactivateInAwake",
     [](Ctx& c) {
         auto r = Quiet("A", c, [](HookRecorder& r) {
             // The object is inactive by the time Awake returns, so OnEnable and Start are held
             // back. Activating it later gives both, without a second Awake.
             r.On("Awake", [](HookRecorder& self) { self.GetSceneObject().SetActive(false); });
         });
         c.step();
         c.hooks->push_back("--");
         r->GetSceneObject().SetActive(true);
         c.step();
     },
     {"A:Awake", "--", "A:OnEnable", "A:Start"}},
    {"DestroyParentAtFrameEnd",
     [](Ctx& c) {
         auto p = Quiet("P", c);
         auto ch = Quiet("C", c);
         ch->GetTransform().SetParent(&p->GetTransform());
         c.step();
         engine::Destroy(p->GetSceneObject());
         // The Ref tests false from the Destroy call on, although no hook has run yet and the
         // child can still be used until the step.
         c.hooks->push_back(p ? "alive" : "tests destroyed");
         c.hooks->push_back(ch->GetSceneObject().ActiveSelf() ? "usable" : "?");
         // The whole tree gets OnDisable first, parent before child, and then OnDestroy in the
         // same order.
         c.step();
     },
     {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:Start", "C:Start", "tests destroyed", "usable",
      "P:OnDisable", "C:OnDisable", "P:OnDestroy", "C:OnDestroy"}},
    {"DestroyImmediateParent",
     [](Ctx& c) {
         auto p = Quiet("P", c);
         auto ch = Quiet("C", c);
         ch->GetTransform().SetParent(&p->GetTransform());
         // The hooks run inside this call, so the step after the divider has nothing left to
         // record.
         engine::DestroyImmediate(p->GetSceneObject());
         c.hooks->push_back("--");
         c.step();
     },
     {"P:Awake", "P:OnEnable", "C:Awake", "C:OnEnable", "P:OnDisable", "C:OnDisable", "P:OnDestroy",
      "C:OnDestroy", "--"}},
    {"ReparentUnderInactiveParent",
     [](Ctx& c) {
         auto p = SceneObject::Create("P");
         p->SetActive(false);
         auto ch = Quiet("C", c);
         // Moving under an inactive parent makes the child inactive in the hierarchy and fires
         // OnDisable; moving back to the root fires OnEnable. No step runs, so Start is absent.
         ch->GetTransform().SetParent(&p->GetTransform());
         ch->GetTransform().SetParent(nullptr);
     },
     {"C:Awake", "C:OnEnable", "C:OnDisable", "C:OnEnable"}},
    {"InstantiateActiveTemplate",
     [](Ctx& c) {
         auto original = SceneObject::Create("T");
         original->SetActive(false);
         // The setting carries over to the copy: its hooks appear in the expected list, but no
         // Update does.
         original->AddComponent<HookRecorder>()->RecordFrameHooks(false);
         auto child = SceneObject::Create("TC");
         child->GetTransform().SetParent(&original->GetTransform());
         child->AddComponent<HookRecorder>()->RecordFrameHooks(false);
         original->SetActive(true);  // no default log yet: records nothing
         HookRecorder::SetDefaultLog(c.hooks);
         c.hooks->push_back("--");
         auto copy = engine::Instantiate(*original);
         c.hooks->push_back("--");
         // The originals have not started yet either, so this one frame logs two pairs of Start,
         // one for the original tree and one for the copy.
         c.step();
     },
     {"--", "T:Awake", "T:OnEnable", "TC:Awake", "TC:OnEnable", "--", "T:Start", "TC:Start", "T:Start",
      "TC:Start"}},
    {"InstantiateInactiveTemplate",
     [](Ctx& c) {
         HookRecorder::SetDefaultLog(c.hooks);
         auto original = SceneObject::Create("T");
         original->SetActive(false);
         original->AddComponent<HookRecorder>()->RecordFrameHooks(false);
         // The copy of an inactive object is inactive too. It gets nothing from the step and wakes
         // when it is activated itself.
         auto copy = engine::Instantiate(*original);
         c.step();
         c.hooks->push_back("--");
         copy->SetActive(true);
     },
     {"--", "T:Awake", "T:OnEnable"}},
    {"SceneLoadWithActiveAndInactiveObjects",
     [](Ctx& c) {
         test::SceneBuilder b("Level");
         // A local copy of the log handle, so that the setup functions stored in the builder do
         // not refer back to the context.
         auto hooks = c.hooks;
         auto setup = [hooks](HookRecorder& r) { r.Setup(hooks).RecordFrameHooks(false); };
         auto& a = b.Root("A").With<HookRecorder>(setup);
         a.Child("Hidden").Active(false).With<HookRecorder>(setup);
         // Two recorders on one object; the label "B2" tells their lines apart.
         a.Child("B").With<HookRecorder>(setup).With<HookRecorder>(
             [hooks](HookRecorder& r) { r.Setup(hooks, "B2").RecordFrameHooks(false); });
         b.Root("C").With<HookRecorder>(setup);
         b.Register();
         engine::SceneManager::LoadScene("Level");
         // Awake and OnEnable run in this step, in pairs for each component and with parents
         // before children: A, B, B2, then C. Hidden is inactive and logs nothing. Start comes a
         // frame later.
         c.step();
         c.hooks->push_back("--");
         c.step();
     },
     {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "B2:Awake", "B2:OnEnable", "C:Awake", "C:OnEnable",
      "--", "A:Start", "B:Start", "B2:Start", "C:Start"}},
    {"SceneSwitchDestroysOldBeforeBuildingNew",
     [](Ctx& c) {
         auto hooks = c.hooks;
         auto setup = [hooks](HookRecorder& r) { r.Setup(hooks).RecordFrameHooks(false); };
         test::SceneBuilder one("One");
         one.Root("Old").With<HookRecorder>(setup);
         one.Register();
         test::SceneBuilder two("Two");
         two.Root("New").With<HookRecorder>(setup);
         two.Register();
         engine::SceneManager::LoadScene("One");
         // Two steps for each scene: one for the load with Awake and OnEnable, one for Start. Old
         // must get OnDisable and OnDestroy before New wakes.
         c.step();
         c.step();
         engine::SceneManager::LoadScene("Two");
         c.step();
         c.step();
     },
     {"Old:Awake", "Old:OnEnable", "Old:Start", "Old:OnDisable", "Old:OnDestroy", "New:Awake", "New:OnEnable",
      "New:Start"}},
};

class LifecycleTable : public test::EngineTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, RecordsHookSequence) {
    // A fresh log for each case keeps lines from one case out of the next.
    Ctx c{test::NewHookLog(), [this] { Step(); }};
    GetParam().run(c);
    EXPECT_EQ(*c.hooks, GetParam().expected);
}

// Test names come from the name field, so two cases with the same name would clash.
INSTANTIATE_TEST_SUITE_P(Operations, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// A per-frame walk changed by its own hooks: what runs in that frame and the next.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "tests/support/engine_test.h"
#include "tests/support/hook_recorder.h"

namespace {

using engine::Ref;
using test::HookRecorder;
using Strings = std::vector<std::string>;

// The three recorders share one log, so the order of lines across objects is the order in which
// the hooks ran.
struct Walkers {
    test::HookLog log = test::NewHookLog();
    Ref<HookRecorder> a, b, c;
};

struct WalkCase {
    // Doubles as the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs once, inside A's Update of the first recorded frame.
    std::function<void(Walkers&)> duringA;
    Strings firstFrame;
    Strings secondFrame;
};

// In the expected lists, a hook fired by a change stands right after A:Update, because the change
// runs inside that Update. Deferred work comes later: in DestroyALaterOne, B gets no Update and
// its OnDisable and OnDestroy follow C:Update, while DestroyImmediate puts them before it. A
// recorder added during the walk wakes at once, but its Start and first Update wait for the next
// frame.
const WalkCase kCases[] = {
    {"DisableALaterOne",
     [](Walkers& w) { w.b->SetEnabled(false); },
     {"A:Update", "B:OnDisable", "C:Update"},
     {"A:Update", "C:Update"}},
    {"DisableAndEnableALaterOne",
     [](Walkers& w) {
         w.b->SetEnabled(false);
         w.b->SetEnabled(true);
     },
     {"A:Update", "B:OnDisable", "B:OnEnable", "B:Update", "C:Update"},
     {"A:Update", "B:Update", "C:Update"}},
    {"ReEnableItselfAndDeactivateALaterOne",
     [](Walkers& w) {
         w.a->SetEnabled(false);
         w.a->SetEnabled(true);
         w.c->GetSceneObject().SetActive(false);
     },
     {"A:Update", "A:OnDisable", "A:OnEnable", "C:OnDisable", "B:Update"},
     {"A:Update", "B:Update"}},
    {"DestroyALaterOne",
     [](Walkers& w) { engine::Destroy(*w.b); },
     {"A:Update", "C:Update", "B:OnDisable", "B:OnDestroy"},
     {"A:Update", "C:Update"}},
    {"DestroyALaterOneAtOnce",
     [](Walkers& w) { engine::DestroyImmediate(w.b->GetSceneObject()); },
     {"A:Update", "B:OnDisable", "B:OnDestroy", "C:Update"},
     {"A:Update", "C:Update"}},
    {"DestroyItselfAtOnce",
     [](Walkers& w) { engine::DestroyImmediate(w.a->GetSceneObject()); },
     {"A:Update", "A:OnDisable", "A:OnDestroy", "B:Update", "C:Update"},
     {"B:Update", "C:Update"}},
    {"AddANewOne",
     [](Walkers& w) { HookRecorder::Make("D", w.log); },
     {"A:Update", "D:Awake", "D:OnEnable", "B:Update", "C:Update"},
     {"D:Start", "A:Update", "B:Update", "C:Update", "D:Update"}},
    {"AddANewOneAndDestroyItAtOnce",
     [](Walkers& w) { engine::DestroyImmediate(HookRecorder::Make("D", w.log)->GetSceneObject()); },
     {"A:Update", "D:Awake", "D:OnEnable", "D:OnDisable", "D:OnDestroy", "B:Update", "C:Update"},
     {"A:Update", "B:Update", "C:Update"}},
    {"Throw",
     [](Walkers&) { throw std::runtime_error("walk on"); },
     {"A:Update", "B:Update", "C:Update"},
     {"A:Update", "B:Update", "C:Update"}},
};

class HookWalk : public test::EngineTest, public ::testing::WithParamInterface<WalkCase> {};

// Update and the hooks that change the lists; the other per-frame hooks come and go with fixed steps.
Strings Wanted(const Strings& log) {
    // Without this filter, the expected lists would depend on how many fixed steps a frame happens
    // to run.
    Strings out;
    for (const std::string& line : log)
        if (!line.ends_with(":FixedUpdate") && !line.ends_with(":LateUpdate") && !line.ends_with(":OnOverlayGUI"))
            out.push_back(line);
    return out;
}

TEST_P(HookWalk, ChangesDuringAWalk) {
    const WalkCase& tc = GetParam();
    Walkers w;
    // Both flags gate the change: armed keeps it out of the warm-up frame, when B and C have just
    // been made, and done keeps it out of the second recorded frame.
    bool done = false, armed = false;
    // The hook captures this body's locals by reference, so it relies on frames being stepped
    // while they are alive.
    w.a = HookRecorder::Make("A", w.log, [&](HookRecorder& r) {
        r.On("Update", [&](HookRecorder&) {
            if (!armed || done) return;
            // Set before the call, since the Throw case leaves duringA by an exception and would
            // otherwise throw again in the second frame.
            done = true;
            tc.duringA(w);
        });
    });
    w.b = HookRecorder::Make("B", w.log);
    w.c = HookRecorder::Make("C", w.log);
    // The warm-up frame gets Awake, OnEnable and Start out of the way; clearing the log then
    // leaves just the lines of the frames under test.
    Step();
    w.log->clear();
    armed = true;
    Step();
    EXPECT_EQ(Wanted(*w.log), tc.firstFrame);
    w.log->clear();
    Step();
    EXPECT_EQ(Wanted(*w.log), tc.secondFrame);
    // Checked in both directions: the message must be logged in the Throw case and must be absent
    // in the others.
    EXPECT_EQ(log().Contains("walk on"), std::string(tc.name) == "Throw");
}

INSTANTIATE_TEST_SUITE_P(Cases, HookWalk, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// One animation pass over 300 animators, each in a looping state with a
// position curve and a parameter-driven transition (target: under 300 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/runtime.h"

namespace {

using namespace engine;

// Idle and Run play the same clip, so animators in either state sample the same curve. Run is
// entered only when Speed exceeds 0.5. Nothing in the benchmark sets Tap, so its any-state
// transition stays a condition to check. The clip's event names a function for which no receiver
// is added.
const char* kController = R"({
  "parameters": [{"name": "Speed", "kind": "Float"}, {"name": "Tap", "kind": "Trigger"}],
  "clips": [{"name": "Bob", "length": 1, "loop": true,
             "curves": [{"type": "Transform", "property": "localPosition.y",
                         "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}, {"time": 1, "value": 0}]}}],
             "events": [{"time": 0.5, "functionName": "Nobody"}]}],
  "stateMachine": {
    "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Bob"}, {"name": "Run", "clip": "Bob", "speedParameter": "Speed"}],
    "anyStateTransitions": [{"destination": "Idle", "conditions": [{"mode": "If", "parameter": "Tap"}]}],
    "transitions": [
      {"source": "Idle", "destination": "Run", "conditions": [{"mode": "Greater", "parameter": "Speed", "threshold": 0.5}]}]
  }})";

void BM_AnimatorPass(benchmark::State& state) {
    RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    Runtime runtime(options);
    auto controller = Ref<anim::RuntimeController>(anim::Controller::FromJson(kController, "Bench"));
    std::vector<Ref<anim::Animator>> animators;
    for (int i = 0; i < 300; ++i) {
        auto a = SceneObject::Create("Animated")->AddComponent<anim::Animator>();
        a->SetController(controller);
        // Odd animators get Speed 1, above the 0.5 threshold, so 150 qualify for Run and 150 stay
        // in Idle.
        if (i % 2) a->SetFloat("Speed", 1);
        animators.push_back(a);
    }
    // Frames run before timing keep first-frame work out of the result.
    runtime.StepFrames(3);
    // Runs the animation phase alone, not a whole frame. One iteration covers all 300 animators,
    // so 300 us means 1 us each.
    for (auto _ : state) FrameHooks::Run(FramePhase::Animation);
    state.counters["animators"] = static_cast<double>(animators.size());
}
BENCHMARK(BM_AnimatorPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

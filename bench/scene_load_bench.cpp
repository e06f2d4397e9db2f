// Loading a 500-object scene file: parse, build, resolve references, wake;
// and the same load against reading and parsing its JSON alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bench/pair_timer.h"
#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/data/scene_file.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

namespace {

// Times the loading of a generated scene file, once as a whole and once side by side with plain
// reading and parsing of the same file. MakeScene writes the JSON, whose objects each carry a
// BenchMover, so the load has numbers, text, a vector, a list and object references to fill in.
// Both benchmarks write the file to the temporary folder first, load it into a new scene on each
// pass, destroy the objects again and remove the file at the end.
struct BenchMover : engine::Behaviour {
    float speed = 1;
    std::string label;
    engine::Vector3 target;
    engine::Ref<engine::SceneObject> next;
    std::vector<int> steps;
    void Fields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("target", target);
        v("next", next);
        v("steps", steps);
    }
};
// The generated JSON names its components by this string, so the two have to match.
ENGINE_COMPONENT(BenchMover, "bench::Mover");

// 50 roots with 9 children each, every object with one component pointing at its neighbour.
std::string MakeScene() {
    std::string s = "{\"objects\":[";
    for (int r = 0; r < 50; ++r) {
        if (r) s += ',';
        std::string root = "R" + std::to_string(r);
        // Root 3, for example, sits at x 3 and its next is "/R3/C0", a child that comes later in
        // the text, so the reference points forward to an object not yet read.
        s += "{\"name\":\"" + root + "\",\"transform\":{\"position\":[" + std::to_string(r) +
             ",0,0]},\"components\":[{\"type\":\"bench::Mover\",\"fields\":{\"speed\":2.5,\"label\":\"root\","
             "\"target\":{\"x\":1,\"y\":2},\"next\":\"/" +
             root + "/C0\",\"steps\":[1,2,3]}}],\"children\":[";
        for (int c = 0; c < 9; ++c) {
            if (c) s += ',';
            // Children 0, 3 and 6 are inactive, which makes 150 of the 500 objects. Each child's
            // next points back to its root, and target and steps are left out, so those fields
            // have no value in the file.
            s += "{\"name\":\"C" + std::to_string(c) + "\",\"active\":" + (c % 3 ? "true" : "false") +
                 ",\"transform\":{\"position\":[0," + std::to_string(c) +
                 ",0],\"scale\":[1,1,1]},\"components\":[{\"type\":\"bench::Mover\",\"fields\":{\"speed\":" +
                 std::to_string(c) + ",\"label\":\"child\",\"next\":\"/" + root + "\"}}]}";
        }
        s += "]}";
    }
    s += "]}";
    return s;
}

void BM_LoadSceneFile500(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    engine::Runtime runtime(options);
    auto path = std::filesystem::temp_directory_path() / "scene_load_bench.scene.json";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the first load.
    std::ofstream(path) << MakeScene();
    int n = 0;
    for (auto _ : state) {
        engine::Scene scene = engine::SceneManager::CreateScene("Bench" + std::to_string(n++));
        engine::SceneManager::SetActiveScene(scene);
        bool ok = engine::data::LoadSceneFile(path.string(), scene);
        std::vector<engine::SceneObject*> roots;
        for (auto& r : scene.GetRootObjects()) roots.push_back(r.Get());
        engine::Lifecycle::Awaken(roots);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        // Destroying the objects is kept off the clock, and it stops them from piling up from pass
        // to pass.
        for (auto* r : roots) engine::DestroyImmediate(*r);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadSceneFile500)->Unit(benchmark::kMillisecond);

// Ratio: loading the file (read, parse, build, resolve, wake) / reading and parsing it.
void BM_LoadVsParse500(benchmark::State& state) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    engine::Runtime runtime(options);
    auto path = std::filesystem::temp_directory_path() / "scene_load_pair_bench.scene.json";
    std::ofstream(path) << MakeScene();
    PairTimer timer;
    int n = 0;
    for (auto _ : state) {
        engine::Scene scene = engine::SceneManager::CreateScene("Pair" + std::to_string(n++));
        engine::SceneManager::SetActiveScene(scene);
        // Declared outside the timed lambda, so the roots can be destroyed after the A side has
        // stopped. Creating the scene is outside it as well, unlike in BM_LoadSceneFile500, where
        // it counts.
        std::vector<engine::SceneObject*> roots;
        timer.TimeA([&] {
            bool ok = engine::data::LoadSceneFile(path.string(), scene);
            for (auto& r : scene.GetRootObjects()) roots.push_back(r.Get());
            engine::Lifecycle::Awaken(roots);
            benchmark::DoNotOptimize(ok);
        });
        for (auto* r : roots) engine::DestroyImmediate(*r);
        timer.TimeB([&] {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // str() on a moved stream can hand over its buffer instead of copying it (C++20),
            // which keeps an extra copy out of the parse side.
            auto doc = nlohmann::ordered_json::parse(std::move(text).str());
            benchmark::DoNotOptimize(doc);
        });
    }
    // The comparison comes from the timer; the benchmark's own time also includes both sides
    // together, the scene creation and the clean-up.
    timer.Report(state, "load", "parse");
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadVsParse500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

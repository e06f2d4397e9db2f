// Composing the screen of every shipped scene: each loaded headless at 1280 x 720 and run for
// 3 s of game time, then 60 frames composed through the software renderer on one thread and on
// four. Prints the ms per composed frame of each scene, the worst scene last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pair_timer.h"
#include "engine/base/log.h"
#include "engine/render/software_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/scene/scene.h"

namespace {

// Times the composing of each scene in the build, with one and with four render threads, and
// prints a table sorted by the one-thread time. main lists the scenes, registers two benchmarks
// for each and runs them; ComposeScene loads the scene, lets it play and stores its median in
// g_Figures, which main sorts and prints afterwards. A setting that did not run, for example
// because of a benchmark filter, stays at 0 in the table.
struct Figure {
    std::string scene;
    double ms[2] = {0, 0};  // one thread, four threads
};
std::vector<Figure> g_Figures;

// Finds the scene's entry or appends a new one, so both thread settings land in one row. The
// reference holds only until the next append, which may move the vector's elements.
Figure& FigureOf(const std::string& scene) {
    for (Figure& f : g_Figures)
        if (f.scene == scene) return f;
    g_Figures.push_back({scene});
    return g_Figures.back();
}

void ComposeScene(benchmark::State& state, const std::string& scene, int threads) {
    engine::Log::SetDefaultSinkEnabled(false);
    engine::SoftwareRenderer::SetThreadCount(threads);
    {
        engine::RuntimeOptions options;
        options.screen.width = 1280;
        options.screen.height = 720;
        engine::Runtime runtime(options);
        runtime.Start();
        engine::SceneManager::LoadScene(scene);
        runtime.RunFor(3.0f);
        std::vector<double> samples;
        // The runtime is not stepped in this loop, so the samples are of one and the same game
        // moment.
        for (auto _ : state) {
            samples.push_back(PairTimer::Measure([] { engine::SoftwareRenderer::ComposeScreenNow(); }) / 1000.0);
        }
        const double median = PairTimer::Median(samples);
        state.counters["ms_per_frame"] = median;
        FigureOf(scene).ms[threads == 1 ? 0 : 1] = median;
    }
    engine::SoftwareRenderer::SetThreadCount(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenes;
    {
        engine::Log::SetDefaultSinkEnabled(false);
        // This runtime serves only to read the scene names and is gone before the benchmarks
        // create their own.
        engine::Runtime probe{engine::RuntimeOptions{}};
        for (int i = 0; i < engine::SceneManager::SceneCountInBuild(); ++i)
            scenes.push_back(engine::SceneManager::NameOfBuildIndex(i));
    }
    for (const std::string& scene : scenes)
        for (int threads : {1, 4})
            benchmark::RegisterBenchmark(("BM_Compose/" + scene + "/threads:" + std::to_string(threads)).c_str(),
                                         [scene, threads](benchmark::State& s) { ComposeScene(s, scene, threads); })
                ->Iterations(60)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::sort(g_Figures.begin(), g_Figures.end(), [](const Figure& a, const Figure& b) { return a.ms[0] < b.ms[0]; });
    std::printf("\n%-32s %12s %12s\n", "scene (ms per composed frame)", "1 thread", "4 threads");
    for (const Figure& f : g_Figures) std::printf("%-32s %12.2f %12.2f\n", f.scene.c_str(), f.ms[0], f.ms[1]);
    // With no benchmark run the list is empty, and back() must not be called on it.
    if (!g_Figures.empty())
        std::printf("worst: %s, %.2f ms on one thread, %.2f ms on four\n", g_Figures.back().scene.c_str(),
                    g_Figures.back().ms[0], g_Figures.back().ms[1]);
    return 0;
}

// Save() of a file store with N changed keys: one transaction, WAL, synchronous=FULL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/key_value_store.h"

namespace {

// Times Save() alone: before each save, with the clock paused, every key gets a value built from a
// new generation number, so none repeats the one saved last. The folder name holds the process id,
// so benches running at the same time don't share a database.
void BM_StoreSave(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("store-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const int keys = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < keys; ++i) names.push_back("progress.level" + std::to_string(i));
    {
        // The inner block closes the store before its folder is deleted.
        engine::SqliteStore store(folder / "prefs.sqlite");
        int generation = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++generation;
            for (int i = 0; i < keys; ++i) {
                // Mixes the value types about evenly: 200 keys give 67 ints, 67 floats and 66
                // strings.
                if (i % 3 == 0)
                    store.SetInt(names[i], generation);
                else if (i % 3 == 1)
                    store.SetFloat(names[i], generation * 0.5f);
                else
                    store.SetString(names[i], "value " + std::to_string(generation));
            }
            state.ResumeTiming();
            store.Save();
        }
    }
    fs::remove_all(folder);
    state.SetLabel(std::to_string(keys) + " changed keys");
}

BENCHMARK(BM_StoreSave)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

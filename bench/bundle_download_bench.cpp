// A 20 MB bundle from the loopback HTTPS server: the download streamed to the
// cache's part file, the size check against Content-Length, the rename into
// place and the opening of the stored bundle. Reports MB/s and the peak
// resident memory the download adds over the process before it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/bundles/bundle_request.h"
#include "engine/bundles/cache.h"
#include "engine/net/net.h"
#include "engine/runtime/runtime.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/http_server.h"

namespace {

constexpr std::size_t kBlobBytes = 20u * 1024u * 1024u;

// Kilobytes from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Peak RSS counts from here on (Linux clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_BundleDownload(benchmark::State& state) {
    std::signal(SIGPIPE, SIG_IGN);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("bundle-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);

    std::string blob(kBlobBytes, '\0');
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= blob.size(); i += 8) {
        const auto v = random();
        std::memcpy(&blob[i], &v, 8);
    }
    const auto archive = test::MakeBundle("big.bundle", {{"blob", "text", "blob.bin", blob}});
    blob.clear();
    blob.shrink_to_fit();

    test::HttpServer server(test::HttpServer::Scheme::Https);
    server.Route("/big.bundle", 200, std::string(archive.begin(), archive.end()));

    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    options.temporaryCachePath = folder / "cache";
    options.persistentDataPath = folder / "persistent";
    options.extraCaFile = server.CaFile();
    auto runtime = std::make_unique<engine::Runtime>(options);
    engine::net::SetExtraCaFile(server.CaFile());
    const std::string url = server.Url("/big.bundle");

    std::uint32_t version = 0;
    long peakKb = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        engine::bundles::Cache::ClearAllCachedVersions("big.bundle");
        const long before = StatusKb("VmRSS");
        ResetPeak();
        state.ResumeTiming();

        auto request = engine::bundles::Request::Get(url, engine::bundles::Hash128(0, 0, 0, ++version));
        while (!request->IsDone()) runtime->Step(0.0f);
        auto bundle = request->GetBundle();
        if (!bundle || !bundle->Contains("blob") || request->Progress() < 1.0f) failed = true;

        state.PauseTiming();
        peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
        if (bundle) bundle->Unload(true);
        request->Dispose();
        state.ResumeTiming();
    }
    if (failed) state.SkipWithError("download did not give the stored bundle");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(archive.size()));
    state.counters["peak_MB_over_start"] = static_cast<double>(peakKb) / 1024.0;
    state.SetLabel(std::to_string(archive.size() / (1024 * 1024)) + " MB bundle");
    runtime.reset();
    fs::remove_all(folder);
}

BENCHMARK(BM_BundleDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

/*
 * Surrounds each test with its own runtime, log capture and temporary working folder. Setup starts
 * the capture before the runtime exists, and teardown ends it after the runtime is gone. The
 * working folder and the default log sink belong to the whole process, so teardown puts both back.
 */
#include "tests/support/engine_test.h"

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <random>

namespace test {

std::filesystem::path MakeTempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto dir = base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                           std::to_string(rd() % 100000));
        std::error_code ec;
        // create_directory gives false for a folder that already exists, so the loop tries another
        // name and returns only a folder made by this call.
        if (std::filesystem::create_directory(dir, ec)) return dir;
    }
}

void EngineTest::SetUp() {
    m_Log = std::make_unique<LogCapture>();
    engine::Log::SetDefaultSinkEnabled(false);
    m_TempDir = MakeTempDir();
    m_PreviousDir = std::filesystem::current_path();
    std::filesystem::current_path(m_TempDir);
    m_Clock = std::make_shared<engine::FakeClock>();

    engine::RuntimeOptions options;
    options.buildList = std::vector<std::string>{};
    options.clock = m_Clock;
    options.seed = 1;
    options.culture = "en-US";
    options.persistentStore = false;
    options.persistentDataPath = m_TempDir / "persistent";
    options.temporaryCachePath = m_TempDir / "cache";
    options.appIdentifier = "com.example.test";
    // Runs after the defaults, so a test can replace any of them. clock() still returns m_Clock
    // even if options.clock is replaced.
    Configure(options);
    m_Runtime = std::make_unique<engine::Runtime>(std::move(options));
}

void EngineTest::TearDown() {
    // Goes first so that lines logged during shutdown are still captured.
    m_Runtime.reset();
    m_Log->Finish();
    if (HasFailure()) std::cerr << "---- log of the failed test ----\n" << m_Log->Dump();
    m_Log.reset();
    engine::Log::SetDefaultSinkEnabled(true);
    std::error_code ec;
    // Leaves the temporary folder before deleting it; the error code keeps a failed cleanup from
    // throwing.
    std::filesystem::current_path(m_PreviousDir, ec);
    std::filesystem::remove_all(m_TempDir, ec);
}

}  // namespace test

#pragma once
// The engine test fixture: a headless Runtime per test (1280 x 720, fake clock
// at 2024-01-01 12:00 local in UTC+0, culture en-US, seed 1, in-memory store,
// a fresh temporary folder as working folder and app paths, an empty build
// list), with its log captured.
//
//   class MyTest : public test::EngineTest {
//       void Configure(engine::RuntimeOptions& o) override { o.buildList = {"Main"}; }
//   };
//   TEST_F(MyTest, Works) { Step(); RunFor(1.0f); EXPECT_TRUE(RunUntil([&] { ... }, 5.0f)); }
//
// The captured lines are printed when a test fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/runtime/runtime.h"
#include "engine/time/clock.h"
#include "tests/support/log_capture.h"

namespace test {

class EngineTest : public ::testing::Test {
protected:
    // Adjust the options before the runtime is built.
    virtual void Configure(engine::RuntimeOptions&) {}

    void SetUp() override;
    void TearDown() override;

    engine::Runtime& runtime() { return *m_Runtime; }
    LogCapture& log() { return *m_Log; }
    engine::FakeClock& clock() { return *m_Clock; }
    const std::filesystem::path& TempDir() const { return m_TempDir; }

    void Step(float dt = 1.0f / 60.0f) { m_Runtime->Step(dt); }
    void StepFrames(int n, float dt = 1.0f / 60.0f) { m_Runtime->StepFrames(n, dt); }
    void RunFor(float seconds, float dt = 1.0f / 60.0f) { m_Runtime->RunFor(seconds, dt); }
    bool RunUntil(const std::function<bool()>& pred, float limitSeconds, float dt = 1.0f / 60.0f) {
        return m_Runtime->RunUntil(pred, limitSeconds, dt);
    }
    // Tears the runtime down early (quit and teardown tests).
    void DestroyRuntime() { m_Runtime.reset(); }

private:
    std::unique_ptr<LogCapture> m_Log;
    std::shared_ptr<engine::FakeClock> m_Clock;
    std::unique_ptr<engine::Runtime> m_Runtime;
    std::filesystem::path m_TempDir;
    std::filesystem::path m_PreviousDir;
};

// A fresh empty folder under the system temporary folder.
std::filesystem::path MakeTempDir(const std::string& prefix = "tibby-test");

}  // namespace test

#pragma once
// Drives the tween passes the way the frame loop does, on the engine's own clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_loop.h"

namespace test {

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Driver::Reset(0.02f);
        engine::Time::SetTimeScale(1.0f);
        engine::tween::loop::Reset();
        engine::Log::SetDefaultSinkEnabled(false);
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type != engine::LogType::Log) errors.push_back(e.message);
        });
    }
    void TearDown() override {
        engine::Log::RemoveSink(m_Sink);
        engine::Log::SetDefaultSinkEnabled(true);
        engine::tween::loop::Reset();
        engine::Time::Driver::Reset(0.02f);
    }

    // One frame: fixed steps with their fixed tweens, then normal and late tweens.
    void Frame(float rawDelta) {
        using engine::tween::loop::Pass;
        int steps = engine::Time::Driver::BeginFrame(rawDelta);
        for (int i = 0; i < steps; ++i) {
            engine::Time::Driver::BeginFixedStep();
            engine::tween::loop::Advance(Pass::Fixed);
            engine::Time::Driver::EndFixedStep();
        }
        engine::tween::loop::Advance(Pass::Normal);
        engine::tween::loop::Advance(Pass::Late);
    }
    void Frames(int n, float rawDelta) {
        for (int i = 0; i < n; ++i) Frame(rawDelta);
    }

    // Joined log of callback names since the last call.
    std::string Take() {
        std::string out;
        for (auto& s : log) out += (out.empty() ? "" : " ") + s;
        log.clear();
        return out;
    }
    static std::string Num(float v) {
        std::ostringstream os;
        os.precision(4);
        os << v;
        return os.str();
    }

    std::vector<std::string> log;
    std::vector<std::string> errors;  // warning and error lines

private:
    engine::SinkId m_Sink = 0;
};

}  // namespace test

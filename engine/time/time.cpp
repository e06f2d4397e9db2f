#include "engine/time/time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/formats/text.h"

namespace engine {
namespace {

struct TimeState {
    float delta = 0, unscaledDelta = 0;
    double elapsed = 0, unscaledElapsed = 0, realSinceStartup = 0, sceneLoadAt = 0;
    double fixedElapsed = 0, accumulator = 0;
    float timeScale = 1, fixedDelta = 0.02f;
    bool inFixed = false;
    int frameCount = 0;
    bool started = false;
};

TimeState g;

}  // namespace

float Time::Delta() {
    return g.inFixed ? g.fixedDelta : g.delta;
}
float Time::UnscaledDelta() {
    return g.inFixed ? g.fixedDelta : g.unscaledDelta;
}
float Time::Elapsed() {
    return g.inFixed ? static_cast<float>(g.fixedElapsed) : static_cast<float>(g.elapsed);
}
float Time::UnscaledElapsed() {
    return static_cast<float>(g.unscaledElapsed);
}
float Time::RealSinceStartup() {
    return static_cast<float>(g.realSinceStartup);
}
float Time::SinceSceneLoad() {
    return static_cast<float>(std::max(0.0, g.elapsed - g.sceneLoadAt));
}
float Time::TimeScale() {
    return g.timeScale;
}
float Time::FixedDelta() {
    return g.fixedDelta;
}
float Time::FixedElapsed() {
    return static_cast<float>(g.fixedElapsed);
}
bool Time::InFixedStep() {
    return g.inFixed;
}
int Time::FrameCount() {
    return g.frameCount;
}

void Time::SetTimeScale(float scale) {
    if (scale < 0) throw ArgumentOutOfRangeException("Time scale must be zero or positive");
    if (!std::isfinite(scale)) {
        Log::Error("Time scale " + text::ToString(scale) + " refused: it must be finite");
        return;
    }
    g.timeScale = scale;
}

void Time::SetFixedDelta(float delta) {
    if (!(delta > 0)) throw ArgumentOutOfRangeException("Fixed delta must be positive");
    if (!AcceptableFixedDelta(delta)) {
        Log::Error("Fixed delta " + text::ToString(delta) + " refused: it must be finite and at least " +
                   text::ToString(kMinFixedDelta));
        return;
    }
    g.fixedDelta = delta;
}

bool Time::AcceptableFixedDelta(float delta) {
    return std::isfinite(delta) && delta >= kMinFixedDelta;
}

void Time::Driver::Reset(float fixedDelta) {
    g = TimeState{};
    g.fixedDelta = fixedDelta;
}

int Time::Driver::BeginFrame(float rawDelta) {
    rawDelta = std::max(0.0f, rawDelta);
    // Elapsed is the time at the start of this frame: the previous frame's delta lands now.
    if (g.started) {
        g.elapsed += g.delta;
        g.unscaledElapsed += g.unscaledDelta;
    }
    g.started = true;
    g.realSinceStartup += rawDelta;
    ++g.frameCount;
    g.unscaledDelta = std::min(rawDelta, MaxDelta());
    g.delta = g.unscaledDelta * g.timeScale;
    g.accumulator += g.delta;
    int steps = 0;
    // A frame never runs more fixed steps than the longest frame holds; the surplus of a large
    // time scale is dropped rather than stalling the frame.
    const int maxSteps = static_cast<int>(std::ceil(MaxDelta() / g.fixedDelta - 1e-6));
    // A small tolerance keeps 0.02-second frames from drifting a step behind.
    while (g.accumulator + 1e-6 >= g.fixedDelta && steps < maxSteps) {
        g.accumulator -= g.fixedDelta;
        ++steps;
    }
    if (g.accumulator + 1e-6 >= g.fixedDelta) g.accumulator = 0;
    return steps;
}

void Time::Driver::BeginFixedStep() {
    g.inFixed = true;
}

void Time::Driver::EndFixedStep() {
    g.fixedElapsed += g.fixedDelta;
    g.inFixed = false;
}

// The next frame's Elapsed(), so the first frame of the new scene reads 0.
void Time::Driver::SceneLoaded() {
    g.sceneLoadAt = g.elapsed + g.delta;
}
double Time::Driver::FrameElapsed() {
    return g.elapsed;
}
double Time::Driver::RealTime() {
    return g.realSinceStartup;
}

}  // namespace engine

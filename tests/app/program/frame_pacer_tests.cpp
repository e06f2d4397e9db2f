#include <gtest/gtest.h>

#include <cmath>

#include "app/frame_pacer.h"

namespace {

constexpr double kPeriod = 1.0 / 60.0;

// Runs `frames` frames that each work `work` seconds and sleep what the pacer
// says (oversleeping by `late`); returns when the last frame started.
double RunFrames(FramePacer& pacer, double& now, int frames, double work, double late, bool presented) {
    for (int i = 0; i < frames; ++i) {
        now += work;
        const double wait = pacer.AfterFrame(now, presented);
        EXPECT_GE(wait, 0);
        now += wait + (wait > 0 ? late : 0);
    }
    return now;
}

TEST(FramePacer, ClockPacingDoesNotDrift) {
    FramePacer pacer(kPeriod, false, 0);
    double now = 0;
    // Each sleep wakes up 1 ms late and each frame works 3 ms: still 600 frames in 10 s.
    RunFrames(pacer, now, 600, 0.003, 0.001, true);
    EXPECT_NEAR(now, 600 * kPeriod, 0.005);
    EXPECT_FALSE(pacer.PacedByVsync());
}

TEST(FramePacer, AStallRestartsTheDeadlinesInsteadOfRacing) {
    FramePacer pacer(kPeriod, false, 0);
    double now = 0;
    RunFrames(pacer, now, 10, 0.002, 0, true);
    now += 1.0;  // one frame took a second
    EXPECT_EQ(pacer.AfterFrame(now, true), 0);
    // The frames after it are paced again, not run back to back to make up the second.
    const double before = now;
    RunFrames(pacer, now, 6, 0.002, 0, true);
    EXPECT_NEAR(now - before, 6 * kPeriod, 1e-9);
}

TEST(FramePacer, TrustsVsyncOnlyWhenPresentsWait) {
    {
        FramePacer pacer(kPeriod, true, kPeriod);
        double now = 0;
        // Presents that wait for the refresh: the pacer adds nothing.
        for (int i = 0; i < 100; ++i) EXPECT_EQ(pacer.AfterFrame(now += kPeriod, true), 0);
        EXPECT_TRUE(pacer.PacedByVsync());
        EXPECT_FALSE(pacer.TakeVsyncDropped());
        // A frame with nothing presented is paced by the clock.
        EXPECT_NEAR(pacer.AfterFrame(now += 0.001, false), kPeriod, 1e-9);
    }
    {
        FramePacer pacer(kPeriod, true, kPeriod);
        double now = 0;
        // Presents that return at once: after the probe, the clock paces.
        for (int i = 0; i < FramePacer::kProbeFrames - 1; ++i)
            EXPECT_EQ(pacer.AfterFrame(now += 0.001, true), 0);
        const double wait = pacer.AfterFrame(now += 0.001, true);
        EXPECT_GT(wait, 0);
        now += wait;
        EXPECT_FALSE(pacer.PacedByVsync());
        EXPECT_TRUE(pacer.TakeVsyncDropped());
        EXPECT_FALSE(pacer.TakeVsyncDropped());
        const double start = now;
        RunFrames(pacer, now, 60, 0.001, 0, true);
        EXPECT_NEAR(now - start, 60 * kPeriod, 1e-9);
    }
}

}  // namespace

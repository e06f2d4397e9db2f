#pragma once
// Frame time. Deltas are sampled once at frame start, so every phase of a
// frame sees the same values; the runtime drives all of it.
namespace engine {

class Time {
public:
    static float Delta();          // clamped frame delta x time scale; FixedDelta() inside fixed steps
    static float UnscaledDelta();  // clamped frame delta
    static float Elapsed();        // scaled seconds at the start of the current frame
    static float UnscaledElapsed();
    static float RealSinceStartup();  // sum of the raw deltas given to Step
    static float SinceSceneLoad();
    static float TimeScale();
    // Negative throws ArgumentOutOfRangeException; non-finite is logged and refused.
    static void SetTimeScale(float scale);
    static float FixedDelta();
    // Not positive throws; below kMinFixedDelta or non-finite is logged and refused.
    static void SetFixedDelta(float delta);
    static constexpr float kMinFixedDelta = 1e-4f;
    static bool AcceptableFixedDelta(float delta);
    static float FixedElapsed();
    static bool InFixedStep();
    static int FrameCount();
    static constexpr float MaxDelta() { return 1.0f / 3.0f; }

    // Runtime-only controls.
    struct Driver {
        static void Reset(float fixedDelta);
        // Samples the deltas of a new frame from the raw step delta; returns the number of fixed steps due.
        static int BeginFrame(float rawDelta);
        static void BeginFixedStep();
        static void EndFixedStep();
        static void SceneLoaded();
        // Scaled seconds at the start of the current frame, unaffected by fixed steps.
        static double FrameElapsed();
        static double RealTime();
    };
};

}  // namespace engine

// A finger held down at a screen point and moved round it on a Lissajous
// path, one runtime frame per benchmark iteration, while a draw-and-erase
// mask paints under it; the masks' painted shares are summed so the work
// cannot be optimised away.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/math/vector.h"
#include "engine/runtime/runtime.h"
#include "game/widgets/draw_erase_mask.h"

namespace benchsupport {

inline double RubRound(benchmark::State& state, engine::Runtime& runtime, engine::Vector3 centre, float rx, float ry,
                       DrawAndErase::ControllerMask& mask) {
    engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Began, {centre.x, centre.y});
    engine::PlatformInput::EndFrame();
    int frame = 0;
    double shares = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(frame++) * 0.05f;
        engine::PlatformInput::TouchEvent(0, engine::TouchPhase::Moved,
                                          {centre.x + rx * std::cos(a), centre.y + ry * std::sin(a * 1.7f)});
        engine::PlatformInput::EndFrame();
        runtime.Step(1.0f / 60);
        for (auto& m : mask.cameraMasks) shares += m->PaintedShare();
    }
    state.counters["masks"] = static_cast<double>(mask.cameraMasks.size());
    return shares;
}

}  // namespace benchsupport

#pragma once
// Band drawing. While a recording is open on the calling thread, the
// rasteriser keeps the draws aimed at its target instead of drawing them;
// End() then draws them in horizontal bands of rows on worker threads. Each
// band replays every kept draw in order, clipped to its rows, and rows are
// independent, so the pixels are exactly those of drawing one by one.
#include <array>
#include <climits>

#include "engine/render/raster.h"

namespace engine::raster::bands {

// Threads drawing a replay, the calling one included; 1 (the default) records nothing.
void SetThreadCount(int threads);
int ThreadCount();

// Starts keeping the draws aimed at `target` (nothing when one thread draws).
void Begin(const Surface& target);
// Draws what was kept so far; the recording goes on (call before a kept draw's inputs change).
void Flush();
// Draws what was kept and stops keeping.
void End();
// Joins the worker threads (they start again when next needed).
void Shutdown();

// ---- rasteriser side ----

// The rows the calling thread draws: all of them unless it replays a band.
struct Rows {
    int begin = 0;
    int end = INT_MAX;
};
const Rows& Current();

// True when the draw was kept for a replay instead of being drawn now.
bool KeepTriangle(const Surface& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Paint& paint);
bool KeepQuad(const Surface& target, const std::array<Vertex, 4>& corners, const Paint& paint);
bool KeepLine(const Surface& target, const Vertex& a, const Vertex& b, const Paint& paint);
bool KeepClear(const Surface& target, Color32 color);

}  // namespace engine::raster::bands

#pragma once
// A still screen costs nothing: while a tally is open on a thread, the
// rasteriser's drawing calls fold what they would draw (target, geometry,
// paint, the content stamps of the textures they read) into one number and
// draw nothing. Two frames with the same tally draw the same pixels, so the
// renderer composes the screen only when the tally moved.
#include <cstddef>
#include <cstdint>

#include "engine/render/raster.h"

namespace engine::raster::tally {

// Opens a tally on this thread for its lifetime (tallies do not nest: an inner one pauses the outer).
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    std::uint64_t Value() const { return m_Value; }

private:
    friend struct Access;
    std::uint64_t m_Value;
    Scope* m_Outer;
};

// Draws for real inside an open tally (targets other than the one being tallied).
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    Scope* m_Paused;
};

// True while a tally is open on this thread: drawing calls only tally.
bool Active();

void Add(std::uint64_t word);
void AddFloat(float v);
void AddSurface(const Surface& target);
void AddPaint(const Paint& paint);
void AddVertex(const Vertex& v);

}  // namespace engine::raster::tally

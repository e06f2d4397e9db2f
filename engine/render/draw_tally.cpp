#include "engine/render/draw_tally.h"

#include <bit>
#include <cstring>

namespace engine::raster::tally {

struct Access {
    static std::uint64_t& Value(Scope& s) { return s.m_Value; }
};

namespace {

thread_local Scope* t_Open = nullptr;

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    // One round of a multiply-rotate mix per word: order matters, as it does for the pixels.
    h ^= word * 0x9E3779B97F4A7C15ull;
    h = std::rotl(h, 29) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

std::uint64_t Pointer(const void* p) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

void AddView(const TextureView& t) {
    Add(Pointer(t.pixels));
    Add(static_cast<std::uint64_t>(t.width) << 32 | static_cast<std::uint32_t>(t.height));
    Add(static_cast<std::uint64_t>(t.sampling) << 8 | static_cast<std::uint64_t>(t.wrap));
    Add(t.stamp);
}

}  // namespace

Scope::Scope() : m_Value(0x243F6A8885A308D3ull), m_Outer(t_Open) {
    t_Open = this;
}
Scope::~Scope() {
    t_Open = m_Outer;
}

Pause::Pause() : m_Paused(t_Open) {
    t_Open = nullptr;
}
Pause::~Pause() {
    t_Open = m_Paused;
}

bool Active() {
    return t_Open != nullptr;
}

void Add(std::uint64_t word) {
    if (t_Open) Access::Value(*t_Open) = Mix(Access::Value(*t_Open), word);
}

void AddFloat(float v) {
    Add(std::bit_cast<std::uint32_t>(v));
}

void AddSurface(const Surface& target) {
    Add(Pointer(target.pixels));
    Add(static_cast<std::uint64_t>(target.width) << 32 | static_cast<std::uint32_t>(target.height));
}

void AddPaint(const Paint& paint) {
    AddView(paint.texture);
    AddView(paint.mask);
    Add(static_cast<std::uint64_t>(paint.shade) | static_cast<std::uint64_t>(paint.maskErase) << 8 |
        static_cast<std::uint64_t>(paint.blend) << 16 | static_cast<std::uint64_t>(paint.stencilCutoff) << 24 |
        static_cast<std::uint64_t>(paint.stencilOutside) << 32);
    Add(Pointer(paint.stencil));
}

void AddVertex(const Vertex& v) {
    AddFloat(v.x), AddFloat(v.y), AddFloat(v.u), AddFloat(v.v);
    AddFloat(v.color.r), AddFloat(v.color.g), AddFloat(v.color.b), AddFloat(v.color.a);
}

}  // namespace engine::raster::tally

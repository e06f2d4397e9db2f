/*
 * Hashes the description of each drawing call into the value of the Scope that is open on this
 * thread. The Add functions all go through Fold, which does nothing while t_Open is null. Scope
 * and Pause replace that pointer when built and put the former one back when destroyed, so they
 * must end in the reverse order of their creation.
 */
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
    // A multiplication carries changes only towards higher bits; the rotation and the final shift
    // bring them back down.
    h = std::rotl(h, 29) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

std::uint64_t Pointer(const void* p) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Words folded into a local value: the thread's open tally is looked up once per call.
struct Folder {
    std::uint64_t h;
    void operator()(std::uint64_t word) { h = Mix(h, word); }
    // The bit pattern is folded, so 0.0 and -0.0 count as different although they compare equal.
    void F(float v) { (*this)(std::bit_cast<std::uint32_t>(v)); }
    // Address and size alone would miss pixels rewritten in place; the stamp covers that.
    void View(const TextureView& t) {
        (*this)(Pointer(t.pixels));
        (*this)(static_cast<std::uint64_t>(t.width) << 32 | static_cast<std::uint32_t>(t.height));
        (*this)(static_cast<std::uint64_t>(t.sampling) << 8 | static_cast<std::uint64_t>(t.wrap));
        (*this)(t.stamp);
    }
};

template <class F>
void Fold(F&& f) {
    if (!t_Open) return;
    Folder folder{Access::Value(*t_Open)};
    f(folder);
    Access::Value(*t_Open) = folder.h;
}

}  // namespace

// The fixed start value makes equal sequences of words end in equal tallies.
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
    Fold([&](Folder& f) { f(word); });
}

void AddFloat(float v) {
    Fold([&](Folder& f) { f.F(v); });
}

void AddSurface(const Surface& target) {
    Fold([&](Folder& f) {
        f(Pointer(target.pixels));
        f(static_cast<std::uint64_t>(target.width) << 32 | static_cast<std::uint32_t>(target.height));
    });
}

void AddPaint(const Paint& paint) {
    Fold([&](Folder& f) {
        f.View(paint.texture);
        f.View(paint.mask);
        // Each field starts 8 bits after the one before, so a value above 255 would spill into its
        // neighbour.
        f(static_cast<std::uint64_t>(paint.shade) | static_cast<std::uint64_t>(paint.maskErase) << 8 |
          static_cast<std::uint64_t>(paint.blend) << 16 | static_cast<std::uint64_t>(paint.stencilCutoff) << 24 |
          static_cast<std::uint64_t>(paint.stencilOutside) << 32);
        f(Pointer(paint.stencil));
    });
}

void AddVertex(const Vertex& v) {
    Fold([&](Folder& f) {
        f.F(v.x), f.F(v.y), f.F(v.u), f.F(v.v);
        f.F(v.color.r), f.F(v.color.g), f.F(v.color.b), f.F(v.color.a);
    });
}

}  // namespace engine::raster::tally

/*
 * Produces repeatable draws from four 32-bit state words, with a queue of scripted values that
 * takes precedence. Unit and the integer Range consume the queue first, and the disc, sphere and
 * ball shapes do so through Unit, while NextUInt bypasses it. The order of draws inside each
 * method is part of the repeatable sequence.
 */
#include "engine/math/random.h"

#include <cmath>

#include "engine/base/static_reset.h"
#include "engine/time/clock.h"

namespace engine {
namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

constexpr float kTwoPi = 6.28318530717958647692f;

// Seed leaves scripted values queued, so both calls are needed for a fresh start.
ENGINE_STATIC_RESET([] {
    Random::ClearScript();
    Random::Seed(0);
});

}  // namespace

RandomStream::RandomStream() {
    uint64_t ticks = static_cast<uint64_t>(Clock::Current().UtcNow().Ticks());
    Seed(static_cast<uint32_t>(ticks ^ (ticks >> 32)));
}

void RandomStream::Seed(uint32_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x);
    uint64_t b = SplitMix64(x);
    // The generator would stay at zero forever from an all-zero state. Two successive SplitMix64
    // outputs differ, so no seed can produce one.
    m_State.s = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
                 static_cast<uint32_t>(b >> 32)};
}

uint32_t RandomStream::NextUInt() {
    auto& s = m_State.s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float RandomStream::Unit() {
    if (!m_Script.empty()) {
        float v = m_Script.front();
        m_Script.pop_front();
        return v;
    }
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // Subtracts in 64 bits, as max - min can exceed an int.
    uint32_t range = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    if (!m_Script.empty()) {
        float v = m_Script.front();
        m_Script.pop_front();
        int64_t offset = static_cast<int64_t>(std::floor(static_cast<double>(v) * range));
        if (offset < 0) offset = 0;
        if (offset >= range) offset = range - 1;
        return static_cast<int>(min + offset);
    }
    // Reject the low values that would make the modulo uneven.
    uint32_t threshold = (0u - range) % range;
    uint32_t x;
    do {
        x = NextUInt();
    } while (x < threshold);
    return static_cast<int>(min + static_cast<int64_t>(x % range));
}

Vector2 RandomStream::InDisc() {
    // Area grows with the radius squared; without the root, points would crowd the centre.
    float r = std::sqrt(Unit());
    float theta = kTwoPi * Unit();
    return {r * std::cos(theta), r * std::sin(theta)};
}

Vector3 RandomStream::OnSphere() {
    float z = 2.0f * Unit() - 1.0f;
    float phi = kTwoPi * Unit();
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 RandomStream::InBall() {
    Vector3 direction = OnSphere();
    // Cube root, as volume grows with the radius cubed.
    return direction * std::cbrt(Unit());
}

void RandomStream::Script(std::initializer_list<float> values) {
    m_Script.insert(m_Script.end(), values);
}

RandomStream& Random::Stream() {
    static RandomStream stream(0);
    return stream;
}

}  // namespace engine

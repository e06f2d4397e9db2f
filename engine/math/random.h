#pragma once
// The engine's random numbers: xoshiro128** seeded through splitmix64, the
// same sequence on every machine. Integer ranges exclude the maximum; float
// ranges include both ends.
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "engine/math/vector.h"

namespace engine {

struct RandomState {
    std::array<uint32_t, 4> s{};
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

class RandomStream {
public:
    // Seeded from the current clock.
    RandomStream();
    explicit RandomStream(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    RandomState State() const { return m_State; }
    void SetState(const RandomState& state) { m_State = state; }

    uint32_t NextUInt();
    // [0, 1], both ends reachable: (next >> 8) / (2^24 - 1).
    float Unit();
    float Value() { return Unit(); }
    // [min, max); max <= min gives min without drawing.
    int Range(int min, int max);
    // a + (b - a) * Unit()
    float Range(float a, float b) { return a + (b - a) * Unit(); }
    // Uniform in the unit disc / ball, uniform on the unit sphere.
    Vector2 InDisc();
    Vector3 InBall();
    Vector3 OnSphere();

    // Values Unit() returns (as normalised draws) before the generator
    // resumes; Range(int) maps v to min + floor(v * (max - min)), kept below max.
    void Script(std::initializer_list<float> values);
    void ClearScript() { m_Script.clear(); }
    size_t ScriptedLeft() const { return m_Script.size(); }

private:
    RandomState m_State;
    std::deque<float> m_Script;
};

// The one engine generator (main thread). Each Runtime seeds it from its options.
class Random {
public:
    static void Seed(uint32_t seed) { Stream().Seed(seed); }
    static RandomState State() { return Stream().State(); }
    static void SetState(const RandomState& state) { Stream().SetState(state); }
    static float Unit() { return Stream().Unit(); }
    static float Value() { return Stream().Unit(); }
    static int Range(int min, int max) { return Stream().Range(min, max); }
    static float Range(float a, float b) { return Stream().Range(a, b); }
    static Vector2 InDisc() { return Stream().InDisc(); }
    static Vector3 InBall() { return Stream().InBall(); }
    static Vector3 OnSphere() { return Stream().OnSphere(); }
    static void Script(std::initializer_list<float> values) { Stream().Script(values); }
    static void ClearScript() { Stream().ClearScript(); }

    static RandomStream& Stream();
};

}  // namespace engine

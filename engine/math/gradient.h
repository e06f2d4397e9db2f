#pragma once
// Colour over t in [0, 1] from separate colour and alpha keys.
#include <vector>

#include "engine/math/color.h"
#include "engine/reflect/enum_info.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0.0f;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

// Blend interpolates between keys; Fixed holds each key's value up to its time.
ENGINE_ENUM(GradientMode, (Blend, 0), (Fixed, 1))

class Gradient {
public:
    // White and opaque from 0 to 1.
    Gradient();

    Color Evaluate(float t) const;
    // Keys are sorted by time; an empty list means white (or opaque).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& ColorKeys() const { return m_ColorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return m_AlphaKeys; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    GradientMode Mode() const { return m_Mode; }
    void SetMode(GradientMode mode) { m_Mode = mode; }

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> m_ColorKeys;
    std::vector<GradientAlphaKey> m_AlphaKeys;
    GradientMode m_Mode = GradientMode::Blend;
};

}  // namespace engine

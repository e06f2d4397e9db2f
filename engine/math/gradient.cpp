/*
 * Evaluates a gradient whose colour and alpha run on separate key lists. Both setters sort by time
 * because Sample walks the keys in order; Evaluate samples each list at the same clamped time and
 * joins the results.
 */
#include "engine/math/gradient.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace engine {
namespace {

// Index of the key pair around t and the blend between them.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // Stops at the first key at or after t. The end checks above ensure there is one, and that it
    // has a predecessor.
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    // Fixed mode takes the later key's value: with keys at 0, 0.5 and 1, t = 0.3 yields the one at
    // 0.5.
    if (mode == GradientMode::Fixed) return get(b);
    float span = b.time - a.time;
    // Between keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25.
    float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    return get(a) + (get(b) - get(a)) * f;
}

}  // namespace

Gradient::Gradient()
    : m_ColorKeys{{Color::White(), 0.0f}, {Color::White(), 1.0f}}, m_AlphaKeys{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetColorKeys(std::move(colorKeys));
    SetAlphaKeys(std::move(alphaKeys));
}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    m_ColorKeys = std::move(keys);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    m_AlphaKeys = std::move(keys);
}

Color Gradient::Evaluate(float t) const {
    t = math::Clamp01(t);
    Color c =
        Sample(m_ColorKeys, t, m_Mode, Color::White(), [](const GradientColorKey& k) { return k.color; });
    float a = Sample(m_AlphaKeys, t, m_Mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    // The alpha stored in a colour key is ignored; only the alpha keys decide it.
    return {c.r, c.g, c.b, a};
}

}  // namespace engine

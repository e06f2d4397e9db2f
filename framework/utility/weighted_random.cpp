/*
 * Picks an index with a chance proportional to its weight. CalcLookups turns weights into running
 * shares of their sum, and BinarySearch finds where a random number falls among them. Callers that
 * draw often can keep the lookups and call PrecalculatedRandomW directly.
 */
#include "framework/utility/weighted_random.h"

#include "engine/math/random.h"

namespace Zell {

std::vector<float> WeightedRandom::CalcLookups(const std::vector<float>& weights) {
    std::vector<float> lookups(weights.size(), 0.0f);
    float sum = 0;
    for (float w : weights) sum += w;
    // Written as a negation so that a NaN sum is turned away too, before the division.
    if (!(sum > 0)) return lookups;
    float acc = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        acc = (i == 0 ? 0.0f : acc) + weights[i] / sum;
        lookups[i] = acc;
    }
    return lookups;
}

int WeightedRandom::RandomW(const std::vector<float>& weights) {
    return PrecalculatedRandomW(CalcLookups(weights));
}

int WeightedRandom::PrecalculatedRandomW(const std::vector<float>& lookups) {
    // Zero-sum weights leave nothing to choose from.
    if (lookups.empty() || !(lookups.back() > 0)) return -1;
    return BinarySearch(engine::Random::Unit(), lookups);
}

int WeightedRandom::BinarySearch(float needle, const std::vector<float>& lookups) {
    const int count = static_cast<int>(lookups.size());
    if (count < 2) return 0;
    // Weights {1, 1, 2} give lookups {0.25, 0.5, 1}. Needle 0.3 moves hi to 0, and 0.25 is too
    // small, so the result is 1.
    int lo = 0, hi = count - 1, mid = 0;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        if (lookups[static_cast<size_t>(mid)] < needle)
            lo = mid + 1;
        else if (lookups[static_cast<size_t>(mid)] > needle)
            hi = mid - 1;
        else
            return mid;
    }
    int result = mid;
    if (lo == hi) result = lookups[static_cast<size_t>(lo)] >= needle ? lo : lo + 1;
    // A needle above the last value (float error in the sum) takes the last index.
    return result < count ? result : count - 1;
}

}  // namespace Zell

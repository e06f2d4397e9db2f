#pragma once
// Weighted random index by cumulative lookup (retired).
#include <vector>

namespace Zell {

class WeightedRandom {
public:
    // Cumulative normalised weights; all zeros when the weights sum to 0 or less.
    static std::vector<float> CalcLookups(const std::vector<float>& weights);
    // -1 for no weights or weights that sum to 0 or less.
    static int RandomW(const std::vector<float>& weights);
    // -1 for no lookups or lookups that never rise above 0.
    static int PrecalculatedRandomW(const std::vector<float>& lookups);

    // The first index whose value is at least the needle, kept inside the array.
    static int BinarySearch(float needle, const std::vector<float>& lookups);
};

}  // namespace Zell

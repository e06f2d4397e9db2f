#pragma once
// Times two pieces of work side by side in one benchmark loop, so their ratio
// comes from one run on the same machine state: medians in microseconds and
// the ratio of the first to the second, as benchmark counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class PairTimer {
public:
    // Samples beyond the capacity are not kept (no allocation inside the loop).
    explicit PairTimer(std::size_t capacity = 1 << 16) {
        m_A.reserve(capacity);
        m_B.reserve(capacity);
    }

    template <class F>
    void TimeA(F&& work) {
        Keep(m_A, Measure(work));
    }
    template <class F>
    void TimeB(F&& work) {
        Keep(m_B, Measure(work));
    }

    // Counters "<a>_us", "<b>_us" and "ratio" (median a / median b).
    void Report(benchmark::State& state, const std::string& a, const std::string& b) {
        const double ma = Median(m_A), mb = Median(m_B);
        state.counters[a + "_us"] = ma;
        state.counters[b + "_us"] = mb;
        state.counters["ratio"] = mb > 0 ? ma / mb : 0;
    }

    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

    template <class F>
    static double Measure(F&& work) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::micro>(t1 - t0).count();
    }

private:
    static void Keep(std::vector<double>& v, double us) {
        if (v.size() < v.capacity()) v.push_back(us);
    }
    std::vector<double> m_A, m_B;
};

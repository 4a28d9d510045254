#pragma once
// The best of five timed runs of a piece of work, in seconds: the least
// disturbed by whatever else the machine was doing.
#include <algorithm>
#include <chrono>

template <typename F>
double BestOf5(F f)
{
    double best = 1e100;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

#pragma once
// Timing for tests that compare growth, never a clock limit: the best of a
// few rounds is the run least disturbed by other load on the machine.
#include <algorithm>
#include <chrono>
#include <limits>

namespace testsupport {

template <typename Work>
double BestSeconds(int rounds, Work work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace testsupport

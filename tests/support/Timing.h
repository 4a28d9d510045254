#pragma once
// Timing for tests that compare growth, never a clock limit: the best of a
// few rounds is the run least disturbed by other load on the machine.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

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

// Twenty lines of `head` followed by `unit` repeated to about 4,000 bytes
// (under the regex line limit) and " x": the lines that make a backtracking
// matcher with two free groups take quadratic time.
inline std::string QuadraticBait(const std::string& head, const std::string& unit)
{
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += head;
        while (text.size() % 4096 < 4000)
            text += unit;
        text += " x\n";
    }
    return text;
}

} // namespace testsupport

#pragma once
// The environment entry that marks a run's processes, read from a process
// while it runs: what a test searches /proc for to see whether anything of
// the run is left.
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// "SOLVANTA_RUN_ID=..." of the process `pid`; empty when it has none or is
// gone (before its exec a child still has its parent's environment).
inline std::string RunMarkerOf(long pid)
{
    // /proc files report no size: read to their end.
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at < environment.size()) {
        size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        const std::string entry = environment.substr(at, end - at);
        if (entry.rfind("SOLVANTA_RUN_ID=", 0) == 0)
            return entry;
        at = end + 1;
    }
    return std::string();
}

} // namespace testsupport

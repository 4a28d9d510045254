#pragma once
// The resident memory of this process, for the checks and benchmarks that
// bound what a sequence of work leaves behind.
#include <fstream>
#include <string>

namespace testsupport {

// VmRSS of /proc/self/status in KiB; 0 when it cannot be read.
inline long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

} // namespace testsupport

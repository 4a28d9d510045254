#pragma once
// The resident memory of this process, for the checks and benchmarks that
// bound what a sequence of work leaves behind.
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

// The memory this process's work holds, in bytes: its resident set; under
// AddressSanitizer, the bytes its live allocations hold, as that allocator
// keeps freed blocks aside (a quarantine of 256 MB) and shadows every byte,
// so there the resident set tells what was freed lately, not what is held.
inline long long HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    long long pages = 0;
    long long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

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

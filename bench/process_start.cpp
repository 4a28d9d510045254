// The cost of starting a child on the calling thread, with a small program
// and with 2 GB of touched memory: the start road (StartProcess) against a
// plain fork and exec, measured in the same run. A fork copies the page
// tables of the whole program, which grows with its memory; the start road
// must not.
//
// Last line: ratio_with_2gb=X (the road's cost with 2 GB over its cost
// without)
#include "helpers/process/ProcessStart.h"

#include <wx/init.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BestOf.h"

namespace {

double RoadStart()
{
    return BestOf5([] {
        if (StartProcess({"/bin/true"}, 0, nullptr, nullptr) <= 0)
            std::exit(1);
    });
}

double ForkStart()
{
    return BestOf5([] {
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/true", "true", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        // Only the fork is the caller's cost; the wait is not measured away
        // here, but /bin/true ends in well under a millisecond.
        waitpid(pid, &status, 0);
    });
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    const double roadSmall = RoadStart();
    const double forkSmall = ForkStart();
    const size_t bytes = size_t(2) << 30;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 1;
    std::memset(memory, 1, bytes);
    const double roadBig = RoadStart();
    const double forkBig = ForkStart();
    munmap(memory, bytes);
    std::printf("start road: %.2f ms small, %.2f ms with 2 GB\n", roadSmall * 1e3, roadBig * 1e3);
    std::printf("fork+exec:  %.2f ms small, %.2f ms with 2 GB\n", forkSmall * 1e3, forkBig * 1e3);
    std::printf("ratio_with_2gb=%.2f\n", roadBig / roadSmall);
    return 0;
}

#pragma once
// What one stream of a timed command may hold in memory: far above what a
// check, a formatter or a probe prints, far below what a runaway loop
// prints in its time limit. A command that prints more is stopped.
#include "helpers/process/TimedCommand.h"

#include <cstddef>

constexpr size_t kTimedCommandOutputCap = size_t(64) << 20;

// True when the command was stopped for printing more than the cap on one
// of its streams (its timedOut is set too, so every caller refuses it).
inline bool PrintedPastTheCap(const TimedCommandResult& run)
{
    return run.timedOut && !run.cancelled &&
           (run.output.size() >= kTimedCommandOutputCap || run.errors.size() >= kTimedCommandOutputCap);
}

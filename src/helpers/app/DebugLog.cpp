#include "helpers/app/DebugLog.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace {

// The caching worker parses on its own thread, so the sink is guarded.
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

ModelDebugSink& CurrentSink()
{
    static ModelDebugSink sink;
    return sink;
}

} // namespace

void ModelDebugPrint(const std::string& line)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    ModelDebugSink& sink = CurrentSink();
    if (sink) {
        sink(line);
        return;
    }
    // "\n" rather than std::endl: no flush per line.
    std::cout << line << '\n';
}

ModelDebugSink SetModelDebugSink(ModelDebugSink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    std::cout.flush();
    ModelDebugSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void FlushModelDebug()
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    std::cout.flush();
}

void PrintReportLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    std::cout << line << std::endl;
}

#pragma once
// One outlet for the diagnostic lines the file models print while they
// parse. By default the lines go to standard output, buffered (a parse of a
// large project prints many); tests swap in their own sink to read them.
#include <functional>
#include <string>

using ModelDebugSink = std::function<void(const std::string&)>;

// Writes `line` and a line end to the current sink.
void ModelDebugPrint(const std::string& line);

// Replaces the sink and returns the previous one; an empty function puts
// back the standard-output sink. The old sink is flushed first.
ModelDebugSink SetModelDebugSink(ModelDebugSink sink);

// Pushes buffered lines of the standard-output sink out.
void FlushModelDebug();

// Writes `line` and a line end straight to standard output, flushed, under
// the lock of the model lines: worker threads that report while others
// parse must not write the stream at the same moment.
void PrintReportLine(const std::string& line);

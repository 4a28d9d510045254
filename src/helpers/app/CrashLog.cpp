/*
 * Locates, opens and writes the diagnostic files. A crash message is formatted as a dated block
 * and appended to the crash log, while the stack printer writes to a stream its caller supplies,
 * passing each symbol line through the frame formatter with one shared demangling buffer.
 */
#include "helpers/app/CrashLog.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
constexpr int kMaxFrames = 64;
}

wxString GetLogFilePath()
{
    return GetLogsFolder() + wxFileName::GetPathSeparator() + "solvanta.log";
}

wxString GetCrashLogFilePath()
{
    return GetLogsFolder() + wxFileName::GetPathSeparator() + "crash.log";
}

wxString GetCrashTraceFilePath()
{
    return GetCrashLogFilePath() + ".trace";
}

FILE* OpenDiagnosticFile(const wxString& path, const char* mode)
{
    // The descriptor is opened by hand because fopen cannot set the permissions of a file it
    // creates. An existing file keeps its own, and close-on-exec keeps the descriptor out of
    // programs started later.
    int flags = O_CREAT | O_CLOEXEC;
    if (std::strcmp(mode, "w") == 0)
        flags |= O_WRONLY | O_TRUNC;
    else if (std::strcmp(mode, "a") == 0)
        flags |= O_WRONLY | O_APPEND;
    else if (std::strcmp(mode, "a+") == 0)
        flags |= O_RDWR | O_APPEND;
    else
        return nullptr;
    const int fd = ::open(ToUtf8(path).c_str(), flags, 0600);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, mode);
    // Once fdopen succeeds the stream owns the descriptor, so it is closed here only on failure.
    if (!file)
        ::close(fd);
    return file;
}

// For example "lib.so(_Z3foov+0x1a) [0x10]" becomes "  lib.so : foo()+0x1a". A line without "(",
// "+" and ")" in that order is printed whole.
std::string FormatStackFrame(const char* line, char** buffer, size_t* size)
{
    // One pass: remember the last "(" and "+" so far and stop at the first
    // ")" after a "+".
    const char* open = nullptr;
    const char* plus = nullptr;
    const char* close = nullptr;
    for (const char* p = line; *p; ++p) {
        if (*p == '(')
            open = p;
        else if (*p == '+')
            plus = p;
        else if (*p == ')' && plus) {
            close = p;
            break;
        }
    }
    if (!open || !plus || !close || open >= plus)
        return "  " + std::string(line) + "\n";

    const std::string module(line, open);
    const std::string mangled(open + 1, plus);
    const std::string offset(plus + 1, close);
    int status = -1;
    // The demangler may reallocate the buffer, which is why it must come from malloc and why its
    // new address is stored below. When demangling fails, the old buffer stays valid and the
    // mangled name is printed.
    char* demangled = mangled.empty() ? nullptr
                                      : abi::__cxa_demangle(mangled.c_str(), *buffer, size, &status);
    if (status == 0 && demangled) {
        *buffer = demangled; // the demangler may have grown it
        return "  " + module + " : " + demangled + "+" + offset + "\n";
    }
    return "  " + module + " : " + mangled + "()+" + offset + "\n";
}

void PrintStackTrace(FILE* out)
{
    std::fputs("stack trace:\n", out);
    // A deeper stack is cut after kMaxFrames entries, losing its outermost callers.
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    if (count <= 0) {
        std::fputs("  <empty, possibly corrupt>\n", out);
        return;
    }
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) {
        std::fputs("  <empty, possibly corrupt>\n", out);
        return;
    }
    size_t size = 256;
    char* buffer = static_cast<char*>(std::malloc(size));
    // The first frame is this printer, unless a sanitizer's own backtrace
    // stands in front of it: skip through the printer's frame.
    int first = 1;
    // If the name is not among the first four symbols, just one frame is skipped.
    for (int i = 0; i < count && i < 4; ++i) {
        if (std::strstr(symbols[i], "PrintStackTrace")) {
            first = i + 1;
            break;
        }
    }
    for (int i = first; i < count; ++i)
        std::fputs(FormatStackFrame(symbols[i], &buffer, &size).c_str(), out);
    std::free(buffer);
    // The strings live in the same block as the pointer array, so this one call releases them all.
    std::free(symbols);
    // Pushes the trace out of the stream's buffer in case the process ends right after.
    std::fflush(out);
}

std::string CrashLogBlock(const wxString& message, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return "{" + std::string(stamp) + "}\n" + ToUtf8(message) + "\n\n";
}

void AppendCrashLog(const wxString& message)
{
    FILE* file = OpenDiagnosticFile(GetCrashLogFilePath(), "a");
    // Built before the file is checked, as both outcomes write it.
    const std::string block = CrashLogBlock(message, std::time(nullptr));
    if (!file) {
        // Never lose the message: standard error gets the block instead.
        std::fputs(block.c_str(), stderr);
        return;
    }
    std::fputs(block.c_str(), file);
    std::fflush(file);
    std::fclose(file);
}

/*
 * Checks how stack frames and crash messages are turned into text, and where and with which
 * permissions the log files are created. The formatting tests compare exact strings, while the
 * file tests work in a temporary folder and read back what was written. Environment overrides fix
 * the time zone and the resources folder, on which the expected dates and paths depend.
 */
#include "helpers/app/CrashLog.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <sys/stat.h>

namespace {

// The mask drops the file type and keeps the permission bits. If stat fails, the zeroed struct
// gives 0, which equals none of the expected modes.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(CrashLog, FormatStackFrameSplitsModuleNameAndOffset)
{
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        // a C++ name is demangled
        {"./bin/solvanta(_ZN11SolvantaApp6OnInitEv+0x1a) [0x55d0c0]",
         "  ./bin/solvanta : SolvantaApp::OnInit()+0x1a\n"},
        // a name that is no C++ name keeps its text and gets "()"
        {"/lib/libc.so.6(__libc_start_main+0xea) [0x7f00]", "  /lib/libc.so.6 : __libc_start_main()+0xea\n"},
        // a frame without a name
        {"./bin/solvanta(+0x1234) [0x55d0c0]", "  ./bin/solvanta : ()+0x1234\n"},
        // forms without "(name+offset)" are written whole
        {"[0x7f00]", "  [0x7f00]\n"},
        {"a+b(c)", "  a+b(c)\n"},
        {"mod(name) [0x1]", "  mod(name) [0x1]\n"},
        {"", "  \n"},
    };
    size_t size = 4; // small on purpose: the demangler has to grow it
    // The block must come from malloc, since growing it reallocates it. Pointer and size are
    // passed by address, so a grown block serves the next cases and the final free releases the
    // current one.
    char* buffer = static_cast<char*>(std::malloc(size));
    for (const Case& c : cases)
        EXPECT_EQ(FormatStackFrame(c.line, &buffer, &size), c.expected) << c.line;
    std::free(buffer);
}

TEST(CrashLog, PrintStackTraceNamesItsCaller)
{
    testsupport::TempDir dir;
    FILE* out = std::fopen(dir.file("trace").c_str(), "w");
    ASSERT_NE(out, nullptr);
    PrintStackTrace(out);
    std::fclose(out);
    const std::string trace = testsupport::ReadBytes(dir.file("trace"));
    EXPECT_EQ(trace.rfind("stack trace:\n", 0), 0u) << trace;
    // The printer's own frame is skipped; the test body is the first name.
    EXPECT_EQ(trace.find(" : PrintStackTrace("), std::string::npos) << trace;
    // 13 is the length of "stack trace:\n", so this cuts out the first frame line without its line
    // feed.
    const std::string first = trace.substr(13, trace.find('\n', 13) - 13);
    // GoogleTest builds this class name from the suite and test names, so renaming the test means
    // changing this string too.
    EXPECT_NE(first.find(" : CrashLog_PrintStackTraceNamesItsCaller_Test::TestBody()+0x"), std::string::npos) << trace;
}

TEST(CrashLog, BlockIsDateLineMessageAndEmptyLine)
{
    testsupport::EnvVarOverride tz("TZ", "UTC");
    // Makes the C library read the changed TZ, as not every time conversion does so by itself.
    tzset();
    EXPECT_EQ(CrashLogBlock("boom", 0), "{1970-01-01 00:00:00}\nboom\n\n");
    // 86399 is the last second of the first day. The "%s" must come out unchanged, which shows
    // that the message is not used as a format string.
    EXPECT_EQ(CrashLogBlock(wxString::FromUTF8("b\xc3\xa4m %s"), 86399), "{1970-01-01 23:59:59}\nb\xc3\xa4m %s\n\n");
}

TEST(CrashLog, FilesLiveInTheLogsFolderAndGrowBlockByBlock)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("app/share/solvanta"));
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wfile("app/share/solvanta"));
    const wxString logs = dir.wfile("app/share/logs");
    EXPECT_EQ(GetLogFilePath(), logs + "/solvanta.log");
    EXPECT_EQ(GetCrashLogFilePath(), logs + "/crash.log");
    EXPECT_EQ(GetCrashTraceFilePath(), logs + "/crash.log.trace");
    // The test creates only "app/share/solvanta", so the folder beside it must come from the path
    // getters above, already private before anything is logged.
    EXPECT_EQ(ModeOf(dir.file("app/share/logs")), 0700u);

    AppendCrashLog("first");
    AppendCrashLog("second");
    const std::string text = testsupport::ReadBytes(dir.file("app/share/logs/crash.log"));
    // The times come from the real clock, so only their shape is checked; regex_match spans the
    // whole file and fails on any extra byte.
    const std::regex shape(R"(\{\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\}\nfirst\n\n\{\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\}\nsecond\n\n)");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    EXPECT_EQ(ModeOf(dir.file("app/share/logs/crash.log")), 0600u);
}

TEST(CrashLog, DiagnosticFilesOpenPrivateAndByMode)
{
    testsupport::TempDir dir;
    const wxString path = dir.wfile("f.log");
    for (const char* mode : {"a", "a+"}) {
        FILE* f = OpenDiagnosticFile(path, mode);
        ASSERT_NE(f, nullptr) << mode;
        std::fputs(mode, f);
        std::fclose(f);
    }
    // Had the second opening truncated the file, only "a+" would be left.
    EXPECT_EQ(testsupport::ReadBytes(dir.file("f.log")), "aa+");
    EXPECT_EQ(ModeOf(dir.file("f.log")), 0600u);
    FILE* f = OpenDiagnosticFile(path, "w"); // truncates
    ASSERT_NE(f, nullptr);
    std::fputs("w", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadBytes(dir.file("f.log")), "w");

    // Mode "r+" is refused although the file exists, and a missing folder is not created; both
    // give a null pointer.
    EXPECT_EQ(OpenDiagnosticFile(path, "r+"), nullptr);
    EXPECT_EQ(OpenDiagnosticFile(dir.wfile("missing/f.log"), "a"), nullptr);
}

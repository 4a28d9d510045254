// The end of a big run: a 5,000-test JUnit report (50 suites, output on every
// case, 500 failures with stack lines) read into the run record, its outputs
// joined, searched for failure lines and turned into the Styled view's HTML,
// against reading the report's bytes, best of 5 each in the same run.
//
// Last line: ratio_to_read=X
#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/TestResults.h"

#include <wx/init.h>

#include "BestOf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The nested loops make 50 suites of 100 cases, which keeps the totals written in the header true:
// 5000 tests, and 10 failures per suite for 500 in all. Change a loop bound and those attributes
// must change with it.
std::string MakeReport()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"Mocha Tests\" tests=\"5000\" failures=\"500\">\n";
    int n = 0;
    for (int s = 0; s < 50; ++s) {
        xml << "  <testsuite name=\"Suite " << s << "\" file=\"/p/test/suite" << s
            << "_spec.js\" tests=\"100\" failures=\"10\" time=\"1.5\">\n";
        // The counter n is not reset with c, so suite 3 case 7 writes step 307 and each test's
        // output differs from the others.
        for (int c = 0; c < 100; ++c, ++n) {
            xml << "    <testcase name=\"Suite " << s << " case " << c << " does its thing\" time=\"0.015\">\n"
                << "      <system-out>[12:30:45] step " << n << ": opened https://example.test/page/" << n
                << " &amp; clicked &lt;button&gt;\n[12:30:46] filled the form of page " << n
                << " and waited for the response of the server\n[12:30:46] step done</system-out>\n";
            // Holds for c = 0, 10, ... 90, the ten failures that each suite's attributes declare.
            if (c % 10 == 0) {
                // CDATA lets the stack lines carry raw angle brackets, as in Context.<anonymous>,
                // while the output above needs entities. The lines mix JavaScript, Ruby, Python
                // and feature-file locations, so the search meets several forms.
                xml << "      <failure message=\"expected true\"><![CDATA[AssertionError: expected 'a' to equal 'b'\n"
                    << "    at Context.<anonymous> (test/suite" << s << "_spec.js:" << (c + 3) << ":12)\n"
                    << "    at callFn (/p/node_modules/mocha/lib/runnable.js:366:21)\n"
                    << "    at Test.Runnable.run (/p/node_modules/mocha/lib/runnable.js:354:5)\n"
                    << "    at processImmediate (node:internal/timers:476:21)\n"
                    << "# ./spec/login_spec.rb:" << c << ":in `block (2 levels)'\n"
                    << "tests/login_test.py:" << c << ": AssertionError\n"
                    << "      ./features/login.feature:" << c << ":in `Then I see it'\n]]></failure>\n";
            }
            xml << "    </testcase>\n";
        }
        xml << "  </testsuite>\n";
    }
    xml << "</testsuites>\n";
    return xml.str();
}

} // namespace

int main()
{
    wxInitializer init;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/result_files_benchXXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/result-file-1.log";
    const std::string report = MakeReport();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first timed read.
    std::ofstream(path, std::ios::binary) << report;

    // Collects sizes from both measurements and is printed at the end, so the compiler cannot drop
    // the timed work as unused.
    size_t sink = 0;
    const double read = BestOf5([&] {
        std::string bytes;
        ReadFileBytes(wxString::FromUTF8(path), bytes);
        sink += bytes.size();
    });
    size_t errorLines = 0;
    const double end = BestOf5([&] {
        // A fresh record for each run, so no results or error lines carry over from the one
        // before.
        TestExecution run;
        run.m_syntaxFramework = "mocha";
        run.m_workingFolder = "/p";
        run.m_resultFile = wxString::FromUTF8(path);
        CollectTestResults(run);
        const wxString output = JoinTestOutputs(*run.m_results);
        // Without a buffer the stream fails and drops what is written to it. Putting the saved
        // buffer back also clears that error state.
        std::streambuf* saved = std::cout.rdbuf(nullptr); // the count line, 5 times
        ExtractErrorLines(run, output);
        std::cout.rdbuf(saved);
        sink += FormatTestOutputAsHtml(output, run.m_workingFolder).size();
        // Assigned, not added: the report shows the count of one run, whereas sink grows with
        // each.
        errorLines = run.m_errorLines.size();
    });
    // rmdir removes only an empty folder, so the report has to go first.
    std::remove(path.c_str());
    rmdir(folder);

    std::printf("report: %.2f MB, 5000 tests, %zu error lines (sink %zu)\n", report.size() / 1e6, errorLines,
                sink);
    std::printf("read: %.2f ms\nend of run (collect, join, error lines, HTML): %.2f ms\n", read * 1e3, end * 1e3);
    std::printf("ratio_to_read=%.1f\n", end / read);
    return 0;
}

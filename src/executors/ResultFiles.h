#pragma once
// What a runner leaves behind, read into the run record at its end: the
// JUnit-style reports of pytest, Mocha, Playwright and Cucumber folder runs,
// and the failure locations printed in any runner's output.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TestExecution;
class TestOutputJoiner;

// Reads the run's result file (or, for a Cucumber folder run, every entry of
// its result folder) into the record's results and recomputes its counters
// from them. False when there was no result file: the results are then empty
// and the counters keep what the running test's messages counted. With
// `outputs`, the cases' outputs go there and their records keep none: a
// report of tens of megabytes is then not held twice.
bool CollectTestResults(TestExecution& execution, TestOutputJoiner* outputs = nullptr);
// The reports CollectTestResults would read and their size together (a
// guess at the work of reading them).
uint64_t TestResultBytes(const TestExecution& execution);

// Reads one report into the record: its suites to the results, their counts
// to the counters (never below 0, never past INT32_MAX). The report is read
// as a stream, so it may be far larger than the room its results take. A
// file that is missing, not a regular file or not well-formed XML adds
// nothing, neither results nor outputs.
void ParseJUnitResultFile(TestExecution& execution, const wxString& path, TestOutputJoiner* outputs = nullptr);

// The file a report's test cases belong to when neither they nor their suite
// say: the report's name; for a Cucumber folder run the feature it came from
// (TEST-features-login.xml gives login.feature).
wxString GetDefaultResultFile(const TestExecution& execution, const wxString& path);

// The failure locations kept of one run: a runner that prints millions of
// them would otherwise fill memory with them, and nobody steps through
// more.
constexpr size_t kMaxErrorLines = 2000;

// Fills the record's error lines with the failure locations RSpec, pytest,
// Mocha and Cucumber print, relative paths made absolute against the run's
// working folder. True when none was found.
bool ExtractErrorLines(TestExecution& execution, const wxString& output);
// The same over output as UTF-8 bytes (a byte that is not UTF-8 stands for
// its Latin-1 character), with no copy of a long output.
bool ExtractErrorLinesOfText(TestExecution& execution, const std::string& output);
// The files whose failure locations are kept past kMaxErrorLines: those
// open in an editor when the run ends, whose lines get failure marks
// however many locations of other files the runner printed first. Each of
// their locations is kept once, up to kMaxErrorLines more.
class OpenFileFailures {
public:
    OpenFileFailures() = default;
    // `paths` as the editors name their files.
    explicit OpenFileFailures(const std::vector<wxString>& paths);
    bool Empty() const { return m_paths.empty(); }
    bool Full() const { return m_kept.size() >= kMaxErrorLines; }
    // False when `line` cannot name one of the files (no file name of
    // theirs is in it): most lines are passed over at that.
    bool MayName(const char* begin, const char* end) const;
    // True once for each location in one of the files.
    bool Keep(const wxString& resolvedPath, int32_t line);

private:
    std::set<wxString> m_paths; // normalized
    std::vector<std::string> m_names;
    std::set<std::pair<wxString, int32_t>> m_kept;
};

// The locations of one more piece of an output (whole lines), added to the
// record's error lines: a long output is searched a piece at a time. Past
// kMaxErrorLines only the locations in `open` are added.
void AppendErrorLinesOfText(TestExecution& execution, const std::string& output,
                            OpenFileFailures* open = nullptr);
// False once nothing more of an output would be kept.
bool WantsMoreErrorLines(const TestExecution& execution, const OpenFileFailures* open);

// A path printed by a runner, as a path to open: an absolute path as it is,
// a relative one (with or without a leading "./") below the working folder.
wxString ResolveRunPath(const wxString& workingFolder, const wxString& path);

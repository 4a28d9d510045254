#pragma once
// What the end of a run works out without a window: whether the runner's
// reports are read, what output the run tab shows, where the failures are,
// the status line and the result icon. The run tab shows it; a tab linked
// only after the end shows the same.
#include "executors/TestExecution.h"
#include "helpers/process/CapturedProcess.h"

class OpenFileFailures;

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

// The part of a long output the run tab's views show: the views of a
// toolkit take seconds and hundreds of megabytes for ten mebibytes of text,
// and nobody reads that much in them.
constexpr size_t kShownOutputBytes = 256 * 1024;
// The part of each text the Styled view shows: its page lays out every word
// as a cell of its own, some hundred bytes for each byte shown, and a tab
// keeps them for as long as it stays open.
constexpr size_t kStyledOutputBytes = 32 * 1024;

// The toolkit's strings have no moves of their own: a "move" copies all of
// the text, and a run's end hands megabytes along on the GUI thread. These
// moves swap the texts instead; the moved-from side is left empty.
inline void TakeText(wxString& to, wxString& from)
{
    to.clear();
    to.swap(from);
}

// What the views show of a runner's output or standard error.
struct ShownOutput {
    wxString text;          // all of it, or its last lines when it is longer (a run's end moves it to its `output` or `errors`)
    size_t wholeBytes = 0;  // the size of all of it
    bool cut = false;       // `text` is the last lines only
    wxString wholeFile;     // when cut: the file that holds all of it
    bool madeFile = false;  // the end wrote `wholeFile` (it goes with the run)

    ShownOutput() = default;
    ShownOutput(const ShownOutput&) = default;
    ShownOutput& operator=(const ShownOutput&) = default;
    ShownOutput(ShownOutput&& other) noexcept { *this = std::move(other); }
    ShownOutput& operator=(ShownOutput&& other) noexcept
    {
        TakeText(text, other.text);
        TakeText(wholeFile, other.wholeFile);
        wholeBytes = other.wholeBytes;
        cut = other.cut;
        madeFile = other.madeFile;
        return *this;
    }
};

struct RunEndResult {
    bool ended = false;      // false until the end has been handled
    int exitStatus = 0;
    bool collected = false;  // the framework's runs write reports
    bool reportsRead = false; // a report was there to read
    wxString output;         // the Raw and Styled views' text (a tab that shows the end takes it)
    wxString outputHtml;     // the Styled view's block of the output (FormatTestOutputAsHtml in its <pre>)
    wxString errors;         // the runner's standard error (a tab that shows the end takes it)
    wxString errorsHtml;     // the Styled view's block of standard error; empty when there was none
    bool noErrorLines = true;
    ShownOutput outputShown; // how much of the output `output` is
    ShownOutput errorsShown; // how much of standard error `errors` is
    ShownOutput outputStyled; // how much of the output `outputHtml` shows (its text is in the block)
    ShownOutput errorsStyled; // how much of standard error `errorsHtml` shows

    RunEndResult() = default;
    RunEndResult(const RunEndResult&) = default;
    RunEndResult& operator=(const RunEndResult&) = default;
    RunEndResult(RunEndResult&& other) noexcept { *this = std::move(other); }
    RunEndResult& operator=(RunEndResult&& other) noexcept
    {
        ended = other.ended;
        exitStatus = other.exitStatus;
        collected = other.collected;
        reportsRead = other.reportsRead;
        TakeText(output, other.output);
        TakeText(outputHtml, other.outputHtml);
        TakeText(errors, other.errors);
        TakeText(errorsHtml, other.errorsHtml);
        noErrorLines = other.noErrorLines;
        outputShown = std::move(other.outputShown);
        errorsShown = std::move(other.errorsShown);
        outputStyled = std::move(other.outputStyled);
        errorsStyled = std::move(other.errorsStyled);
        return *this;
    }
};

// True for the runs whose JUnit reports are read: pytest, Mocha, Playwright
// and Cucumber folder runs. Says on standard output when the framework is
// one whose runs report only through their messages (RSpec silently).
bool ShouldCollectTestResults(const TestExecution& execution);

// Completes the record of an ended run (results, counters, error lines; the
// finish time is the caller's) and returns what the tab shows. The runner's
// output comes as the bytes drained while it ran. Never throws: a report
// that cannot be read adds nothing. The three steps below, in a row.
RunEndResult FinishTestRun(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                           const std::string& errorBytes);

// The part of the end that works through the whole output and needs no run
// record, so that a long output can go through it on a worker thread: its
// lines, what the views show of them, the failure locations in all of it.
// Where one of the runner's streams is when the end begins.
struct RunOutputStream {
    wxString file;            // all of it, when it outgrew what memory keeps (the bytes are then not copied)
    uint64_t wholeBytes = 0;  // its size
    bool whole = true;        // the bytes in memory are all of it
};

struct RunOutputWork {
    // The runner's reports, read by the work too: one may be tens of
    // megabytes. What reading them needs of the record, and once read the
    // results and counters the end installs in it.
    struct Reports {
        wxString executionType, syntaxFramework, fileName, resultFile;
        std::unique_ptr<std::vector<TestSuiteResult>> results;
        int32_t tests = 0, passed = 0, failed = 0;
        bool read = false;       // a report was there to read
        bool outputs = false;    // the cases' outputs are the views' text (pytest, Mocha)
        uint64_t bytes = 0;
    };
    std::unique_ptr<Reports> reports; // null when the run's reports are not read
    std::string output;        // the text, or the bytes drained when `splitLines`
    bool splitLines = false;   // the runner's standard output: lines still to split
    RunOutputStream outputStream; // when `splitLines`
    wxString resultFile;       // when set, the output is this file's (read by the work)
    size_t resultFileBytes = 0;
    std::string errors;        // standard error as drained
    RunOutputStream errorsStream;
    wxString workingFolder;    // what printed paths are relative to
    std::vector<wxString> openFiles; // files open in an editor: their failures are kept past the bound
    wxString tmpFolder;        // where a long output is kept whole
    // The results.
    ShownOutput outputShown;
    ShownOutput errorsShown;
    wxString outputHtml;       // made here too, as the Styled view's block: a long text's links take a while
    wxString errorsHtml;
    ShownOutput outputStyled;  // what the blocks show of each text
    ShownOutput errorsStyled;
    // The views' own copies of the shown texts, made here too.
    wxString outputText;
    wxString errorsText;
    std::vector<ErrorLine> errorLines;

    size_t Size() const
    {
        const uint64_t files = (outputStream.file.empty() ? 0 : outputStream.wholeBytes) +
                               (errorsStream.file.empty() ? 0 : errorsStream.wholeBytes);
        return output.size() + resultFileBytes + errors.size() + static_cast<size_t>(files + (reports ? reports->bytes : 0));
    }
};

// The start of the end, on the GUI thread: takes what the work needs of the
// record and the streams and returns it, `end` filled but for its result. A
// stream kept in a file is read from there by the work.
RunOutputWork StartRunEnd(TestExecution& execution, int exitStatus, const CapturedStream& output,
                          const CapturedStream& errors, RunEndResult& end);
// The same for streams kept whole in memory.
RunOutputWork StartRunEnd(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                          const std::string& errorBytes, RunEndResult& end);
// Does the work; touches no record and no window. A file it makes to keep
// a long output whole is noted for the clean-up of a session that ends
// before the end is handled.
void DoRunOutputWork(RunOutputWork& work);
// Puts what the work found (results and counters of the reports read,
// failure locations, what the views show) into the record and `end`, on the
// GUI thread.
void CompleteRunEnd(TestExecution& execution, RunOutputWork& work, RunEndResult& end);

// "Done: 3 in total (12.3 s), Failed: 1 [staging]" and its siblings, from
// the record's counters, translated.
wxString BuildRunStatusText(const TestExecution& execution);

// What the status line adds for a runner that a signal ended (the toolkit
// reports it as the signal's number, negated): ", the runner was ended by
// signal 9 (Killed)"; empty for a runner that exited.
wxString RunnerSignalNote(int exitStatus);

// 1 (failure) when failure lines were found or the runner's exit status is
// not 0, else 0 (success).
int GetResultIconKind(const RunEndResult& end);

// Runner output as text lines: decoded as UTF-8 (other bytes as Latin-1),
// every line, also the last, ended by "\n"; "\r\n" and a lone "\r" end a
// line too.
wxString DecodeOutputLines(const std::string& bytes);
// The same lines, still as bytes.
std::string SplitOutputLines(const std::string& bytes);

// What the views show of an output of `bytes`: all of it up to `limit`
// bytes, else its last whole lines within `limit`, with all of it in
// `wholeFile` when given (a file the runner wrote), else in a new file of
// the tmp folder (none when it cannot be written: the text then says so).
ShownOutput ShowOutput(const std::string& bytes, size_t limit, const wxString& wholeFile = wxString());
// The same with the tmp folder given (from a worker thread); the file made
// is not yet noted for the clean-up of a crashed session (NoteResultPath).
ShownOutput ShowOutputIn(const wxString& tmpFolder, const std::string& bytes, size_t limit,
                         const wxString& wholeFile);

// What the views show of the output held in the file at `path`: its last
// whole lines within `limit` (line ends split as the runner's output is,
// when `splitLines`), read from its end; `wholeFile` is the file itself when
// cut. With `scratch`, the whole file is searched for failure locations, a
// piece at a time, into the record's error lines.
ShownOutput ShowOutputFile(const wxString& path, size_t limit, bool splitLines, TestExecution* scratch,
                           OpenFileFailures* open = nullptr);
// What the views show of an output of which only `tail` was kept (no file
// could hold all of it): its last lines, marked as cut.
ShownOutput ShowOutputTail(const std::string& tail, uint64_t wholeBytes, size_t limit);

// What a view that shows less than `shown` shows of it: its last whole lines
// within `limit` bytes, cut when `shown` was, linked to the file that holds
// all of it (one made in `tmpFolder` when `shown` was whole, not yet noted).
ShownOutput StyledPartOf(const wxString& tmpFolder, const ShownOutput& shown, size_t limit);

// Removes the file ShowOutput wrote, if it wrote one.
void RemoveShownOutputFile(const ShownOutput& shown);
// Removes every file the end made to keep an output whole.
void RemoveShownOutputFiles(const RunEndResult& end);

#include "executors/RunEnd.h"

#include "executors/ResultFileCleanup.h"
#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/HtmlEscape.h"
#include "helpers/text/Utf8.h"

#include <wx/intl.h>
#include <wx/thread.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <mutex>

bool ShouldCollectTestResults(const TestExecution& execution)
{
    const wxString framework = execution.m_syntaxFramework.Lower();
    if (framework == "pytest" || framework == "mocha" || framework == "playwrighttest" || framework == "npx")
        return true;
    if (framework == "cucumber" && execution.m_executionType == "test_dir")
        return true;
    if (framework != "rspec")
        std::cout << "Unsupported test syntax framework: " << framework.utf8_str() << std::endl;
    return false;
}

namespace {

// SplitOutputLines without a copy: the text only gets shorter, but for the
// last line end (room for it is reserved by whoever fills the text, so that
// a worker thread allocates nothing here).
void SplitLinesInPlace(std::string& text)
{
    // Most output has no carriage return: up to the first one, every byte
    // stays where it is (a long flood is passed at memchr's pace).
    const void* firstReturn = std::memchr(text.data(), '\r', text.size());
    size_t to = firstReturn ? static_cast<size_t>(static_cast<const char*>(firstReturn) - text.data()) : text.size();
    for (size_t i = to; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            text[to++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            text[to++] = c;
        }
    }
    text.resize(to);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
}

} // namespace

std::string SplitOutputLines(const std::string& bytes)
{
    std::string lines;
    lines.reserve(bytes.size() + 1);
    lines = bytes;
    SplitLinesInPlace(lines);
    return lines;
}

wxString DecodeOutputLines(const std::string& bytes)
{
    return DecodeUtf8(SplitOutputLines(bytes));
}

namespace {

// A new file of the tmp folder holding `bytes`, named so that the clean-up
// of result files knows it; empty when it cannot be written.
wxString SaveWholeOutput(const wxString& folder, const std::string& bytes)
{
    std::string path = ToUtf8(folder) + "/result-file-output-XXXXXX.log";
    const int fd = mkstemps(path.data(), 4); // mode 0600
    if (fd < 0)
        return wxString();
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool closed = close(fd) == 0;
    const wxString saved = FromUtf8(path);
    if (written != bytes.size() || !closed) {
        unlink(path.c_str());
        return wxString();
    }
    return saved;
}

// A result file's text as UTF-8: a file with a byte-order mark is decoded
// as ReadFileContent does; other bytes stay as they are.
std::string ReadResultText(const wxString& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return std::string();
    if (HasWideByteOrderMark(bytes) || bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return ToUtf8(DecodeFileBytes(bytes));
    return bytes;
}

} // namespace

ShownOutput ShowOutput(const std::string& bytes, size_t limit, const wxString& wholeFile)
{
    const wxString folder = GetTempFolderPath();
    ShownOutput shown = ShowOutputIn(folder, bytes, limit, wholeFile);
    if (shown.madeFile)
        NoteResultPath(folder, shown.wholeFile);
    return shown;
}

namespace {

// The last whole lines of `bytes` within `limit` bytes (a line longer than
// that cut where a character begins), decoded.
wxString LastLines(const std::string& bytes, size_t limit)
{
    if (bytes.size() <= limit)
        return DecodeUtf8(bytes);
    size_t from = bytes.size() - limit;
    if (from > 0 && bytes[from - 1] != '\n') {
        const size_t newline = bytes.find('\n', from);
        if (newline != std::string::npos && newline + 1 < bytes.size())
            from = newline + 1;
        else
            while (from < bytes.size() && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
                ++from;
    }
    return DecodeUtf8(bytes.data() + from, bytes.size() - from);
}

// Read a piece at a time: a long output never is in memory whole.
constexpr size_t kFilePiece = 4 * 1024 * 1024;

// Up to `count` bytes of the file from `offset`; fewer at its end.
std::string ReadFilePart(int fd, uint64_t offset, size_t count)
{
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(fd, bytes.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// Adds the failure locations of the whole file, a piece of whole lines at a
// time. A line longer than a piece is no location (the patterns skip lines
// past kMaxRegexLineBytes): it is passed over whole.
void ScanFileForErrorLines(int fd, TestExecution& scratch, OpenFileFailures* openFiles)
{
    uint64_t offset = 0;
    std::string carry;
    bool skippingLine = false;
    while (WantsMoreErrorLines(scratch, openFiles)) {
        std::string piece = ReadFilePart(fd, offset, kFilePiece);
        if (piece.empty())
            break;
        offset += piece.size();
        size_t begin = 0;
        if (skippingLine) {
            const size_t newline = piece.find('\n');
            if (newline == std::string::npos)
                continue;
            begin = newline + 1;
            skippingLine = false;
        }
        const size_t last = piece.rfind('\n');
        std::string lines;
        lines.reserve(carry.size() + piece.size() + 1);
        lines = carry;
        carry.clear();
        if (last == std::string::npos || last < begin) {
            lines.append(piece, begin, std::string::npos);
            if (lines.size() > kFilePiece) {
                lines.clear();
                skippingLine = true;
            } else {
                carry.swap(lines);
            }
            continue;
        }
        lines.append(piece, begin, last + 1 - begin);
        carry.assign(piece, last + 1, std::string::npos);
        SplitLinesInPlace(lines);
        AppendErrorLinesOfText(scratch, lines, openFiles);
    }
    if (!carry.empty() && !skippingLine) {
        SplitLinesInPlace(carry);
        AppendErrorLinesOfText(scratch, carry, openFiles);
    }
}

} // namespace

ShownOutput ShowOutputIn(const wxString& tmpFolder, const std::string& bytes, size_t limit,
                         const wxString& wholeFile)
{
    ShownOutput shown;
    shown.wholeBytes = bytes.size();
    shown.text = LastLines(bytes, limit);
    if (bytes.size() <= limit)
        return shown;
    shown.cut = true;
    if (!wholeFile.empty()) {
        shown.wholeFile = wholeFile;
    } else {
        shown.wholeFile = SaveWholeOutput(tmpFolder, bytes);
        shown.madeFile = !shown.wholeFile.empty();
    }
    return shown;
}

ShownOutput ShowOutputFile(const wxString& path, size_t limit, bool splitLines, TestExecution* scratch,
                           OpenFileFailures* openFiles)
{
    ShownOutput shown;
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return shown;
    struct stat st;
    const uint64_t size = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // A little more than the limit: room for the line the cut falls in.
    const size_t tailBytes = static_cast<size_t>(std::min<uint64_t>(size, limit + 64 * 1024));
    std::string tail = ReadFilePart(fd, size - tailBytes, tailBytes);
    if (splitLines)
        SplitLinesInPlace(tail);
    shown.text = LastLines(tail, limit);
    shown.wholeBytes = size;
    shown.cut = size > limit || tail.size() > limit;
    if (shown.cut)
        shown.wholeFile = path;
    if (scratch)
        ScanFileForErrorLines(fd, *scratch, openFiles);
    close(fd);
    return shown;
}

ShownOutput ShowOutputTail(const std::string& tail, uint64_t wholeBytes, size_t limit)
{
    ShownOutput shown;
    shown.text = LastLines(tail, limit);
    shown.wholeBytes = wholeBytes;
    shown.cut = true;
    return shown;
}

ShownOutput StyledPartOf(const wxString& tmpFolder, const ShownOutput& shown, size_t limit)
{
    ShownOutput styled;
    styled.wholeBytes = shown.wholeBytes;
    if (!shown.cut && shown.text.length() <= limit / 4) {
        styled.text = shown.text; // short: no byte count needed
        return styled;
    }
    const std::string bytes = ToUtf8(shown.text);
    styled.text = LastLines(bytes, limit);
    styled.cut = shown.cut || bytes.size() > limit;
    if (!styled.cut)
        return styled;
    if (shown.cut) {
        styled.wholeFile = shown.wholeFile;
    } else {
        // All of it is in the Raw view; the note links a file as it does
        // for an output too long for both.
        styled.wholeFile = SaveWholeOutput(tmpFolder, bytes);
        styled.madeFile = !styled.wholeFile.empty();
    }
    return styled;
}

void RemoveShownOutputFile(const ShownOutput& shown)
{
    if (shown.madeFile)
        RemoveRunResults(GetTempFolderPath(), shown.wholeFile);
}

void RemoveShownOutputFiles(const RunEndResult& end)
{
    for (const ShownOutput* shown : {&end.outputShown, &end.errorsShown, &end.outputStyled, &end.errorsStyled})
        RemoveShownOutputFile(*shown);
}

namespace {

// The stream's bytes into `bytes` (with room for a last line end, see
// SplitLinesInPlace), or the file that holds all of them.
void TakeStream(const CapturedStream& stream, std::string& bytes, RunOutputStream& into)
{
    into.file = stream.file;
    into.wholeBytes = stream.total;
    into.whole = stream.IsWhole();
    if (!into.file.empty())
        return; // read from the file by the work: the tail is not copied
    bytes.reserve(stream.tail.size() + 1);
    bytes = stream.tail;
}

// What the views show of a stream that was not kept whole in memory.
ShownOutput ShowStream(const RunOutputWork& work, std::string& bytes, const RunOutputStream& stream,
                       TestExecution* scratch, OpenFileFailures* openFiles)
{
    if (!stream.file.empty())
        return ShowOutputFile(stream.file, kShownOutputBytes, true, scratch, openFiles);
    SplitLinesInPlace(bytes);
    if (scratch)
        AppendErrorLinesOfText(*scratch, bytes, openFiles);
    // Only its tail was kept (no file could be written): shown as such.
    if (!stream.whole)
        return ShowOutputTail(bytes, stream.wholeBytes, kShownOutputBytes);
    return ShowOutputIn(work.tmpFolder, bytes, kShownOutputBytes, wxString());
}

bool StartsWithByteOrderMark(const wxString& path)
{
    std::string head;
    const int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    head = ReadFilePart(fd, 0, 4);
    close(fd);
    return HasWideByteOrderMark(head) || head.rfind("\xEF\xBB\xBF", 0) == 0;
}

// Reads the run's reports into `reports`; with `outputs` wanted, the cases'
// outputs go to `output`.
void ReadReports(RunOutputWork::Reports& reports, std::string& output)
{
    // One run's reports at a time on the workers: runs that end together
    // would otherwise hold their parsed reports, each several times its
    // file, all at once. The window's thread reads only small ones and
    // never waits here.
    static std::mutex reading;
    std::unique_lock<std::mutex> hold(reading, std::defer_lock);
    if (!wxIsMainThread())
        hold.lock();
    TestExecution record;
    record.m_executionType = reports.executionType;
    record.m_syntaxFramework = reports.syntaxFramework;
    record.m_fileName = reports.fileName;
    record.m_resultFile = reports.resultFile;
    try {
        TestOutputJoiner outputs;
        // The outputs are part of the reports: room for them at once, not
        // doubled step by step beside the parsed reports.
        if (reports.outputs)
            outputs.Text().reserve(static_cast<size_t>(reports.bytes));
        reports.read = CollectTestResults(record, reports.outputs ? &outputs : nullptr);
        if (reports.outputs)
            output.swap(outputs.Text());
    } catch (const std::exception& e) {
        // What was read so far stays; the run still ends.
        std::cerr << "[ERROR] reading the results of the run failed: " << e.what() << std::endl;
    }
    reports.results = std::move(record.m_results);
    reports.tests = record.m_tests;
    reports.passed = record.m_passed;
    reports.failed = record.m_failed;
    // The run's own record removes its reports when it goes, not this one.
    record.m_resultFile.clear();
}

} // namespace

RunOutputWork StartRunEnd(TestExecution& execution, int exitStatus, const CapturedStream& output,
                          const CapturedStream& errors, RunEndResult& end)
{
    end = RunEndResult();
    end.ended = true;
    end.exitStatus = exitStatus;
    RunOutputWork work;
    work.workingFolder = execution.m_workingFolder;
    work.tmpFolder = GetTempFolderPath();
    TakeStream(errors, work.errors, work.errorsStream);
    end.collected = ShouldCollectTestResults(execution);
    if (end.collected) {
        work.reports = std::make_unique<RunOutputWork::Reports>();
        RunOutputWork::Reports& reports = *work.reports;
        reports.executionType = execution.m_executionType;
        reports.syntaxFramework = execution.m_syntaxFramework;
        reports.fileName = execution.m_fileName;
        reports.resultFile = execution.m_resultFile;
        reports.bytes = TestResultBytes(execution);
    }
    if (IsRegularFile(execution.m_resultFile)) {
        const wxString framework = execution.m_syntaxFramework.Lower();
        if (framework == "pytest" || framework == "mocha") {
            // The cases' outputs are what the views show of these runs.
            if (work.reports)
                work.reports->outputs = true;
        } else {
            work.resultFile = execution.m_resultFile;
            struct stat st;
            if (stat(ToUtf8(work.resultFile).c_str(), &st) == 0)
                work.resultFileBytes = static_cast<size_t>(st.st_size);
        }
    } else {
        TakeStream(output, work.output, work.outputStream);
        work.splitLines = true;
    }
    return work;
}

RunOutputWork StartRunEnd(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                          const std::string& errorBytes, RunEndResult& end)
{
    CapturedStream output;
    output.tail = outputBytes;
    output.total = outputBytes.size();
    CapturedStream errors;
    errors.tail = errorBytes;
    errors.total = errorBytes.size();
    return StartRunEnd(execution, exitStatus, output, errors, end);
}

void DoRunOutputWork(RunOutputWork& work)
{
    if (work.reports)
        ReadReports(*work.reports, work.output);
    try {
        // All of the output is searched for failures, a long one a piece at
        // a time from its file; the views get a bounded part of it, decoded
        // once.
        TestExecution scratch; // no process, no result file: only its error lines are used
        scratch.m_workingFolder = work.workingFolder;
        OpenFileFailures openFiles(work.openFiles);
        if (!work.resultFile.empty() && !StartsWithByteOrderMark(work.resultFile)) {
            work.outputShown = ShowOutputFile(work.resultFile, kShownOutputBytes, false, &scratch, &openFiles);
        } else if (!work.resultFile.empty()) {
            work.output = ReadResultText(work.resultFile);
            AppendErrorLinesOfText(scratch, work.output, &openFiles);
            work.outputShown = ShowOutputIn(work.tmpFolder, work.output, kShownOutputBytes, work.resultFile);
        } else if (work.splitLines) {
            work.outputShown = ShowStream(work, work.output, work.outputStream, &scratch, &openFiles);
        } else {
            AppendErrorLinesOfText(scratch, work.output, &openFiles);
            work.outputShown = ShowOutputIn(work.tmpFolder, work.output, kShownOutputBytes, wxString());
        }
        std::cout << "\nError Lines count => " << scratch.m_errorLines.size() << "\n\n";
        work.errorsShown = ShowStream(work, work.errors, work.errorsStream, nullptr, nullptr);
        // Noted at once: should the program end before the end is handled
        // on the GUI thread, the next session still removes them.
        work.outputStyled = StyledPartOf(work.tmpFolder, work.outputShown, kStyledOutputBytes);
        work.errorsStyled = StyledPartOf(work.tmpFolder, work.errorsShown, kStyledOutputBytes);
        for (const ShownOutput* shown : {&work.outputShown, &work.errorsShown, &work.outputStyled, &work.errorsStyled})
            if (shown->madeFile)
                NoteResultPath(work.tmpFolder, shown->wholeFile);
        work.errorLines = std::move(scratch.m_errorLines);
        // The blocks, made here: the window's thread only takes them.
        const wxString opening = kStyledOutputBlockOpening;
        const wxString closing = "</pre>\n";
        const wxString html = FormatTestOutputAsHtml(work.outputStyled.text, work.workingFolder);
        work.outputHtml.reserve(opening.length() + html.length() + closing.length());
        work.outputHtml += opening;
        work.outputHtml += html;
        work.outputHtml += closing;
        if (!work.errorsStyled.text.empty())
            work.errorsHtml = opening + EscapeHtml(work.errorsStyled.text) + closing;
        work.outputStyled.text.clear();
        work.errorsStyled.text.clear();
    } catch (const std::exception& e) {
        std::cerr << "[ERROR] reading the output of the run failed: " << e.what() << std::endl;
    }
    // Taken, not copied: the shown texts are the end's `output` and `errors`.
    TakeText(work.outputText, work.outputShown.text);
    TakeText(work.errorsText, work.errorsShown.text);
    // The output is no longer needed; the end may be kept long.
    std::string().swap(work.output);
    std::string().swap(work.errors);
}

void CompleteRunEnd(TestExecution& execution, RunOutputWork& work, RunEndResult& end)
{
    if (work.reports) {
        RunOutputWork::Reports& reports = *work.reports;
        execution.m_results = std::move(reports.results);
        end.reportsRead = reports.read;
        // Without a report the counters keep what the run's messages counted.
        if (reports.read) {
            execution.m_tests = reports.tests;
            execution.m_passed = reports.passed;
            execution.m_failed = reports.failed;
        }
        work.reports.reset();
    }
    end.outputShown = std::move(work.outputShown);
    end.errorsShown = std::move(work.errorsShown);
    TakeText(end.output, work.outputText);
    TakeText(end.outputHtml, work.outputHtml);
    TakeText(end.errors, work.errorsText);
    TakeText(end.errorsHtml, work.errorsHtml);
    end.outputStyled = std::move(work.outputStyled);
    end.errorsStyled = std::move(work.errorsStyled);
    execution.m_errorLines = std::move(work.errorLines);
    end.noErrorLines = execution.m_errorLines.empty();
}

RunEndResult FinishTestRun(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                           const std::string& errorBytes)
{
    RunEndResult end;
    RunOutputWork work = StartRunEnd(execution, exitStatus, outputBytes, errorBytes, end);
    DoRunOutputWork(work);
    CompleteRunEnd(execution, work, end);
    return end;
}

wxString BuildRunStatusText(const TestExecution& execution)
{
    wxString text;
    if (execution.m_tests <= 0)
        text = _("No test cases found, check test output");
    else if (execution.m_tests == 1)
        text << _("Done") << ": 1 " << _("test");
    else
        text << _("Done") << ": " << execution.m_tests << " " << _("in total");
    text << " (" << FormatExecutionDuration(execution) << " s)";
    if (execution.m_tests >= 1 && execution.m_failed >= 1)
        text << ", " << _("Failed") << ": " << execution.m_failed;
    if (!execution.m_environment.empty())
        text << " [" << execution.m_environment << "]";
    return text;
}

wxString RunnerSignalNote(int exitStatus)
{
    if (exitStatus >= 0)
        return wxString();
    const int signal = -exitStatus;
    const char* name = strsignal(signal);
    return ", " + wxString::Format(_("the runner was ended by signal %d (%s)"), signal,
                                   name ? FromUtf8(name) : wxString("?"));
}

int GetResultIconKind(const RunEndResult& end)
{
    return (!end.noErrorLines || end.exitStatus != 0) ? 1 : 0;
}

#include "executors/RunEnd.h"

#include "executors/ResultFileCleanup.h"
#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/Folders.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

#include <wx/intl.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <iostream>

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
    size_t to = 0;
    for (size_t i = 0; i < text.size(); ++i) {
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

ShownOutput ShowOutputIn(const wxString& tmpFolder, const std::string& bytes, size_t limit,
                         const wxString& wholeFile)
{
    ShownOutput shown;
    shown.wholeBytes = bytes.size();
    if (bytes.size() <= limit) {
        shown.text = DecodeUtf8(bytes);
        return shown;
    }
    // From the first line that begins within the last `limit` bytes; one
    // line longer than that is cut where a character begins.
    size_t from = bytes.size() - limit;
    if (from > 0 && bytes[from - 1] != '\n') {
        const size_t newline = bytes.find('\n', from);
        if (newline != std::string::npos && newline + 1 < bytes.size())
            from = newline + 1;
        else
            while (from < bytes.size() && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
                ++from;
    }
    shown.text = DecodeUtf8(bytes.data() + from, bytes.size() - from);
    shown.cut = true;
    if (!wholeFile.empty()) {
        shown.wholeFile = wholeFile;
    } else {
        shown.wholeFile = SaveWholeOutput(tmpFolder, bytes);
        shown.madeFile = !shown.wholeFile.empty();
    }
    return shown;
}

void RemoveShownOutputFile(const ShownOutput& shown)
{
    if (shown.madeFile)
        RemoveRunResults(GetTempFolderPath(), shown.wholeFile);
}

RunOutputWork StartRunEnd(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                          const std::string& errorBytes, RunEndResult& end)
{
    end = RunEndResult();
    end.ended = true;
    end.exitStatus = exitStatus;
    RunOutputWork work;
    work.workingFolder = execution.m_workingFolder;
    work.tmpFolder = GetTempFolderPath();
    // Copied with room for a last line end (see SplitLinesInPlace).
    work.errors.reserve(errorBytes.size() + 1);
    work.errors = errorBytes;
    try {
        end.collected = ShouldCollectTestResults(execution);
        if (end.collected)
            end.reportsRead = CollectTestResults(execution);
        if (IsRegularFile(execution.m_resultFile)) {
            const wxString framework = execution.m_syntaxFramework.Lower();
            if (framework == "pytest" || framework == "mocha") {
                if (end.collected && execution.m_results)
                    work.output = ToUtf8(JoinTestOutputs(*execution.m_results));
            } else {
                work.resultFile = execution.m_resultFile;
                struct stat st;
                if (stat(ToUtf8(work.resultFile).c_str(), &st) == 0)
                    work.resultFileBytes = static_cast<size_t>(st.st_size);
            }
        } else {
            work.output.reserve(outputBytes.size() + 1);
            work.output = outputBytes;
            work.splitLines = true;
        }
    } catch (const std::exception& e) {
        // What was read so far stays; the run still ends.
        std::cerr << "[ERROR] reading the results of the run failed: " << e.what() << std::endl;
    }
    return work;
}

void DoRunOutputWork(RunOutputWork& work)
{
    try {
        // All of the output is searched for failures; the views get a
        // bounded part of it, decoded once.
        if (!work.resultFile.empty())
            work.output = ReadResultText(work.resultFile);
        else if (work.splitLines)
            SplitLinesInPlace(work.output);
        SplitLinesInPlace(work.errors);
        work.outputShown = ShowOutputIn(work.tmpFolder, work.output, kShownOutputBytes, work.resultFile);
        work.errorsShown = ShowOutputIn(work.tmpFolder, work.errors, kShownOutputBytes, wxString());
        // Noted at once: should the program end before the end is handled
        // on the GUI thread, the next session still removes them.
        for (const ShownOutput* shown : {&work.outputShown, &work.errorsShown})
            if (shown->madeFile)
                NoteResultPath(work.tmpFolder, shown->wholeFile);
        TestExecution scratch; // no process, no result file: only its error lines are used
        scratch.m_workingFolder = work.workingFolder;
        ExtractErrorLinesOfText(scratch, work.output);
        work.errorLines = std::move(scratch.m_errorLines);
    } catch (const std::exception& e) {
        std::cerr << "[ERROR] reading the output of the run failed: " << e.what() << std::endl;
    }
    // The output is no longer needed; the end may be kept long.
    std::string().swap(work.output);
    std::string().swap(work.errors);
}

void CompleteRunEnd(TestExecution& execution, RunOutputWork& work, RunEndResult& end)
{
    end.outputShown = std::move(work.outputShown);
    end.errorsShown = std::move(work.errorsShown);
    end.output = end.outputShown.text;
    end.errors = end.errorsShown.text;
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

int GetResultIconKind(const RunEndResult& end)
{
    return (!end.noErrorLines || end.exitStatus != 0) ? 1 : 0;
}

#include "executors/RunEnd.h"

#include "executors/ResultFileCleanup.h"
#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/Folders.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <stdlib.h>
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

std::string SplitOutputLines(const std::string& bytes)
{
    std::string lines;
    lines.reserve(bytes.size() + 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            lines += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            lines += c;
        }
    }
    if (!lines.empty() && lines.back() != '\n')
        lines += '\n';
    return lines;
}

wxString DecodeOutputLines(const std::string& bytes)
{
    return DecodeUtf8(SplitOutputLines(bytes));
}

namespace {

// A new file of the tmp folder holding `bytes`, named so that the clean-up
// of result files knows it; empty when it cannot be written.
wxString SaveWholeOutput(const std::string& bytes)
{
    const wxString folder = GetTempFolderPath();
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
        wxRemoveFile(saved);
        return wxString();
    }
    NoteResultPath(folder, saved);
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
        shown.wholeFile = SaveWholeOutput(bytes);
        shown.madeFile = !shown.wholeFile.empty();
    }
    return shown;
}

void RemoveShownOutputFile(const ShownOutput& shown)
{
    if (shown.madeFile)
        RemoveRunResults(GetTempFolderPath(), shown.wholeFile);
}

RunEndResult FinishTestRun(TestExecution& execution, int exitStatus, const std::string& outputBytes,
                           const std::string& errorBytes)
{
    RunEndResult end;
    end.ended = true;
    end.exitStatus = exitStatus;
    try {
        end.collected = ShouldCollectTestResults(execution);
        if (end.collected)
            end.reportsRead = CollectTestResults(execution);

        // All of the output is searched for failures; the views get a
        // bounded part of it, decoded once.
        std::string output;
        wxString wholeFile; // a file the runner wrote that holds all of it
        if (IsRegularFile(execution.m_resultFile)) {
            const wxString framework = execution.m_syntaxFramework.Lower();
            if (framework == "pytest" || framework == "mocha") {
                if (end.collected && execution.m_results)
                    output = ToUtf8(JoinTestOutputs(*execution.m_results));
            } else {
                output = ReadResultText(execution.m_resultFile);
                wholeFile = execution.m_resultFile;
            }
        } else {
            output = SplitOutputLines(outputBytes);
        }
        end.outputShown = ShowOutput(output, kShownOutputBytes, wholeFile);
        end.output = end.outputShown.text;
        end.errorsShown = ShowOutput(SplitOutputLines(errorBytes), kShownOutputBytes);
        end.errors = end.errorsShown.text;
        end.noErrorLines = ExtractErrorLinesOfText(execution, output);
    } catch (const std::exception& e) {
        // What was read so far stays; the run still ends.
        std::cerr << "[ERROR] reading the results of the run failed: " << e.what() << std::endl;
    }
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

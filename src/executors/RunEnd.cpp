#include "executors/RunEnd.h"

#include "executors/ResultFiles.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

#include <wx/intl.h>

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

wxString DecodeOutputLines(const std::string& bytes)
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
    return DecodeUtf8(lines);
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

        if (IsRegularFile(execution.m_resultFile)) {
            const wxString framework = execution.m_syntaxFramework.Lower();
            if (framework == "pytest" || framework == "mocha") {
                if (end.collected && execution.m_results)
                    end.output = JoinTestOutputs(*execution.m_results);
            } else {
                end.output = ReadFileContent(execution.m_resultFile);
            }
        } else {
            end.output = DecodeOutputLines(outputBytes);
        }
        end.errors = DecodeOutputLines(errorBytes);
        end.noErrorLines = ExtractErrorLines(execution, end.output);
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

// The execution marker, pausepoints and failure marks of a real editor
// during runs: traced lines with a real run tab, and the end of a real
// rspec run.
#include "executors/ExecutionProcess.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "views/editor/EditorFixture.h"
#include "views/panes/RunPanel.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <wx/notebook.h>

#include <algorithm>
#include <sstream>

using testsupport::LoadedEditor;

namespace {

std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return text;
}

// "stored|traced" of each pausepoint the editor reported firing.
std::string Matches(const std::string& out)
{
    const std::string prefix = "{ScriptEditor][trace_to_line] found match line: ";
    std::istringstream lines(out);
    std::string line, matches;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string rest = line.substr(prefix.size());
        rest.replace(rest.find(" | "), 3, "|");
        matches += (matches.empty() ? "" : " ") + rest;
    }
    return matches;
}

// An editor of a 30-line file and a run tab of a run that has not ended,
// in one fake main window.
struct TracedRun {
    TracedRun() : file("steps.rb", NumberedLines(30)), process(&run)
    {
        runs = new wxNotebook(file.window.get(), wxID_ANY);
        file.window->GetSizer()->Add(runs, 1, wxEXPAND);
        run.m_process = &process;
        run.m_processId = 7654321;
        tab = new RunPanel(runs, file.path, "test_file", file.window.get());
        runs->AddPage(tab, "run", true);
        tab->SetExecution(&run);
        file.window->currentRunTab = tab;
        pauseFile = tab->GetPauseFilePath();
        if (wxFileExists(pauseFile))
            wxRemoveFile(pauseFile);
    }
    ~TracedRun()
    {
        runs->Destroy(); // the tab goes before the run it shows
        // The process is this fixture's, not the run's to release, and is
        // destroyed before it.
        run.m_process = nullptr;
        if (wxFileExists(pauseFile))
            wxRemoveFile(pauseFile);
    }

    LoadedEditor file;
    TestExecution run;
    ExecutionProcess process;
    wxNotebook* runs = nullptr;
    RunPanel* tab = nullptr;
    wxString pauseFile;
};

} // namespace

TEST(ScriptEditorExecution, TracedLinesMoveTheMarkerAndFirePausepoints)
{
    struct Trace {
        int line;
        bool runTab;
    };
    struct Case {
        const char* what;
        bool traceExecution;
        std::vector<int> pausepoints; // 0-based lines
        std::vector<Trace> traces;
        int caretLine; // -1: the caret stays where it was
        std::vector<int> executionMarker;
        std::string matches;
    } cases[] = {
        {"tracing off, no pausepoints: nothing changes", false, {}, {{5, true}}, -1, {}, ""},
        {"tracing off, a fired (disabled) pausepoint: caret and marker follow",
         false, {1}, {{2, true}, {9, true}}, 8, {8}, "1|2"},
        {"tracing on: caret and marker follow", true, {}, {{5, true}, {7, true}}, 6, {6}, ""},
        {"line 0 removes the marker and leaves the caret", true, {}, {{5, true}, {0, true}}, 4, {}, ""},
        {"a line past the text removes the marker only", true, {}, {{5, true}, {500, true}}, 4, {}, ""},
        {"{4, 8} and traced 20: 4 fires, then 8", true, {4, 8}, {{20, true}, {21, true}, {22, true}}, 21, {21},
         "4|20 8|21"},
        {"the line above a pausepoint fires it, two above do not", true, {10}, {{9, true}, {10, true}}, 9, {9},
         "10|10"},
        {"no run tab: the marker moves, nothing fires", true, {4}, {{20, false}, {6, false}}, 5, {5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TracedRun traced;
        ScriptEditor* editor = traced.file.editor;
        traced.file.window->config.traceExecution = c.traceExecution;
        for (int line : c.pausepoints) {
            traced.file.Caret(line, 0);
            editor->TogglePausepoint();
        }
        traced.file.Caret(2, 3);
        const int caretBefore = editor->GetCurrentPos();

        bool pausedAtEveryFiring = true;
        std::string matches;
        for (const Trace& trace : c.traces) {
            traced.file.window->currentRunTab = trace.runTab ? traced.tab : nullptr;
            testing::internal::CaptureStdout();
            editor->trace_to_line(trace.line);
            const std::string fired = Matches(testing::internal::GetCapturedStdout());
            if (fired.empty())
                continue;
            matches += (matches.empty() ? "" : " ") + fired;
            // A firing pauses the run; Continue removes the pause file again.
            pausedAtEveryFiring = pausedAtEveryFiring && wxFileExists(traced.pauseFile);
            testing::internal::CaptureStdout();
            traced.tab->TogglePause();
            testing::internal::GetCapturedStdout();
        }
        EXPECT_FALSE(wxFileExists(traced.pauseFile));
        EXPECT_TRUE(pausedAtEveryFiring);
        EXPECT_EQ(matches, c.matches);
        EXPECT_EQ(traced.file.MarkerLines(ScriptEditor::MARKER_EXECUTION_LINE), c.executionMarker);
        const int caretWanted = c.caretLine < 0 ? caretBefore : editor->PositionFromLine(c.caretLine);
        EXPECT_EQ(editor->GetCurrentPos(), caretWanted);
    }
}

// The Part's own scenario: a pausepoint keeps its place in the text while
// lines are inserted above it, fires there, and fires again once re-armed.
TEST(ScriptEditorExecution, PausepointsFollowTheirLinesAndResetRearmsThem)
{
    TracedRun traced;
    ScriptEditor* editor = traced.file.editor;
    const auto lines = [&] {
        std::vector<int> out;
        for (const Pausepoint& p : editor->GetPausepoints())
            out.push_back(p.line);
        return out;
    };
    for (int line : {20, 3, 12}) {
        traced.file.Caret(line, 0);
        editor->TogglePausepoint();
    }
    EXPECT_EQ(lines(), (std::vector<int>{3, 12, 20}));
    EXPECT_EQ(traced.file.MarkerLines(ScriptEditor::MARKER_PAUSEPOINT), (std::vector<int>{3, 12, 20}));
    traced.file.Caret(12, 4);
    editor->TogglePausepoint();
    EXPECT_EQ(lines(), (std::vector<int>{3, 20}));
    EXPECT_EQ(traced.file.MarkerLines(ScriptEditor::MARKER_PAUSEPOINT), (std::vector<int>{3, 20}));
    editor->ClearAllPausepoints();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(traced.file.MarkerLines(ScriptEditor::MARKER_PAUSEPOINT).empty());

    traced.file.Caret(12, 0);
    editor->TogglePausepoint();
    editor->InsertText(editor->PositionFromLine(5), "a = 1\nb = 2\nc = 3\n");
    EXPECT_EQ(lines(), (std::vector<int>{15}));

    testing::internal::CaptureStdout();
    editor->trace_to_line(14); // two lines above its new place
    EXPECT_FALSE(wxFileExists(traced.pauseFile));
    editor->trace_to_line(15); // the line just above it
    EXPECT_TRUE(wxFileExists(traced.pauseFile)) << ToUtf8(traced.pauseFile);
    traced.tab->TogglePause();
    editor->trace_to_line(16); // fired once this run
    EXPECT_FALSE(wxFileExists(traced.pauseFile));
    editor->ResetPausepoints();
    EXPECT_TRUE(editor->GetPausepoints()[0].enabled);
    editor->trace_to_line(16);
    EXPECT_TRUE(wxFileExists(traced.pauseFile));
    EXPECT_EQ(Matches(testing::internal::GetCapturedStdout()), "15|15 15|16");
    // The marker stayed where it was set: toggling there removes it.
    traced.file.Caret(15, 0);
    editor->TogglePausepoint();
    EXPECT_TRUE(lines().empty());
}

TEST(ScriptEditorExecution, ErrorMarksStayInsideTheText)
{
    LoadedEditor file("a.rb", "a = 1\nb = 2\nc = 3\n");
    for (int line : {-1, 1, 3, 4, 99})
        file.editor->MarkErrorLine(line);
    // Line 3 is the empty line after the last line end.
    EXPECT_EQ(file.MarkerLines(ScriptEditor::MARKER_ERROR_LINE), (std::vector<int>{1, 3}));
    file.editor->ClearErrorMarkers();
    EXPECT_TRUE(file.MarkerLines(ScriptEditor::MARKER_ERROR_LINE).empty());
}

// The end of a real rspec run: failures of the open file are marked there,
// the execution marker goes, and a file that is not open is not opened.
TEST(ScriptEditorExecution, TheEndOfARealRunMarksTheFailuresOfOpenFiles)
{
    LoadedEditor file("project/spec/login_spec.rb",
                      "require_relative 'shared_checks_spec'\n"
                      "RSpec.describe 'Login' do\n"
                      "  it 'shows the title' do\n"
                      "    expect('Sign in').to eq('Log in')\n"
                      "  end\n"
                      "  it 'passes' do\n"
                      "    expect(1).to eq(1)\n"
                      "  end\n"
                      "  it 'rejects' do\n"
                      "    expect(2).to eq(3)\n"
                      "  end\n"
                      "end\n");
    const wxString closed = testsupport::WriteFixture(file.dir, "project/spec/shared_checks_spec.rb",
                                                      "RSpec.describe 'Shared' do\n  it 'checks' do\n    expect(:a).to eq(:b)\n"
                                    "  end\nend\n");
    auto& window = *file.window.get();
    window.editors[file.path] = file.editor;
    window.testExecutionPath = "/usr/bin:/bin";
    window.env.env["PATH"] = window.testExecutionPath;
    window.env.env["HOME"] = file.dir.wfile("");
    file.editor->trace_to_line(4);
    file.editor->MarkErrorLine(0); // from an earlier run
    ASSERT_EQ(file.MarkerLines(ScriptEditor::MARKER_EXECUTION_LINE), (std::vector<int>{3}));

    testing::internal::CaptureStdout();
    TestExecution* run = RspecExecutor::Instance().ExecuteTest(&window, file.path, "", -1);
    ASSERT_NE(run, nullptr);
    auto* runs = new wxNotebook(&window, wxID_ANY);
    auto* tab = new RunPanel(runs, file.path, run->m_executionType, &window);
    runs->AddPage(tab, "run", true);
    window.runLock.TryTake(run);
    tab->AdoptExecution(std::unique_ptr<TestExecution>(run)); // freed with the tab
    tab->OnExecutionStarted();
    const bool ended = testsupport::PumpEventsUntil([&] { return run->m_process->HasEnded(); }, 120000);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);

    std::vector<std::pair<wxString, int>> failures;
    for (const ErrorLine& failure : run->m_errorLines)
        failures.emplace_back(failure.m_filePath, failure.m_line);
    EXPECT_NE(std::find(failures.begin(), failures.end(), std::make_pair(closed, 3)), failures.end())
        << out;
    EXPECT_EQ(file.MarkerLines(ScriptEditor::MARKER_ERROR_LINE), (std::vector<int>{3, 9})) << out;
    EXPECT_TRUE(file.MarkerLines(ScriptEditor::MARKER_EXECUTION_LINE).empty());
    EXPECT_TRUE(window.opened.empty()); // the closed file stays closed
    EXPECT_EQ(window.notebook->GetPageCount(), 1u);
}

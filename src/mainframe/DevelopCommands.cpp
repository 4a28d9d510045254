// Develop menu: each dump writes one piece of the window's state to a file
// of its own in the application tmp folder, for developers and GUI checks;
// Crash exercises the handling of an uncaught exception.
#include "MainFrame.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/SourceControlPanel.h"
#include "views/panes/TraceHtmlWindow.h"

#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/stattext.h>

#include <stdexcept>

namespace {

// Replaces the dump file with the content and one line end; a dump that
// cannot be written says nothing.
void WriteDump(const wxString& name, const wxString& content)
{
    const wxString path = GetTempFolderPath() + "/" + name;
    if (wxFileExists(path))
        wxRemoveFile(path);
    WriteStringToFile(path, content);
}

} // namespace

void MainFrame::OnSaveEditor(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    WriteDump("current_editor.txt", editor ? editor->GetText() : wxString());
}

void MainFrame::OnSaveConsole(wxCommandEvent&)
{
    WriteDump("console.txt", m_console ? m_console->ToText() : wxString());
}

void MainFrame::OnSaveCurrentLine(wxCommandEvent&)
{
    wxString line;
    if (ScriptEditor* editor = GetCurrentEditor()) {
        const int number = editor->GetCurrentLine();
        line = editor->GetTextRange(editor->PositionFromLine(number), editor->GetLineEndPosition(number));
    }
    WriteDump("current_editor_line.txt", line);
}

void MainFrame::OnSaveEditorFilePath(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    WriteDump("current_editor_file_path.txt", editor ? editor->GetFilePath() : wxString());
}

void MainFrame::OnSaveAllEditorNames(wxCommandEvent&)
{
    wxString names;
    for (size_t i = 0; m_editorNotebook && i < m_editorNotebook->GetPageCount(); ++i) {
        if (i > 0)
            names << ",";
        names << m_editorNotebook->GetPageText(i);
    }
    WriteDump("editor_tabs.csv", names);
}

void MainFrame::OnSaveCurrentRunSummary(wxCommandEvent&)
{
    WriteDump("current_run_summary.txt", m_currentRun ? m_currentRun->GetStatusLabel()->GetLabelText() : wxString());
}

void MainFrame::OnSaveCurrentRunResults(wxCommandEvent&)
{
    WriteDump("current_run_results.csv", m_currentRun ? m_currentRun->GetResultsAsCsv() : wxString());
}

void MainFrame::OnSaveCurrentRunOutput(wxCommandEvent&)
{
    WriteDump("current_run_output.txt", m_currentRun ? m_currentRun->GetStyledOutputText() : wxString());
}

void MainFrame::OnSaveSourceControlPanel(wxCommandEvent&)
{
    WriteDump("current_source_control.csv",
              m_sourceControlPanel ? m_sourceControlPanel->DumpStatusItems() : wxString());
}

void MainFrame::OnCrash(wxCommandEvent&)
{
    throw std::runtime_error("Crash Test");
}

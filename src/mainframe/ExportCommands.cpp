// Tools > Export Project to Python and Tools > Human Readable Format: RSpec
// code handed to the Ruby converters of the runtime folder.
#include "MainFrame.h"
#include "helpers/process/BackgroundCommand.h"

#include "helpers/process/CapturedProcess.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/FreshPaths.h"
#include "helpers/files/IOUtils.h"
#include "helpers/process/TimedCommand.h"
#include "helpers/process/TimedCommandCap.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "mainframe/ProjectExport.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "views/dialogs/CodeDialog.h"
#include "views/editor/ScriptEditor.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <atomic>
#include <iostream>
#include <stdexcept>

namespace {

constexpr long kTextConverterTimeoutMs = 120000;
// How much of a failed converter's error output the warning shows.
constexpr size_t kErrorTail = 1500;

std::atomic<int> g_runningExports{0};

// The project converter runs on while the user works; its streams are
// drained as it writes and its failure is reported when it ends.
class ProjectExportProcess : public CapturedProcess {
public:
    explicit ProjectExportProcess(wxWindow* window) : m_window(window) { ++g_runningExports; }
    ~ProjectExportProcess() override { --g_runningExports; }

protected:
    void OnEnded(int, int status) override
    {
        wxWindow* window = m_window.get();
        if (status != 0 && window) {
            std::string errors = GetErrorBytes();
            if (errors.size() > kErrorTail)
                errors = "..." + errors.substr(errors.size() - kErrorTail);
            const wxString text = wxString::Format(_("The export converter ended with status %d."), status) +
                                  (errors.empty() ? wxString() : "\n\n" + DecodeUtf8(errors));
            window->CallAfter([window, text] { ShowWarningMessage(window, text, _("Export Error")); });
        }
        delete this;
    }

private:
    wxWeakRef<wxWindow> m_window;
};

// Each line followed by "\n", then one "\n" more: the stream's end reads as
// a last, empty line.
wxString JoinStreamLines(const std::string& bytes)
{
    wxString text;
    for (const std::string& line : SplitByteLines(bytes))
        text << DecodeUtf8(line) << '\n';
    return text + "\n";
}

} // namespace

int CountRunningProjectExports()
{
    return g_runningExports.load();
}

void MainFrame::OnExportProjectToPython(wxCommandEvent&)
{
    // The menu rule's test: the project's syntax framework, not its tool.
    if (!m_project || m_project->syntaxFramework != "RSpec")
        return;
    const wxString projectDir = m_project->GetProjectDir();
    try {
        const wxString parent = NormalizeFilePath(projectDir + "/../");
        // An earlier export, with whatever the user has done in it since,
        // stays as it is: a new export goes into a folder of its own
        // ("export_python_project-2", ...), so the converter only ever
        // writes and deletes files that this export created.
        wxString error;
        const wxString exportDir = CreateFreshFolder(parent, "export_python_project", &error);
        if (exportDir.empty())
            throw std::runtime_error(ToUtf8(error));

        if (!CreateNewProject("Exported Pytest Project", exportDir + "/export_pytest.tpr", "Selenium", "Pytest",
                              GetBaseUrl(), 1, false, false, &error))
            throw std::runtime_error(ToUtf8(error));
        std::cout << "load project " << std::endl;

        const wxString script = GetRuntimeFolder() + "/rspec_to_pytest_project.rb";
        auto* process = new ProjectExportProcess(this);
        const long pid = process->Launch({"ruby", script, projectDir, exportDir}, 0, &GetExecutionEnvironment());
        if (pid <= 0) {
            std::cerr << "Process launch error" << pid << std::endl;
            const std::string why = process->GetStartError();
            delete process;
            // Said to the user too: no success box for an export that never ran.
            throw std::runtime_error("The converter could not be started (ruby " + ToUtf8(script) + "): " + why);
        }
        wxMessageDialog box(this,
                            "Exported to " + exportDir + ".\n\nSome test steps might not work such as `try_for{}`.",
                            "Project Exported Success!", wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
    } catch (const std::exception& failure) {
        // The reason follows, so the user can clear the way and try again.
        const wxString why = wxString::FromUTF8(failure.what());
        wxMessageDialog box(this, why.empty() ? wxString("Export Error") : "Export Error\n\n" + why, "Export Error",
                            wxOK | wxICON_WARNING | wxCENTRE);
        box.ShowModal();
    }
}

void MainFrame::OnExportTestToText(wxCommandEvent&)
{
    ScriptEditor* editor = GetCurrentEditor();
    if (!editor)
        return;
    const wxString script = GetRuntimeFolder() + "/rspec_to_text.rb";
    // On a worker, both streams read while it runs: a converter that never
    // ends is stopped, and the window answers meanwhile.
    m_commandTask = StartBackgroundCommand({"ruby", script, editor->GetFilePath()}, GetExecutionEnvironment(),
                                           kTextConverterTimeoutMs,
                                           [this](const TimedCommandResult& run) { ShowTestAsText(run); });
}

void MainFrame::ShowTestAsText(const TimedCommandResult& run)
{
    if (!run.started) {
        std::cerr << "Process launch error" << -1 << std::endl;
        return;
    }
    wxString errors = JoinStreamLines(run.errors);
    if (PrintedPastTheCap(run))
        errors = wxString::Format(_("The converter printed more than %d MiB and was stopped."),
                                  static_cast<int>(kTimedCommandOutputCap >> 20)) +
                 "\n" + errors;
    else if (run.timedOut)
        errors = wxString::Format(_("The converter did not finish within %d seconds and was stopped."),
                                  static_cast<int>(kTextConverterTimeoutMs / 1000)) +
                 "\n" + errors;
    const wxString text = errors.empty() || errors == "\n" ? JoinStreamLines(run.output) : errors;

    CodeDialog dialog(this, wxID_ANY, _("Human Readable Format"), wxDefaultPosition, wxSize(720, 576),
                      wxDEFAULT_DIALOG_STYLE, this);
    dialog.Centre(wxBOTH);
    dialog.SetCode(text);
    dialog.ShowModal();
}

/*
 * Connects a small form, loaded from a layout resource, to the test executors. Choosing a file
 * only fills the path field; running reads whatever that field holds at that moment, picks an
 * executor from the file name and hands it the path with the configured execution path. A file
 * without an executor is reported as a line printed through the owner.
 */
#include "views/panes/TestOutputPanel.h"

#include "executors/TestExecutor.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "settings/AppConfig.h"
#include "views/panes/PanelLayout.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

bool ShowOpenFileDialog(wxWindow* parent, wxString* path)
{
    wxFileDialog dialog(parent, "Select a file", wxEmptyString, wxEmptyString, "*", wxFD_DEFAULT_STYLE,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    *path = dialog.GetPath();
    return true;
}

} // namespace

TestOutputPanel::TestOutputPanel(wxWindow* parent, MainFrameServices* owner, wxXmlResource* resources)
    : m_owner(owner), m_chooser(ShowOpenFileDialog)
{
    // After a failed load the control pointers stay null and no button is bound, so the handlers
    // test the pointers before using them.
    if (!LoadPanelLayout(this, parent, resources, "ID_PANEL_TEST_OUTPUT"))
        return;
    m_testFile = XRCCTRL(*this, "ID_TEXT_TEST_FILE", wxTextCtrl);
    m_output = XRCCTRL(*this, "ID_TEXT_OUTPUT", wxTextCtrl);
    m_run = XRCCTRL(*this, "ID_BUTTON_RUN", wxButton);
    Bind(wxEVT_BUTTON, &TestOutputPanel::OnRun, this, XRCID("ID_BUTTON_RUN"));
    Bind(wxEVT_BUTTON, &TestOutputPanel::OnClear, this, XRCID("ID_BUTTON_CLEAR"));
    Bind(wxEVT_BUTTON, &TestOutputPanel::OnChoose, this, XRCID("ID_BUTTON_CHOOSE_TEST_FILE"));
}

const TestExecutor* TestOutputPanel::ChooseExecutor(const wxString& path, wxString* extension)
{
    const wxString name = wxFileName(path).GetFullName();
    // Searches from the end of the bare file name: "login.test.JS" gives "js", and a dot in a
    // folder name, as in "v1.2/run", does not count, leaving the extension empty.
    const int dot = name.Find('.', true);
    const wxString ext = dot == wxNOT_FOUND ? wxString() : name.Mid(dot + 1).Lower();
    *extension = ext;
    // Ruby needs more than the extension: "login_spec.rb" goes to RSpec, while "helper.rb" gets
    // null with "rb" still handed back for the error message.
    if (ext == "rb")
        return path.Contains("_spec.rb") ? &RspecExecutor::Instance() : nullptr;
    if (ext == "feature")
        return &CucumberExecutor::Instance();
    if (ext == "py")
        return &PytestExecutor::Instance();
    if (ext == "js")
        return &MochaExecutor::Instance();
    if (ext == "ts")
        return &NpxPlaywrightExecutor::Instance();
    return nullptr;
}

void TestOutputPanel::OnRun(wxCommandEvent&)
{
    const wxString path = m_testFile ? m_testFile->GetValue() : wxString();
    wxString extension;
    const TestExecutor* executor = ChooseExecutor(path, &extension);
    if (!executor) {
        if (m_owner)
            m_owner->PrintLine("ERROR: not supported yet: " + extension);
        return;
    }
    const AppConfig* config = m_owner ? m_owner->GetConfig() : nullptr;
    executor->ExecuteTestForVerification(m_owner, ToUtf8(path), wxEmptyString, -1,
                                         ToUtf8(config ? config->testExecutionPath : wxString()));
}

void TestOutputPanel::OnClear(wxCommandEvent&)
{
    if (m_output)
        m_output->Clear();
}

void TestOutputPanel::OnChoose(wxCommandEvent&)
{
    wxString path;
    // A cancelled dialog leaves the field as it was.
    if (m_chooser && m_chooser(this, &path) && m_testFile)
        m_testFile->SetValue(path);
}

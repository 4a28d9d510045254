/*
 * Offers a kind, a folder and a free file name for a new project file, then builds its text and
 * has the main window write and open it. The kind drives the rest: setup and each radio button
 * change go through UpdateFileName, which works out the folder and suffix again. OK suspends the
 * file watcher around CreateNewFile, which checks the name step by step and reports whether the
 * dialog may close.
 */
#include "views/dialogs/NewFileDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/DialogLayout.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/NewFileContent.h"
#include "models/Project.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

namespace {

const char* const kLayoutName = "ID_DIALOG_NEW_FILE";

} // namespace

NewFileDialog::NewFileDialog(wxWindow* parent, MainFrameServices* mainFrame, const wxString& kind,
                             const wxString& folder)
    : m_mainFrame(mainFrame), m_kind(kind), m_folder(folder), m_folderGiven(!folder.empty())
{
    // m_folderGiven was set from the argument, so this fallback does not count as a folder the
    // caller asked for.
    if (m_folder.empty() && GetProject())
        m_folder = GetProject()->GetProjectDir();
    if (!LoadDialogLayout(this, parent, m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr, kLayoutName,
                          "xrc/NewFileDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        Create(parent, wxID_ANY, _("New File"));
        return;
    }
    SetSize(640, -1);
    SetupControls();
}

NewFileDialog::~NewFileDialog() = default;

// Null without a main window or an open project. A non-null result therefore also proves that
// m_mainFrame is set, which OnOK and CreateNewFile rely on.
Project* NewFileDialog::GetProject() const
{
    return m_mainFrame ? m_mainFrame->GetProject() : nullptr;
}

void NewFileDialog::SetupControls()
{
    m_dirText = XRCCTRL(*this, "ID_TEXT_DIR", wxTextCtrl);
    m_fileNameText = XRCCTRL(*this, "ID_TEXT_FILE_NAME", wxTextCtrl);
    m_testRadio = XRCCTRL(*this, "ID_RADIO_TEST_SCRIPT", wxRadioButton);
    m_pageRadio = XRCCTRL(*this, "ID_RADIO_PAGE_CLASS", wxRadioButton);
    m_featureRadio = XRCCTRL(*this, "ID_RADIO_CUCUMBER_FEATURE", wxRadioButton);
    m_blankRadio = XRCCTRL(*this, "ID_RADIO_BLANK", wxRadioButton);

    const wxString framework = GetProject() ? GetProject()->syntaxFramework : wxString();
    // The framework hides the radio button that does not fit it and settles an open kind. Under
    // Cucumber even a requested "Test" becomes a feature, while "Page Class" is kept. Any other
    // framework leaves an empty kind empty, and no button is set here.
    if (framework == "Cucumber") {
        m_testRadio->Hide();
        if (m_kind.empty() || m_kind == "Test")
            m_kind = "Cucumber Feature";
    } else if (framework.Lower() == "pytest" || framework == "Mocha") {
        m_featureRadio->Hide();
        if (m_kind.empty())
            m_kind = "Test";
    }
    if (!m_kind.empty()) {
        if (m_kind == "Page Class")
            m_pageRadio->SetValue(true);
        else if (m_kind == "Cucumber Feature")
            m_featureRadio->SetValue(true);
        else if (m_kind == "Test")
            m_testRadio->SetValue(true);
        else
            m_blankRadio->SetValue(true);
    }

    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        ok->SetLabel(_("OK"));
        ok->Bind(wxEVT_BUTTON, &NewFileDialog::OnOK, this);
    }
    if (auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL)))
        cancel->SetLabel(_("Cancel"));
    for (wxRadioButton* radio : {m_testRadio, m_pageRadio, m_featureRadio, m_blankRadio})
        radio->Bind(wxEVT_RADIOBUTTON, &NewFileDialog::OnKindSelected, this);
    // Return in the name field acts as OK; the event arrives only if the layout gives the field
    // wxTE_PROCESS_ENTER.
    m_fileNameText->Bind(wxEVT_TEXT_ENTER, &NewFileDialog::OnOK, this);
    // The toolkit selects a whole entry when it gains focus; typing must
    // replace only the base name and keep the suffix.
    m_fileNameText->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        // The toolkit's own focus handling has to run first. CallAfter delays our selection until
        // that is over, otherwise the whole entry would end up selected again.
        event.Skip();
        CallAfter([this] { m_fileNameText->SetSelection(0, m_baseLength); });
    });
    Layout();

    // Setting a radio button from code sends no event, so the first name and folder must be worked
    // out by a direct call.
    UpdateFileName();
    m_fileNameText->SetFocus();
}

void NewFileDialog::OnKindSelected(wxCommandEvent&)
{
    // These strings are also what SetupControls compares and what the target and content builders
    // receive, so a change to one must be made everywhere.
    if (m_testRadio->GetValue())
        m_kind = "Test";
    else if (m_pageRadio->GetValue())
        m_kind = "Page Class";
    else if (m_featureRadio->GetValue())
        m_kind = "Cucumber Feature";
    else if (m_blankRadio->GetValue())
        m_kind = "Blank";
    UpdateFileName();
}

void NewFileDialog::UpdateFileName()
{
    // The base comes from the current entry, so what the user has typed carries over when another
    // kind is picked.
    const wxString base = GetNewFileBaseName(m_fileNameText->GetValue());
    const wxString framework = GetProject() ? GetProject()->syntaxFramework : wxString();
    const wxString projectDir = GetProject() ? GetProject()->GetProjectDir() : m_folder;
    // An empty last argument means no folder was asked for, which leaves the place to the kind,
    // the framework and the project folder.
    const NewFileTarget target =
        GetNewFileTarget(m_kind, framework, projectDir, m_folderGiven ? m_folder : wxString());
    // The name offered is one that is free in that folder.
    const wxString name = FreeNewFileName(target.folder, base, target.suffix);
    m_fileNameText->ChangeValue(name);
    m_dirText->ChangeValue(target.folder);
    // The name ends in the suffix, so the difference is where the suffix starts: "test_login.py"
    // with ".py" gives 13 - 3 = 10, and selecting 0 to 10 marks "test_login".
    m_baseLength = static_cast<long>(name.length() - target.suffix.length());
    std::cout << "seting selection 0 to " << m_baseLength << std::endl;
    m_fileNameText->SetFocus();
    m_fileNameText->SetSelection(0, m_baseLength);
}

void NewFileDialog::OnOK(wxCommandEvent&)
{
    Project* project = GetProject();
    // Our own write must not come back as a change made outside.
    if (project && m_mainFrame->GetFileWatcher())
        m_mainFrame->GetFileWatcher()->RemoveAll();
    const bool done = CreateNewFile();
    // Runs after a failure too, because RemoveAll dropped the watches and a dialog that stays open
    // would leave the project unwatched.
    if (project)
        m_mainFrame->WatchProjectDirectory(project->GetProjectDir());
    // A file that could not be written leaves the dialog open, so the name
    // can be mended.
    if (done)
        EndModal(wxID_OK);
}

// The result says whether the dialog may close, not whether a file was made. It is false where
// another name or folder could help, and true after success but also when the file already exists,
// no project is open or the template fails.
bool NewFileDialog::CreateNewFile()
{
    const wxString folder = m_dirText->GetValue();
    const wxString name = m_fileNameText->GetValue();
    // A provisional path, set before any check, so it is filled in even when the name is then
    // refused; the checked path replaces it below.
    m_newFilePath = folder + wxFileName::GetPathSeparator() + name;
    if (name.empty()) {
        ShowInformationMessage(GetParent(), _("Please enter a file name."), _("Information"));
        return false;
    }
    if (!wxFileName::DirExists(folder)) {
        ShowInformationMessage(GetParent(), wxString::Format(_("The folder %s does not exist."), folder),
                               _("Information"));
        return false;
    }
    // A name may hold subfolders of the project, never a way out of it.
    wxString refusal;
    const wxString path =
        NewFilePathFor(folder, name, GetProject() ? GetProject()->GetProjectDir() : wxString(), &refusal);
    if (path.empty()) {
        ShowWarningMessage(this, _("The file was not created: ") + refusal, _("Warning"));
        return false;
    }
    m_newFilePath = path;
    // Anything at that path counts, a folder included. Links are not followed, so a symbolic link
    // whose target is gone still blocks the name instead of being written through.
    if (wxFileName::Exists(m_newFilePath, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) {
        ShowInformationMessage(GetParent(), _("The file ") + m_newFilePath + _(" already exists."),
                               _("Information"));
        return true;
    }
    Project* project = GetProject();
    if (!project)
        return true;
    // A name the new code cannot carry is refused before anything is made,
    // so the name can be mended.
    const wxString badName = NewFileNameRefusal(*project, m_kind, wxFileName(m_newFilePath).GetFullName());
    if (!badName.empty()) {
        ShowWarningMessage(this, _("The file was not created: ") + badName, _("Warning"));
        return false;
    }
    std::string text;
    try {
        // The whole text is built before the main window is asked to create the file, so a failed
        // rendering leaves no empty file behind.
        text = BuildFileContent(*project, m_kind);
    } catch (const TemplateError& error) {
        // The project's template is shared with the project file: what it
        // cannot render is shown, and no file is written from it. Nothing in
        // this dialog can mend the template, so it closes.
        ShowWarningMessage(GetParent(), _("The file ") + m_newFilePath + _(" was not created: ") +
                                            _("the project's template cannot be rendered: ") +
                                            FromUtf8(error.what()),
                           _("Warning"));
        return true;
    }
    wxString why;
    if (!m_mainFrame->CreateFileAndOpen(m_newFilePath, FromUtf8(text), &why)) {
        ShowWarningMessage(this, _("The file ") + m_newFilePath + _(" could not be created: ") + why, _("Warning"));
        return false;
    }
    return true;
}

std::string NewFileDialog::BuildFileContent(const Project& project, const wxString& kind) const
{
    std::cout << "Resources folder: " << ToUtf8(GetResourcesFolder()) << std::endl;
    // The name is passed as typed, with any subfolders in it, not as the checked full path.
    return BuildNewFileContent(project, kind, m_fileNameText->GetValue(), GetResourcesFolder() + "/templates");
}

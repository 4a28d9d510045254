/*
 * Copies a file to a new name or folder and opens the copy in an editor. The constructor loads the
 * layout, and CreateControls fills the fields from the source path; if loading fails, the control
 * pointers stay null and ApplyRefactoring returns false. ApplyRefactoring checks the name, the
 * place and whether the target is taken, in that order, and only then opens the new tab, fills it
 * and adds the path to the project tree.
 */
#include "refactor/RefactorCopyFileDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/ui/MessageBoxes.h"
#include "refactor/RefactorSupport.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

namespace {
const char* const kLayoutName = "ID_DIALOG_COPY_FILE";
}

RefactorCopyFileDialog::RefactorCopyFileDialog(ScriptEditor* editor, MainFrameServices* mainFrame,
                                               const wxString& sourcePath)
    : BaseRefactorDialog(editor, mainFrame), m_sourcePath(sourcePath)
{
    if (!LoadRefactorLayout(this, kLayoutName, "RefactorCopyFileDialog.xrc", _("Copy File")))
        return;
    // Only the width is fixed; the height stays as the layout gave it.
    SetSize(576, GetSize().GetHeight());
    CreateControls();
}

void RefactorCopyFileDialog::CreateControls()
{
    m_newEditor = nullptr;
    SetTitle(_("Copy File"));
    m_sourceLabel = XRCCTRL(*this, "ID_LABEL_COPY_FILE", wxStaticText);
    m_folderField = XRCCTRL(*this, "ID_TEXT_TO_DIRECTORY", wxTextCtrl);
    m_nameField = XRCCTRL(*this, "ID_TEXT_NEW_NAME", wxTextCtrl);
    m_browseButton = XRCCTRL(*this, "ID_BUTTON_BROWSE", wxButton);
    m_okButton = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);
    if (!m_sourceLabel || !m_folderField || !m_nameField || !m_browseButton)
        return;

    const wxFileName source(m_sourcePath);
    m_sourceFileName = source.GetFullName();
    m_sourceLabel->SetLabelText(_("Copy File") + "  " + m_sourcePath);
    m_folderField->SetValue(source.GetPath(wxPATH_GET_VOLUME));
    // Without this style, Enter would not arrive as the wxEVT_TEXT_ENTER event bound to OnOK
    // below.
    m_nameField->SetWindowStyle(wxTE_PROCESS_ENTER);
    m_nameField->SetFocus();
    // The text must be in place before the selection is made. For "user_spec.rb", 12 characters
    // long, the last 8 are left out and "user" is selected.
    m_nameField->SetValue(m_sourceFileName);
    // Typing replaces the base of the name and keeps the suffix.
    if (m_sourceFileName.EndsWith("_spec.rb") || m_sourceFileName.EndsWith("_page.rb"))
        m_nameField->SetSelection(0, static_cast<long>(m_sourceFileName.length()) - 8);

    m_nameField->Bind(wxEVT_TEXT_ENTER, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
    if (m_okButton) {
        AdvertiseShortcut(m_okButton);
        m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
    }
    m_browseButton->Bind(wxEVT_BUTTON, &RefactorCopyFileDialog::OnBrowse, this);
    if (m_cancelButton)
        m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
    Layout();
}

bool RefactorCopyFileDialog::IsApplicable()
{
    return wxFileName::FileExists(m_sourcePath);
}

void RefactorCopyFileDialog::OnBrowse(wxCommandEvent&)
{
    wxDirDialog picker(this, _("Choose Target Folder"), wxString(), wxDD_DEFAULT_STYLE);
    if (picker.ShowModal() == wxID_OK && m_folderField) {
        // The pick is remembered apart from the field, because ApplyRefactoring accepts a folder
        // outside the project only while the field still names it, or when the source lies there
        // itself.
        m_pickedFolder = picker.GetPath();
        m_folderField->SetValue(m_pickedFolder);
    }
}

void RefactorCopyFileDialog::Warn(const wxString& message)
{
    ShowWarningMessage(GetMainWindow(), message, _("Warning"));
}

bool RefactorCopyFileDialog::ApplyRefactoring()
{
    if (!m_folderField || !m_nameField || !m_mainFrame)
        return false;
    // Only trailing blanks are dropped; a leading blank remains part of the name.
    const wxString name = wxString(m_nameField->GetValue()).Trim(true);
    // A name is one file name: no folder part, not the folder itself.
    if (name.empty() || name == "." || name == ".." || name.Contains("/")) {
        Warn(_("Please enter a file name."));
        return false;
    }
    const wxString folder = m_folderField->GetValue();
    const wxString target = folder + wxFILE_SEP_PATH + name;
    // The copy lands inside the project, unless the user pointed elsewhere:
    // a folder picked with Browse, or the folder of a file opened from
    // outside the project.
    const wxString root = m_mainFrame->GetProjectFolder();
    // Going through DirName makes a trailing separator irrelevant, so "/p/a" equals "/p/a/". An
    // empty second folder never matches, which covers the case where nothing was picked yet.
    const auto same = [](const wxString& a, const wxString& b) {
        return !b.empty() && wxFileName::DirName(a).GetFullPath() == wxFileName::DirName(b).GetFullPath();
    };
    wxString outside;
    // With the project in /p and the source /x/a.rb, the folder /x passes, a typed /y is refused,
    // and /y chosen with Browse passes. Without a project folder the check is skipped.
    if (!root.empty() && !same(folder, m_pickedFolder) &&
        !(same(folder, wxFileName(m_sourcePath).GetPath()) && !IsInsideProject(m_sourcePath, root, false)) &&
        !IsInsideProject(target, root, false, &outside)) {
        Warn(outside + "\n\n" + _("To copy the file outside the project, choose the folder with the browse button."));
        return false;
    }
    // An open tab of the path counts too: two unsaved copies of one file
    // would lose the edits of one of them. A link of that name counts, even
    // one that leads nowhere: the save would write where it leads.
    struct stat st;
    // lstat looks at the link itself, so it succeeds for a link whose target is missing, where
    // stat would fail.
    if (lstat(PathBytes(target).c_str(), &st) == 0 || m_mainFrame->IsFileOpen(target)) {
        Warn(_("The file: '") + target + _("' already exists!"));
        return false;
    }

    wxString text;
    // An open tab is preferred to the file on disk, so unsaved edits are part of the copy.
    if (auto* open = dynamic_cast<ScriptEditor*>(m_mainFrame->FindEditorByFilePath(m_sourcePath)))
        text = open->GetText();
    else
        text = ReadFileContent(m_sourcePath);
    // In a page file the class name follows the file name, so both names are derived the same way
    // from the base names without extension. The replacement is plain text and covers every
    // occurrence, also inside longer words and comments.
    if (IsPageFile(m_sourcePath)) {
        const wxString oldClass = ToCamelCase(wxFileName(m_sourcePath).GetName());
        const wxString newClass = ToCamelCase(wxFileName(target).GetName());
        // Passing the text as an argument of "%s" keeps a percent sign in a name from being read
        // as a format.
        wxLogMessage("%s", "{Refactor} Replace " + oldClass + " with " + newClass);
        text.Replace(oldClass, newClass, true);
    }

    // The cast gives null when no script editor was opened. The path is still added to the tree,
    // and the dialog closes as after a success.
    m_newEditor = dynamic_cast<ScriptEditor*>(m_mainFrame->OpenFileInEditor(target, true));
    if (m_newEditor)
        m_newEditor->SetText(text);
    m_mainFrame->AddFileToProjectTree(target, true);
    return true;
}

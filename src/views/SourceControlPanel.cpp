/*
 * Lists the changed files of the open project's repository with a check mark per row, and runs git
 * operations on them. RefreshStatus turns the status lines into rows and passes the same lines to
 * the project tree for colouring; revert, add, undo and a successful commit call it afterwards so
 * that both views follow the repository. A row carries its status as value and its
 * repository-relative path as label, which the context menu and the commit read back. A right
 * click stores its row in m_contextRow before the menu opens, and the menu handler acts on that
 * row.
 */
#include "views/SourceControlPanel.h"

#include "helpers/FileKinds.h"
#include "helpers/GitOperations.h"
#include "helpers/GitStatus.h"
#include "helpers/MainFrameServices.h"
#include "helpers/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/PaneTitle.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "models/ProjectTreeIndex.h"
#include "views/ProjectPanel.h"
#include "views/ScmDiffDialog.h"

#include <git2.h>
#include <wx/bmpbuttn.h>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iostream>

namespace {

// The constructor binds one handler to the whole id range from kDiffFile to kOpenFile. A new
// command needs an id between these two, or the bound range has to grow with it.
enum ContextCommand {
    kDiffFile = 8811,
    kRevertFile = 8813,
    kAddFile = 8815,
    kUndoAdd = 8816,
    kOpenFile = 8818,
};

// The main window's project tree, whose node colours follow the status.
constexpr int kProjectPanelWindowId = 4000;

wxBitmapButton* ImageButton(wxWindow* parent, const char* image, const wxString& name = "button")
{
    return new wxBitmapButton(parent, wxID_ANY, LoadResourceBitmap(image), wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE, wxDefaultValidator, name);
}

// The bitmap is set before the item is appended, since some platforms ignore a later change. The
// menu owns the item from Append on.
void AppendItem(wxMenu& menu, int id, const char* label, const char* icon)
{
    auto* item = new wxMenuItem(&menu, id, label, wxString());
    item->SetBitmap(LoadResourceBitmap(icon));
    menu.Append(item);
}

} // namespace

// The parent itself must implement MainFrameServices; its own ancestors are not searched.
// Otherwise m_mainFrame stays null, which the methods using it check for.
SourceControlPanel::SourceControlPanel(wxWindow* parent, const wxString& kind)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL),
      m_mainFrame(dynamic_cast<MainFrameServices*>(parent)), m_kind(kind)
{
    SetLabel(_("Source Control Panel"));
    m_refreshButton = ImageButton(this, "refresh.png");
    m_pullButton = ImageButton(this, "git-pull.png", "Pull");
    m_pushButton = ImageButton(this, "git-push.png", "Push");
    // Pull and push are built but not offered.
    m_pullButton->Hide();
    // Sizers give hidden windows no room, so the title row closes up although both buttons are
    // added to it below.
    m_pushButton->Hide();
    m_message = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "text");
    m_message->SetHint(_("Commit Message"));
    m_commitButton = ImageButton(this, "git-commit.png");
    m_fileList = new CheckImageListBox(this);
    m_fileList->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_fileList->SetBackgroundColour(wxColour(235, 244, 254));
    if (wxSystemSettings::GetAppearance().IsDark())
        m_fileList->SetForegroundColour(*wxBLACK); // the light background stays
    m_statusLabel = new wxStaticText(this, wxID_ANY, wxString());

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    titleRow->Add(CreatePaneTitle(this, "SOURCE CONTROL: " + m_kind), 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    titleRow->AddStretchSpacer(1);
    titleRow->Add(m_refreshButton, 0, wxALIGN_CENTER_VERTICAL);
    titleRow->Add(m_pullButton, 0, wxALIGN_CENTER_VERTICAL);
    titleRow->Add(m_pushButton, 0, wxALIGN_CENTER_VERTICAL);
    auto* commitRow = new wxBoxSizer(wxHORIZONTAL);
    commitRow->Add(m_message, 1, wxEXPAND);
    commitRow->Add(m_commitButton, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(titleRow, 0, wxEXPAND);
    sizer->Add(commitRow, 0, wxEXPAND);
    sizer->Add(m_fileList, 1, wxEXPAND);
    sizer->Add(m_statusLabel, 0);
    SetSizer(sizer);

    m_fileList->Bind(wxEVT_LISTBOX, &SourceControlPanel::OnItemSelected, this);
    m_fileList->Bind(wxEVT_RIGHT_DOWN, &SourceControlPanel::OnItemRightDown, this);
    // Menu events from the popup start at the file list and, being command events, travel up to
    // this panel, so the binding is on the panel and not on the list.
    Bind(wxEVT_MENU, &SourceControlPanel::OnContextMenuSelected, this, kDiffFile, kOpenFile);
    m_refreshButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnRefresh, this);
    m_pullButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnPull, this);
    m_pushButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnPush, this);
    m_commitButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnCommit, this);
}

// Maps a one-letter status to its icon file. A status not tested here, such as "?" for an
// untracked file, gets the unknown icon.
wxString SourceControlPanel::GetGitStatusIcon(const wxString& status)
{
    if (status == "M")
        return "git_modified.png";
    if (status == "A")
        return "git_add.png";
    if (status == "D")
        return "git_deleted.png";
    if (status == "!")
        return "git_conflicts.png";
    if (status == "L")
        return "git_lost.png";
    return "git_unknown.png";
}

// The project keeps the handle, so callers must not free it. Null when there are no services, no
// open project or no repository.
git_repository* SourceControlPanel::ProjectRepository() const
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    return project ? project->GetRepository() : nullptr;
}

// Rebuilds the rows from the repository; null stands for the open project's own one. Every row
// comes back checked, so check marks the user removed are lost on each refresh. Without a
// repository the old rows stay.
void SourceControlPanel::RefreshStatus(git_repository* repository)
{
    if (!repository)
        repository = ProjectRepository();
    if (!repository)
        return;
    const wxArrayString lines = GetGitStatusLines(repository);
    std::vector<CheckImageListBoxItem> rows;
    wxString status, path;
    // Lines the parser rejects give no row, but the tree below still receives the full list.
    for (const wxString& line : lines)
        if (ProjectTreeIndex::ParseGitStatusLine(line, &status, &path))
            rows.push_back({GetGitStatusIcon(status), status, path, true});
    m_fileList->SetItems(rows);
    m_fileList->SetSelection(wxNOT_FOUND);
    m_fileList->Refresh();

    // Status paths are relative to the repository's working folder, which
    // may be the project folder's parent.
    auto* tree = dynamic_cast<ProjectPanel*>(wxWindow::FindWindowById(kProjectPanelWindowId, GetParent()));
    // A bare repository has no working folder and yields null here, in which case the tree is left
    // alone. libgit2 ends the folder with a slash, which is cut off before it is passed on.
    if (tree && m_mainFrame && m_mainFrame->GetProject())
        if (const char* workdir = git_repository_workdir(repository))
            tree->ApplyGitStatus(lines, ProjectTreeIndex::WithoutTrailingSeparator(FromUtf8(workdir)));
}

void SourceControlPanel::Clear()
{
    m_message->Clear();
    m_fileList->SetItems({});
    m_fileList->Refresh();
}

// Shows the diff without blocking the main window. The dialog is modeless and lives on after this
// method returns, so it is created on the heap and not as a local.
void SourceControlPanel::ShowDiff(git_repository* repository, const wxString& path)
{
    if (!repository)
        return;
    const wxString diff = GitDiffFile(repository, path);
    auto* dialog = new ScmDiffDialog(wxGetTopLevelParent(this), path, diff);
    dialog->Centre();
    dialog->Show();
}

// Writes one line per row as check state, status and path; a checked, modified src/a.rb gives
// "true,M,src/a.rb".
wxString SourceControlPanel::DumpStatusItems() const
{
    wxString dump;
    for (size_t i = 0; i < m_fileList->GetItemCount(); ++i) {
        const CheckImageListBoxItem item = m_fileList->GetItem(i);
        dump << (item.checked ? "true," : "false,") << item.value << "," << item.label << "\n";
    }
    return dump;
}

// Turns a row's path into a full one by putting the working folder in front: "/work/app/" and
// "src/a.rb" give "/work/app/src/a.rb". No separator is added because libgit2's folder already
// ends with one. Empty when there is no repository or it is bare.
wxString SourceControlPanel::FileOfRow(const wxString& path) const
{
    git_repository* repository = ProjectRepository();
    const char* workdir = repository ? git_repository_workdir(repository) : nullptr;
    if (!workdir)
        return wxString();
    return NormalizeFilePath(FromUtf8(workdir) + path);
}

void SourceControlPanel::OnItemSelected(wxCommandEvent& event)
{
    // A click toggles the row's check mark and leaves nothing selected, so
    // the next click on it toggles it again.
    if (event.GetSelection() >= 0)
        m_fileList->ToggleItem(static_cast<size_t>(event.GetSelection()));
}

void SourceControlPanel::OnItemRightDown(wxMouseEvent& event)
{
    const size_t count = m_fileList->GetItemCount();
    if (count == 0)
        return; // no row, no menu
    size_t row = m_fileList->ItemFromPoint(event.GetPosition());
    // A click that hits no row falls back to the last one. With three rows, any result of 3 or
    // more becomes row 2; a wxNOT_FOUND would also land here, as it turns into a huge size_t.
    if (row >= count)
        row = count - 1;
    std::cout << "right click client pos [" << row << "]" << std::endl;

    const wxString status = m_fileList->GetItem(row).value;
    wxMenu menu;
    // The commands offered depend on the status; any other one, such as "D", gets just "Open".
    if (status == "?")
        AppendItem(menu, kAddFile, "Add File", "computer--plus.png");
    if (status == "M") {
        AppendItem(menu, kDiffFile, "Diff File", "edit-diff.png");
        AppendItem(menu, kRevertFile, "Revert File", "revert.png");
    }
    if (status == "A")
        AppendItem(menu, kUndoAdd, "Undo Add", "revert.png");
    menu.AppendSeparator();
    AppendItem(menu, kOpenFile, "Open", "bullet_go.png");

    // Must be set before PopupMenu, which returns only after the menu is closed; the handler reads
    // this row.
    m_contextRow = static_cast<int>(row);
    m_fileList->SetSelection(m_contextRow);
    m_fileList->PopupMenu(&menu, event.GetPosition());
}

void SourceControlPanel::OnContextMenuSelected(wxCommandEvent& event)
{
    std::cout << "On SourceControl Context Menu" << std::endl;
    // Events of a menu carry the wxMenu as their object; a command with an id in the same range
    // from another control is turned away here.
    if (!dynamic_cast<wxMenu*>(event.GetEventObject())) {
        wxLogMessage("%s", "SourceControl:OnContextMenuSelected: Invalid event object");
        return;
    }
    // The path is copied out now because the refreshes below replace the rows. With no row
    // recorded it is empty.
    const wxString path = m_contextRow >= 0 ? m_fileList->GetItemLabel(m_contextRow) : wxString();
    git_repository* repository = ProjectRepository();
    switch (event.GetId()) {
    case kDiffFile:
        ShowDiff(repository, path);
        break;
    case kRevertFile: {
        // The result is kept so that the list is refreshed in either case, while the label changes
        // only on success.
        const bool reverted = GitRevertFile(repository, ToUtf8(path)).success;
        RefreshStatus(repository);
        if (reverted)
            m_statusLabel->SetLabel("1 file reverted");
        break;
    }
    case kAddFile: {
        std::cout << "TODO SourceControl Add " << std::endl;
        const bool added = GitAddFile(repository, ToUtf8(path)).success;
        RefreshStatus(repository);
        if (added)
            m_statusLabel->SetLabel("1 file added");
        break;
    }
    case kUndoAdd: {
        const bool unadded = GitUnaddFile(repository, ToUtf8(path)).success;
        RefreshStatus(repository);
        if (unadded)
            m_statusLabel->SetLabel("1 file un-added");
        break;
    }
    case kOpenFile:
        if (m_mainFrame && m_mainFrame->GetProject()) {
            // Status paths are relative to the repository, but the editor needs the full path; an
            // empty one means there is no working folder to open from.
            const wxString file = FileOfRow(path);
            if (!file.empty())
                m_mainFrame->OpenFileAtLine(file, 1);
        }
        break;
    default:
        wxLogMessage("%s", "SourceControl:OnContextMenuSelected: Invalid command");
        break;
    }
}

void SourceControlPanel::OnRefresh(wxCommandEvent&)
{
    RefreshStatus(ProjectRepository());
    const wxDateTime now = wxDateTime::Now();
    // Date and time are written in the formats of the current locale.
    m_statusLabel->SetLabel(_("Status") + ": " + now.Format("%x") + " " + now.Format("%X"));
}

void SourceControlPanel::OnPull(wxCommandEvent&)
{
    GitPull(ProjectRepository());
}

void SourceControlPanel::OnPush(wxCommandEvent&)
{
    GitPush(ProjectRepository());
}

// Commits the checked rows. The button is disabled for the duration, and every way out has to
// enable it again, or no further commit could be started.
void SourceControlPanel::OnCommit(wxCommandEvent&)
{
    wxWindow* owner = wxGetTopLevelParent(this);
    m_commitButton->Disable();
    if (m_message->GetValue().empty()) {
        ShowWarningMessage(owner, "Commit message cannot be empty!", "Warning");
        m_commitButton->Enable();
        return;
    }
    wxArrayString paths = m_fileList->GetCheckedLabels();
    if (paths.empty()) {
        ShowInformationMessage(owner, "No files selected for commit", "Information");
        m_commitButton->Enable();
        return;
    }
    // Counted before the list may be emptied, because the success label needs it. With 3 of 3 rows
    // checked, GitCommit gets an empty list and the label still says 3; with 2 of 3 it gets those
    // two paths.
    const int checked = static_cast<int>(paths.size());
    if (paths.size() == m_fileList->GetItemCount())
        paths.clear(); // every row: commit every change, deletions included

    wxLogMessage("[SourceControlPanel] About to commit");
    const GitOperationResult result = GitCommit(ProjectRepository(), paths, m_message->GetValue());
    // The text goes through "%s" because a percent sign in git's message would otherwise be read
    // as a format directive.
    wxLogMessage("%s", "[SourceControlPanel] Commit result message => " + FromUtf8(result.message));
    // Only a success clears the message box; after a failure the text and the check marks stay, so
    // the user can try again.
    if (result.success) {
        RefreshStatus(ProjectRepository());
        m_message->Clear();
        m_statusLabel->SetLabel(wxString::Format("%i files Commited OK", checked));
    } else {
        ShowWarningMessage(owner,
                           "Commit failed with error: " + FromUtf8(result.message) +
                               ", please try commit from command line",
                           "Warning");
    }
    m_commitButton->Enable();
}

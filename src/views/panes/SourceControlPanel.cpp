#include "views/panes/SourceControlPanel.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitOperations.h"
#include "helpers/git/GitStatus.h"
#include "helpers/git/GitTransfers.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/PaneTitle.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "models/ProjectTreeIndex.h"
#include "views/panes/ProjectPanel.h"
#include "views/dialogs/ScmDiffDialog.h"

#include <git2.h>
#include <wx/bmpbuttn.h>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <unordered_set>

namespace {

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

void AppendItem(wxMenu& menu, int id, const char* label, const char* icon)
{
    auto* item = new wxMenuItem(&menu, id, label, wxString());
    item->SetBitmap(LoadResourceBitmap(icon));
    menu.Append(item);
}

} // namespace

SourceControlPanel::SourceControlPanel(wxWindow* parent, const wxString& kind)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL),
      m_mainFrame(dynamic_cast<MainFrameServices*>(parent)), m_kind(kind),
      // Any change of the work tree or the repository lists the rows again.
      m_watcher([this] { CallAfter([this] { UpdateStatus(); }); })
{
    SetLabel(_("Source Control Panel"));
    m_refreshButton = ImageButton(this, "refresh.png");
    m_pullButton = ImageButton(this, "git-pull.png", "Pull");
    m_pushButton = ImageButton(this, "git-push.png", "Push");
    // Pull and push are built but not offered.
    m_pullButton->Hide();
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
    // A long reason (a path, git's message) is cut at the pane's edge
    // instead of widening the pane and pushing the commit button out of view.
    m_statusLabel = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE);
    m_statusLabel->SetMinSize(wxSize(0, -1));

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
    sizer->Add(m_statusLabel, 0, wxEXPAND);
    SetSizer(sizer);

    m_fileList->Bind(wxEVT_LISTBOX, &SourceControlPanel::OnItemSelected, this);
    m_fileList->Bind(wxEVT_RIGHT_DOWN, &SourceControlPanel::OnItemRightDown, this);
    Bind(wxEVT_MENU, &SourceControlPanel::OnContextMenuSelected, this, kDiffFile, kOpenFile);
    m_refreshButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnRefresh, this);
    m_pullButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnPull, this);
    m_pushButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnPush, this);
    m_commitButton->Bind(wxEVT_BUTTON, &SourceControlPanel::OnCommit, this);
    // Whenever the pane comes into view it lists what is there now.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            RefreshStatus();
    });
}

SourceControlPanel::~SourceControlPanel()
{
    // The workers' results are queued to this pane: they must end first.
    m_watcher.Stop();
    if (m_reader.joinable())
        m_reader.join();
    // A transfer waiting on a silent remote gives up at once.
    if (m_commandCancel)
        *m_commandCancel = true;
    if (m_command.joinable())
        m_command.join();
}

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

git_repository* SourceControlPanel::ProjectRepository() const
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    return project ? project->GetRepository() : nullptr;
}

// One status read. The worker makes everything the window shows from it
// (the rows, the tree's colours), so the window's thread only swaps them in.
struct SourceControlPanel::StatusRead {
    std::string workdir;
    unsigned long generation = 0;
    bool listed = false;
    std::string reason; // why the status could not be read
    std::vector<GitStatusEntry> entries;
    std::vector<CheckImageListBoxItem> items;
    ProjectTreeIndex::StatusColours colours;
    // The rows an earlier listing replaced, freed by this read's worker.
    std::vector<GitStatusEntry> oldEntries;
    std::vector<CheckImageListBoxItem> oldItems;
};

void SourceControlPanel::RefreshStatus(git_repository* repository)
{
    if (!repository)
        repository = ProjectRepository();
    const char* workdir = repository ? git_repository_workdir(repository) : nullptr;
    if (!workdir)
        return;
    StartRead(workdir);
}

void SourceControlPanel::UpdateStatus()
{
    const std::string workdir = ProjectWorkdir();
    if (!workdir.empty())
        StartRead(workdir);
}

std::string SourceControlPanel::ProjectWorkdir() const
{
    git_repository* repository = ProjectRepository();
    const char* workdir = repository ? git_repository_workdir(repository) : nullptr;
    return workdir ? std::string(workdir) : std::string();
}

void SourceControlPanel::StartRead(const std::string& workdir)
{
    if (m_reading) {
        // One read at a time: the latest requests become one more read.
        m_readAgain = true;
        return;
    }
    if (m_reader.joinable())
        m_reader.join(); // done: its result has been queued, its reader is free
    auto read = std::make_shared<StatusRead>();
    read->workdir = workdir;
    read->generation = m_generation;
    read->oldEntries = std::move(m_oldEntries);
    read->oldItems = std::move(m_oldItems);
    m_oldEntries.clear();
    m_oldItems.clear();
    m_reading = true;
    // The worker opens a handle of its own: the project's is not shared
    // between threads.
    m_reader = std::thread([this, read] {
        try {
            read->oldEntries = {};
            read->oldItems = {};
            read->listed = m_statusReader.Read(read->workdir, &read->entries);
            if (!read->listed) {
                const git_error* error = git_error_last();
                read->reason = error && error->message ? error->message : "unknown git error";
            }
            if (read->listed) {
                read->items.reserve(read->entries.size());
                wxArrayString lines;
                lines.reserve(read->entries.size());
                for (const GitStatusEntry& entry : read->entries) {
                    read->items.push_back({GetGitStatusIcon(entry.status), entry.status, entry.label, false});
                    lines.Add(entry.line);
                }
                // Status paths are relative to the repository's working
                // folder, which may be the project folder's parent.
                read->colours = ProjectTreeIndex::GitStatusColours(
                    lines, ProjectTreeIndex::WithoutTrailingSeparator(FromUtf8(read->workdir)));
            }
        } catch (...) {
            read->listed = false;
        }
        CallAfter([this, read] { OnStatusRead(read); });
    });
}

void SourceControlPanel::OnStatusRead(const std::shared_ptr<StatusRead>& read)
{
    m_reading = false;
    git_repository* repository = ProjectRepository();
    const char* workdir = repository ? git_repository_workdir(repository) : nullptr;
    // A read of a project closed or replaced meanwhile shows nothing.
    const bool current = read->generation == m_generation && workdir && read->workdir == workdir;
    if (current && read->listed) {
        // The first listing the user sees ticks its rows; until then
        // (the pane hidden since the project loaded) each listing is first.
        if (read->workdir != m_listedWorkdir)
            m_rowsSeen = false;
        m_listedWorkdir = read->workdir;
        ShowRows(*read, !m_rowsSeen);
        if (IsShownOnScreen())
            m_rowsSeen = true;
        // From now on every change there lists the rows again.
        m_watcher.Watch(read->workdir);
        // The project tree's colours follow, a slice at a time.
        if (ProjectPanel* tree = ProjectTree())
            tree->ShowGitColours(std::move(read->colours));
    } else if (current) {
        // A corrupt index, say: the rows shown are no longer what git says.
        m_statusLabel->SetLabelText(_("The git status cannot be read: ") + FromUtf8(read->reason));
    }
    if (m_readAgain) {
        m_readAgain = false;
        UpdateStatus();
    }
}

void SourceControlPanel::ShowRows(StatusRead& read, bool first)
{
    // Only a project's first listing checks its rows: every later one keeps
    // the user's marks and leaves new rows unchecked, so nothing the user
    // did not leave checked is committed.
    std::vector<CheckImageListBoxItem>& rows = read.items;
    if (first) {
        for (CheckImageListBoxItem& row : rows)
            row.checked = true;
    } else {
        std::unordered_set<std::string_view> checked;
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_fileList->IsChecked(i))
                checked.insert(m_rows[i].path);
        for (size_t i = 0; i < rows.size() && !checked.empty(); ++i)
            rows[i].checked = checked.count(read.entries[i].path) != 0;
    }
    // The rows replaced are freed by the next read's worker.
    m_fileList->SetItems(std::move(rows), &m_oldItems);
    m_oldEntries.swap(m_rows);
    m_rows = std::move(read.entries);
    m_fileList->SetSelection(wxNOT_FOUND);
    m_fileList->Refresh();
}

ProjectPanel* SourceControlPanel::ProjectTree() const
{
    return dynamic_cast<ProjectPanel*>(wxWindow::FindWindowById(kProjectPanelWindowId, GetParent()));
}

bool SourceControlPanel::IsReadingStatus() const
{
    const ProjectPanel* tree = ProjectTree();
    return m_reading || m_commandRunning || (tree && tree->IsColouring());
}

void SourceControlPanel::Clear()
{
    ++m_generation;
    m_readAgain = false;
    m_watcher.Stop();
    m_listedWorkdir.clear();
    m_rowsSeen = false;
    m_commitButton->Enable(); // a commit still running reports to no one
    // and what it waits on (a hook, a silent remote) ends with the project.
    if (m_commandCancel)
        *m_commandCancel = true;
    m_rows.clear();
    m_message->Clear();
    m_fileList->SetItems({});
    m_fileList->Refresh();
}

void SourceControlPanel::ShowDiff(git_repository* repository, const wxString& path)
{
    if (!repository)
        return;
    auto patch = std::make_shared<wxString>();
    RunGitCommand([patch, path](git_repository* own) { *patch = GitDiffPreview(own, ToUtf8(path)); },
                  [this, patch, path] { ShowPatch(path, *patch); });
}

void SourceControlPanel::ShowPatch(const wxString& caption, const wxString& preview)
{
    // The worker made the bounded part of the patch a window can lay out
    // without holding it; the whole patch stays in its file.
    auto* dialog = new ScmDiffDialog(wxGetTopLevelParent(this), caption, preview);
    dialog->Centre();
    dialog->Show();
}

wxString SourceControlPanel::DumpStatusItems() const
{
    wxString dump;
    for (size_t i = 0; i < m_fileList->GetItemCount(); ++i) {
        const CheckImageListBoxItem item = m_fileList->GetItem(i);
        dump << (item.checked ? "true," : "false,") << item.value << "," << item.label << "\n";
    }
    return dump;
}

wxString SourceControlPanel::FileOfRow(const wxString& path) const
{
    git_repository* repository = ProjectRepository();
    const char* workdir = repository ? git_repository_workdir(repository) : nullptr;
    if (!workdir)
        return wxString();
    return NormalizeFilePath(PathFromBytes(workdir) + path);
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
    if (row >= count)
        row = count - 1;
    std::cout << "right click client pos [" << row << "]" << std::endl;

    const wxString status = m_fileList->GetItem(row).value;
    wxMenu menu;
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

    m_contextRow = static_cast<int>(row);
    // A listing that arrives while the menu is open must not change the
    // file its command acts on.
    m_contextEntry = row < m_rows.size() ? m_rows[row] : GitStatusEntry();
    m_fileList->SetSelection(m_contextRow);
    m_fileList->PopupMenu(&menu, event.GetPosition());
}

void SourceControlPanel::OnContextMenuSelected(wxCommandEvent& event)
{
    std::cout << "On SourceControl Context Menu" << std::endl;
    if (!dynamic_cast<wxMenu*>(event.GetEventObject())) {
        wxLogMessage("%s", "SourceControl:OnContextMenuSelected: Invalid event object");
        return;
    }
    GitStatusEntry entry;
    if (!ContextEntry(&entry)) {
        wxLogMessage("%s", "SourceControl:OnContextMenuSelected: no row");
        return;
    }
    git_repository* repository = ProjectRepository();
    // A command runs on a worker with a handle of its own; its outcome is
    // shown, and the rows listed again, when it is done.
    auto outcome = std::make_shared<GitOperationResult>();
    auto afterwards = [this, outcome](const wxString& done) {
        return [this, outcome, done] {
            RefreshStatus();
            ShowOutcome(outcome->success, outcome->message, done);
        };
    };
    const std::string path = entry.path;
    switch (event.GetId()) {
    case kDiffFile:
        if (repository) {
            auto patch = std::make_shared<wxString>();
            RunGitCommand([patch, path](git_repository* own) { *patch = GitDiffPreview(own, path); },
                          [this, patch, label = entry.label] { ShowPatch(label, *patch); });
        }
        break;
    case kRevertFile:
        RunGitCommand([outcome, path](git_repository* own) { *outcome = GitRevertFile(own, path); },
                      afterwards("1 file reverted"));
        break;
    case kAddFile:
        std::cout << "TODO SourceControl Add " << std::endl;
        RunGitCommand([outcome, path](git_repository* own) { *outcome = GitAddFile(own, path); },
                      afterwards("1 file added"));
        break;
    case kUndoAdd:
        RunGitCommand([outcome, path](git_repository* own) { *outcome = GitUnaddFile(own, path); },
                      afterwards("1 file un-added"));
        break;
    case kOpenFile: {
        // The file below a linked folder lies outside the work tree: git
        // never reads or writes through the link, and neither does Open.
        if (const std::string beyond = GitBeyondLinkReason(repository, entry.path); !beyond.empty()) {
            m_statusLabel->SetLabelText(FromUtf8(beyond));
            break;
        }
        if (m_mainFrame && m_mainFrame->GetProject()) {
            // By its bytes: a name that is not UTF-8 opens that very file.
            const wxString file = FileOfRow(PathFromBytes(entry.path));
            if (!file.empty())
                m_mainFrame->OpenFileAtLine(file, 1);
        }
        break;
    }
    default:
        wxLogMessage("%s", "SourceControl:OnContextMenuSelected: Invalid command");
        break;
    }
}

bool SourceControlPanel::RunGitCommand(std::function<void(git_repository*)> work, std::function<void()> done)
{
    const std::string workdir = ProjectWorkdir();
    if (workdir.empty())
        return false;
    if (m_commandRunning) {
        m_statusLabel->SetLabelText(_("A git command is still running"));
        return false;
    }
    if (m_command.joinable())
        m_command.join(); // done: its result has been queued
    m_commandRunning = true;
    const unsigned long generation = m_generation;
    m_commandCancel = std::make_shared<std::atomic<bool>>(false);
    m_command = std::thread([this, workdir, work = std::move(work), done = std::move(done), generation,
                             cancel = m_commandCancel] {
        const GitTransferCancelScope giveUp(cancel.get());
        EnsureGitLibrary();
        git_repository* repository = nullptr;
        if (git_repository_open_ext(&repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
            repository = nullptr; // the command reports the library's reason
        try {
            work(repository);
        } catch (...) {
        }
        git_repository_free(repository);
        CallAfter([this, done, generation] {
            m_commandRunning = false;
            if (generation == m_generation)
                done();
        });
    });
    return true;
}

bool SourceControlPanel::ContextEntry(GitStatusEntry* entry) const
{
    if (m_contextRow < 0 || m_contextEntry.path.empty())
        return false;
    *entry = m_contextEntry;
    return true;
}

void SourceControlPanel::ShowOutcome(bool success, const std::string& message, const wxString& done)
{
    // A refusal or failure the user can act on is shown with its reason.
    m_statusLabel->SetLabelText(success ? done : FromUtf8(message));
}

void SourceControlPanel::OnRefresh(wxCommandEvent&)
{
    RefreshStatus(ProjectRepository());
    const wxDateTime now = wxDateTime::Now();
    m_statusLabel->SetLabel(_("Status") + ": " + now.Format("%x") + " " + now.Format("%X"));
}

void SourceControlPanel::OnPull(wxCommandEvent&)
{
    RunGitTransfer(_("Pulling..."), _("Pull OK"), GitPull);
}

void SourceControlPanel::OnPush(wxCommandEvent&)
{
    RunGitTransfer(_("Pushing..."), _("Push OK"), GitPush);
}

void SourceControlPanel::RunGitTransfer(const wxString& going, const wxString& done,
                                        GitOperationResult (*transfer)(git_repository*))
{
    // The remote may take long or never answer: the window goes on, and
    // the outcome (a refusal with its reason) shows when it ends.
    auto outcome = std::make_shared<GitOperationResult>();
    const bool started = RunGitCommand([outcome, transfer](git_repository* own) { *outcome = transfer(own); },
                                       [this, outcome, done] {
                                           ShowOutcome(outcome->success, outcome->message, done);
                                           if (outcome->success)
                                               RefreshStatus(ProjectRepository());
                                       });
    if (started)
        m_statusLabel->SetLabelText(going);
}

void SourceControlPanel::OnCommit(wxCommandEvent&)
{
    wxWindow* owner = wxGetTopLevelParent(this);
    m_commitButton->Disable();
    if (m_message->GetValue().empty()) {
        ShowWarningMessage(owner, "Commit message cannot be empty!", "Warning");
        m_commitButton->Enable();
        return;
    }
    // Exactly the checked rows, by the bytes git listed: never "everything",
    // which would take files the list does not show.
    std::vector<std::string> paths;
    int checked = 0;
    for (size_t i = 0; i < m_fileList->GetItemCount() && i < m_rows.size(); ++i) {
        if (!m_fileList->IsChecked(i))
            continue;
        ++checked;
        if (!m_rows[i].oldPath.empty())
            paths.push_back(m_rows[i].oldPath); // a rename takes its old path along
        paths.push_back(m_rows[i].path);
    }
    if (paths.empty()) {
        ShowInformationMessage(owner, "No files selected for commit", "Information");
        m_commitButton->Enable();
        return;
    }

    wxLogMessage("[SourceControlPanel] About to commit");
    auto outcome = std::make_shared<GitOperationResult>();
    const wxString message = m_message->GetValue();
    const bool started = RunGitCommand(
        [outcome, paths = std::move(paths), message](git_repository* own) {
            *outcome = GitCommitPaths(own, paths, message); // on a worker thread
        },
        [this, outcome, checked, owner] {
            wxLogMessage("%s", "[SourceControlPanel] Commit result message => " + FromUtf8(outcome->message));
            if (outcome->success) {
                RefreshStatus(ProjectRepository());
                m_message->Clear();
                m_statusLabel->SetLabel(wxString::Format("%i files Commited OK", checked));
            } else {
                ShowWarningMessage(owner,
                                   "Commit failed with error: " + FromUtf8(outcome->message) +
                                       ", please try commit from command line",
                                   "Warning");
            }
            m_commitButton->Enable();
        });
    if (!started)
        m_commitButton->Enable();
}


#pragma once
// The git pane: the changed files of the open project's repository as rows
// with a check mark, a status icon and the path; a context menu to add,
// diff, revert, un-add and open one file; and a commit of the checked rows.
// Each row acts on the path git listed, byte for byte. The status is read on
// a worker thread, at most one read at a time, and the rows are replaced when
// it arrives; a result for a project that has since closed is dropped. Only
// the first listing of a project that the user sees checks its rows; every
// later one keeps the marks of rows still listed and brings new rows
// unchecked. The pane lists
// again whenever the work tree or the repository's index, HEAD or merge
// state changes, whatever the project tree leaves out. Git commands (diff,
// revert, add, un-add, commit) run on a worker with a handle of their own,
// one at a time, and the window keeps answering.
#include <wx/scrolwin.h>

#include "helpers/git/GitChangeWatcher.h"
#include "helpers/git/GitStatus.h"
#include "views/controls/CheckImageListBox.h"

struct GitOperationResult;

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MainFrameServices;
class ProjectPanel;
class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;
struct git_repository;

class SourceControlPanel : public wxScrolledWindow {
public:
    // `kind` names the version control shown in the title ("git").
    SourceControlPanel(wxWindow* parent, const wxString& kind);
    // Waits for a status read still running.
    ~SourceControlPanel() override;

    // Lists the status again; null means the open project's repository. No
    // project or no repository: nothing changes. The first listing of a
    // project checks every row; later ones keep the user's marks.
    void RefreshStatus(git_repository* repository = nullptr);
    // Lists the open project's status again after files changed: rows already
    // shown keep their check marks, rows new to the list arrive unchecked, so
    // nothing written meanwhile is committed unless the user checks it.
    void UpdateStatus();
    // True while a status read or a git command runs or waits to run, or
    // the project tree still takes the colours of the last listing.
    bool IsReadingStatus() const;
    // The watcher of the listed repository (for tests).
    const GitChangeWatcher& GetChangeWatcher() const { return m_watcher; }
    // Empties the commit message and the list (the project was closed).
    void Clear();
    // Shows one file's diff in a window that does not block; nothing
    // without a repository.
    void ShowDiff(git_repository* repository, const wxString& path);
    // "true," or "false," for the check mark, the status, ",", the path and
    // "\n", one line per row.
    wxString DumpStatusItems() const;
    // The row icon of a status token.
    static wxString GetGitStatusIcon(const wxString& status);

    // Set until the main window first shows the pane and lists its status.
    bool IsStatusPending() const { return m_statusPending; }
    void ClearStatusPending() { m_statusPending = false; }

    CheckImageListBox* GetFileList() const { return m_fileList; }
    wxTextCtrl* GetMessageBox() const { return m_message; }
    wxBitmapButton* GetRefreshButton() const { return m_refreshButton; }
    wxBitmapButton* GetCommitButton() const { return m_commitButton; }
    wxBitmapButton* GetPullButton() const { return m_pullButton; }
    wxBitmapButton* GetPushButton() const { return m_pushButton; }
    wxStaticText* GetStatusLabel() const { return m_statusLabel; }
    int GetContextRow() const { return m_contextRow; }

private:
    void OnItemSelected(wxCommandEvent& event);
    void OnItemRightDown(wxMouseEvent& event);
    void OnContextMenuSelected(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnPull(wxCommandEvent& event);
    void OnPush(wxCommandEvent& event);
    void OnCommit(wxCommandEvent& event);

    struct StatusRead;
    void StartRead(const std::string& workdir);
    void OnStatusRead(const std::shared_ptr<StatusRead>& read);
    void ShowRows(StatusRead& read, bool first);
    ProjectPanel* ProjectTree() const;
    // Runs `work` on a worker with a handle of its own on the open
    // project's repository, then `done` on the window's thread (dropped when
    // the project changed meanwhile). One command at a time: false, and the
    // reason shown, while another runs.
    bool RunGitCommand(std::function<void(git_repository*)> work, std::function<void()> done);
    // Pull or Push through RunGitCommand, saying so while it goes.
    void RunGitTransfer(const wxString& going, const wxString& done,
                        GitOperationResult (*transfer)(git_repository*));
    std::string ProjectWorkdir() const;
    // The entry of the context row as the menu showed it.
    bool ContextEntry(GitStatusEntry* entry) const;
    void ShowPatch(const wxString& caption, const wxString& preview);
    void ShowOutcome(bool success, const std::string& message, const wxString& done);

    git_repository* ProjectRepository() const;
    // The row's file on disk: the repository's working folder and the path.
    wxString FileOfRow(const wxString& path) const;

    MainFrameServices* m_mainFrame = nullptr; // not owned
    wxString m_kind;
    bool m_statusPending = true;
    wxBitmapButton* m_refreshButton = nullptr;
    wxBitmapButton* m_pullButton = nullptr;
    wxBitmapButton* m_pushButton = nullptr;
    wxBitmapButton* m_commitButton = nullptr;
    wxTextCtrl* m_message = nullptr;
    CheckImageListBox* m_fileList = nullptr;
    wxStaticText* m_statusLabel = nullptr;
    int m_contextRow = -1;
    std::vector<GitStatusEntry> m_rows; // what each row of the list acts on
    // Rows a listing replaced, handed to the next read's worker to free.
    std::vector<GitStatusEntry> m_oldEntries;
    std::vector<CheckImageListBoxItem> m_oldItems;
    GitStatusEntry m_contextEntry;
    std::thread m_reader;
    GitStatusReader m_statusReader; // used by one reader thread at a time
    bool m_reading = false;
    bool m_readAgain = false;
    // The work tree whose rows are shown, and whether the user has seen a
    // listing of it (the first one seen checks its rows).
    std::string m_listedWorkdir;
    bool m_rowsSeen = false;
    std::thread m_command;
    bool m_commandRunning = false;
    std::shared_ptr<std::atomic<bool>> m_commandCancel; // set: the command's transfer gives up
    GitChangeWatcher m_watcher;
    // Counts project changes: a read started before one is dropped.
    unsigned long m_generation = 0;
};

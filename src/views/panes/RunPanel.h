#pragma once
// The run tab: one page of the main window's run notebook per test run, with
// its tools (rerun, pause, stop, failure navigation, close), its progress
// line and the Summary and Test Output pages. It stays after the run ends so
// old runs remain browsable.
#include "executors/RunProgress.h"
#include "executors/SummaryRows.h"
#include "helpers/files/Folders.h" // GetRuntimeTmpFolder: home of the pause files

#include <wx/animate.h>
#include <wx/generic/animate.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

class MainFrameServices;
class StatsListCtrl;
class TestExecution;
class ThrottledHtmlPage;
class WrappedHtmlWindow;

class wxBookCtrlBase;
class wxBookCtrlEvent;
class wxGauge;
class wxNotebook;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

class RunPanel : public wxPanel {
public:
    enum {
        ID_RERUN = 9090,
        ID_STOP = 9091,
        ID_CLOSE = 9092,
        ID_PREV_FAILURE = 9095,
        ID_NEXT_FAILURE = 9096,
        ID_PAUSE = 9097,
    };

    // The main window is the notebook's parent unless given.
    RunPanel(wxWindow* parentNotebook, const wxString& filePath, const wxString& executionType,
             MainFrameServices* mainFrame = nullptr, bool ahead = false);
    ~RunPanel() override;

    // Shows the run; the record stays its caller's.
    void SetExecution(TestExecution* execution);
    // Shows the run and owns its record: the record and the runner's output
    // are freed when the tab goes and the run has ended (a running one when
    // it ends).
    void AdoptExecution(std::unique_ptr<TestExecution> execution);
    TestExecution* GetExecution() const { return m_execution; }
    // What the run covers (a file or folder path, or a test-case name) and
    // its kind ("test_case", "test_file", "test_dir", "test_suite").
    const wxString& GetTargetText() const { return m_filePath; }
    // A tab built ahead of its run, hidden and without a target, while the
    // window is idle: building one holds the window too long for the moment
    // a run starts. It is built disabled, so that none of its parts takes
    // the keyboard focus: the toolkit's notebooks (GTK) give the focus to
    // each page they select, and a focus inside a hidden tab would take the
    // window's keys (its accelerator table) with it, or name a hidden view
    // as the focused window (Run Test Case asks whether the editor has it).
    // TakeTarget readies it for its run.
    static RunPanel* BuildAhead(wxWindow* parentNotebook, MainFrameServices* mainFrame);
    // Gives a tab built ahead the run's target and kind, enabled and shown.
    void TakeTarget(const wxString& filePath, const wxString& executionType);
    // Built ahead and not yet given a target.
    bool IsWaitingForARun() const { return m_waitingForARun; }
    const wxString& GetExecutionType() const { return m_executionType; }
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }
    // The main window's destruction has begun: the tab no longer calls it,
    // its own destruction included, and its run no longer frees the
    // window's run lock.
    void DetachFromMainFrame();

    void OnExecutionStarted();
    void OnExecutionEnded();
    // True while the Stop tool is enabled.
    bool IsExecuting() const;
    // Stop or Close ended the run; the tab says "Stopped" from then on.
    bool WasStopped() const { return m_stopped; }

    void OnStop(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void Rerun(wxCommandEvent& event);
    void GoToPreviousFailure(wxCommandEvent& event);
    void GoToNextFailure(wxCommandEvent& event);

    // Frees the run lock when this run holds it and ends the runner with
    // everything it started unless the run has ended.
    void KillExecution();
    // Creates the pause file (the runner holds at its next step) or removes it.
    void TogglePause();
    void MarkFailuresInEditors();
    // 0 success, 1 failure, 2 warning.
    void SetResultIcon(int kind);
    void EnableFailureNavigation(bool enable);
    void EnableStopTool(bool enable);
    void EnablePauseTool(bool enable);

    // Progress and results.
    void SetTestCount(int n);
    void SetCompletedCount(int n);
    void OnTestStarted(const wxString& filePath, const wxString& testCaseName);
    void IncrementProgressOk(const wxString& filePath, const wxString& testCaseName);
    void IncrementProgressFailed(const wxString& filePath, const wxString& testCaseName);
    void SetStatusText(const wxString& text);
    void ClearResults();
    void AddTestResult(const std::string& filePath, const std::string& testCaseName, int passed, double time);
    // Replaces the Summary's rows with `rows`, taken without a copy.
    void TakeTestResults(std::vector<SummaryRow>& rows);
    // Appended when the Raw view is the selected page, else kept until it is
    // (or the view is asked for): the text view's line records of a long
    // output cost seconds and stay with the toolkit's allocator for good.
    void AppendRawOutput(const wxString& text);
    // The same, taking the text (a run's end: megabytes): `text` is left empty.
    void AppendRawOutput(wxString&& text);
    // `showNow` false: more follows at once, FlushStyledOutput shows it all.
    void AppendStyledOutput(const wxString& html, bool showNow = true);
    // The same, taking the text without a copy (a run's end: megabytes).
    void AppendStyledOutput(wxString&& html, bool showNow = true);
    // A passed test's mark (a green tick) or a failed one's (a red cross).
    // Marks in a row share one line of the page, ten to a word: each its
    // own cell, thousands of them laid out in one paragraph held the window
    // for seconds.
    void AppendStyledMark(bool passed);
    // Shows every queued styled fragment now (the end of a run) when the
    // Styled view is the selected page; else when it is selected.
    void FlushStyledOutput();
    // Test Output is the selected page, and Styled its selected view.
    bool IsStyledViewSelected() const;
    bool IsRawViewSelected() const;
    wxString GetResultsAsCsv() const;
    wxString GetStyledOutputText() const;
    void UpdateGauge();

    // The pause file of this run: "<pid>.pause" in the runtime tmp folder.
    wxString GetPauseFilePath() const;

    // Reported by a PID message; never signalled.
    int32_t m_reportedProcessId = -1;

    // For views and tests: the parts of the tab.
    wxToolBar* GetToolBar() const { return m_toolbar; }
    wxStaticText* GetStatusLabel() const { return m_statusLabel; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxGenericAnimationCtrl* GetAnimationCtrl() const { return m_animationCtrl; }
    StatsListCtrl* GetSummaryList() const { return m_summaryList; }
    WrappedHtmlWindow* GetStyledView() const { return m_styledView; }
    // Holds every raw output appended so far (see AppendRawOutput).
    wxTextCtrl* GetRawView() const;
    const RunProgress& GetProgress() const { return m_progress; }
    int GetFailureIndex() const { return m_failureIndex; }
    // The animation shown while the tests pass, and after a failure.
    bool ShowsFailureAnimation() const { return m_showsFailureAnimation; }
    const wxString& GetResultIconName() const { return m_resultIconName; }

private:
    void CreateToolbar();
    wxSizer* CreateContent();
    void CreateNotebook();
    void OnOutputPageChanged(wxBookCtrlEvent& event);
    void GoToFailure(int step);
    void RemovePauseFile();
    bool HasRunEnded() const;
    void ShowGauge();
    // Adds the unshown raw output to the Raw view a piece at a time, the
    // window answering between pieces: the toolkit's text view takes about
    // a second for a mebibyte.
    void ShowRawOutputInPieces();

    wxBookCtrlBase* m_parentNotebook;
    MainFrameServices* m_mainFrame;
    wxString m_filePath;
    wxString m_executionType;
    TestExecution* m_execution = nullptr;
    std::unique_ptr<TestExecution> m_ownedExecution;
    wxToolBar* m_toolbar = nullptr;
    wxStaticText* m_statusLabel = nullptr;
    wxGauge* m_gauge = nullptr;
    wxGenericAnimationCtrl* m_animationCtrl = nullptr;
    wxAnimation m_runningAnimation;
    wxAnimation m_failureAnimation;
    wxNotebook* m_outputNotebook = nullptr;
    wxNotebook* m_viewNotebook = nullptr;
    StatsListCtrl* m_summaryList = nullptr;
    WrappedHtmlWindow* m_styledView = nullptr;
    std::unique_ptr<ThrottledHtmlPage> m_styledPage;
    // The marks of the page's newest line, when that line is marks ('p'
    // passed, 'f' failed).
    std::string m_markRow;
    wxTextCtrl* m_rawView = nullptr;
    mutable std::string m_unshownRawOutput; // UTF-8: an ended tab may keep it for hours
    bool m_rawPieceQueued = false;
    RunProgress m_progress;
    int m_failureIndex = -1;
    bool m_ended = false;
    bool m_stopped = false;
    bool m_showsFailureAnimation = false;
    bool m_waitingForARun = false;
    wxString m_resultIconName;

    wxDECLARE_EVENT_TABLE();
};

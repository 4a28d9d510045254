#pragma once
#include <utility>
// The source editor of one open file: one per tab of the main window's
// editor notebook. A styled-text control plus what the IDE keeps per file:
// the path, the language bundle, the snippets of the project's framework and
// how the file's bytes are written back.
#include "executors/UndefinedStepSnippets.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/code/CodeFormatters.h"
#include "helpers/files/DiskStamp.h"
#include "helpers/values/EditorErrorMarks.h"
#include "helpers/values/PausepointList.h"
#include "helpers/code/SyntaxCheck.h"
#include "helpers/code/TextEditorTarget.h"
#include "language/Snippet.h"
#include "language/SnippetEditor.h"

#include <wx/bitmap.h>
#include <wx/fdrepdlg.h>
#include <wx/weakref.h>
#include <wx/stc/stc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MatchOptions;
class AppConfig;
class BaseAutoCompleteDialog;
class Bundle;
class Project;
struct EditorFileText;
class MainFrameServices;
class TestFile;
class wxMenu;
class wxBookCtrlBase;
class ProjectFile;
struct AutoCompleteItem;
struct EditorSplice;
struct Intention;
struct ModelMember;
struct SourceLocation;

class ScriptEditor : public wxStyledTextCtrl, public SnippetEditor, public EditorErrorMarks, public TextEditorTarget {
public:
    // Markers, indicators and margins every part of the editor shares.
    enum {
        MARKER_EXECUTION_LINE = 9,
        MARKER_BOOKMARK_FIRST = 11, // bookmark n is marker n + 10, n = 1 to 5
        MARKER_BOOKMARK_LAST = 15,
        MARKER_PAUSEPOINT = 16,
        MARKER_ERROR_LINE = 21,
    };
    enum {
        INDICATOR_UNDERLINE = 0,
        INDICATOR_OCCURRENCE = 1,
        INDICATOR_SQUIGGLE = 2,
        INDICATOR_REFERENCE = 25,
    };
    enum {
        MARGIN_LINE_NUMBERS = 0,
        MARGIN_SYMBOLS = 1,
        MARGIN_FOLDING = 2,
    };

    // The main window is the first ancestor of `parent` that offers the
    // main-window services; the notebook is `parent` when it is one.
    explicit ScriptEditor(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize, long style = wxVSCROLL | wxBORDER_NONE);
    ~ScriptEditor() override;

    // ---- Set-up ----
    // Bundle (detected first when unset), markers, indicators, completion
    // options, brace styles, margins, folding and theme colours.
    bool SetupEditor();
    // The bundle the file's path asks for; unchanged for an empty path.
    void DetectBundle();
    void ShowLineNumbers(bool show);
    void SetupFolding(bool show);
    // Restyles the text with the main window's current theme.
    void ApplyTheme();

    // ---- Loading and saving ----
    // Loads the file (an empty path reloads the current one), detects the
    // bundle anew and loads the framework's snippets. A path that does not
    // exist yet is a new file: true, text kept. A path that exists but
    // cannot be read: false, a warning, text kept. A file that is not UTF-8
    // or holds a NUL byte opens read-only, with a warning, and is never
    // written back.
    bool LoadFile(const wxString& path);
    bool Save() { return SaveFile(); }
    // Writes the text when it is modified (or always, when asked: a file
    // deleted on disk), atomically and through a symbolic link to its
    // target; asks for a path when the editor is untitled. False when the
    // user cancelled or the write failed (a warning says why; the file and
    // the modified state stay as they were).
    bool SaveFile(bool evenWhenUnmodified = false);

    // ---- Closing ----
    // Offers to save modified text: Yes saves (a failed save keeps the
    // editor open, so nothing is lost), No discards, Cancel keeps it open.
    // True when the editor may close.
    bool CheckSaveBeforeClose();
    // The notebook's close button: pop-ups closed, then the close check.
    bool TryClose();

    // ---- Selection commands ----
    // Selects the text between the quotes around the caret on its line; of a
    // single- and a double-quoted string around it, the inner one.
    void SelectQuotedString();
    // Selects the body of the block around the caret line, without its
    // header and its closing line.
    void SelectScope();
    // Adds " *" to the tab's title while the text is modified and removes
    // it once saved.
    void UpdateTabTitle();
    wxBitmap GetTabIcon() const;
    bool HasUnsavedChanges() const;
    // Every line of the text, without line ends.
    wxArrayString GetAllLines() const;
    // The text from its start through the 0-based line, its line end
    // included; the whole text for the last line or beyond.
    wxString GetTextUpToLine(int line);
    // The block that starts on the 0-based line: the line itself through
    // the last line before the next line with the same fold parent (the
    // line alone when none follows); (-1, -1) for a negative line.
    std::pair<int, int> GetScopeLineRange(int line);
    // From the start of the first line to the end of the last, the last
    // line end excluded.
    wxString GetLinesText(int firstLine, int lastLine);
    // A test-file model (RSpec, pytest or Mocha by the file's kind) parsed
    // from the current text; null for other files.
    std::unique_ptr<TestFile> CreateTestFileModel() const;

    // ---- Refactoring entries and the context menu ----
    // Each runs its dialog modally when the dialog accepts the selection;
    // nothing otherwise. The dialog is gone when the entry returns.
    void start_refactor_extract_function();
    void start_refactor_extract_page();
    void start_refactor_rename();
    // The function defined on the caret line, to the project's helper file.
    void start_refactor_move_to_helper();
    // The pop-up of the four hooks at the selection end (or the caret);
    // nothing when the selection (or the caret line) is blank.
    void start_refactor_move();
    // Moves the selected steps (or the caret line) into the hook of the
    // kind (0 before all, 1 before each, 2 after each, 3 after all): sets
    // the target range and hook text and runs the move dialog.
    void MoveToHook(int kind);
    // The preparation alone: selection, steps, target range and hook text;
    // false when there is nothing to move or the file takes no hooks.
    bool PrepareMoveToHook(int kind, wxString& steps, wxString& hookText);
    // Where a new hook goes: after the last hook block, else before the
    // first test case, else two lines above the end. In a JavaScript test
    // file -1 when no sound place is found (nothing is moved then).
    int FindHookInsertLine(const TestFile& model);
    // The first id of the Move pop-up; the four hooks follow in order.
    enum { ID_MOVE_TO_HOOK_FIRST = 8910 };
    // The right-click menu for the caret and selection; null when no
    // project is open. The caller owns it.
    wxMenu* BuildContextMenu();
    // Menu commands of any id shown on the editor; others are logged and
    // passed on.
    void OnContextMenuSelected(wxCommandEvent& event);
    // Close from the menu: after the menu's handler has returned, since it
    // destroys this editor.
    void CloseFromContextMenu(const wxCommandEvent& event);
    // Cucumber's proposals for the undefined steps of the text, offered in
    // the new-step dialog; a box when there are none or the dry run failed.
    void CreateFeatureSteps();
    // True while a command the editor started on a worker (a dry run, a
    // syntax check, a reformat) has not answered yet.
    bool IsWaitingForCommand() const;

    // ---- Run targets ----
    // The selected whole lines as a script for a run against the open
    // browser (a selection that only touches its last line leaves it out);
    // RSpec steps that use a page object get its creation line first.
    wxString GetSelectedScriptsForRun();
    // The issue keys of the test case around the caret; none outside one.
    std::vector<wxString> GetIssueKeys();
    // Shows the issue of the key at the index (the first key when there is
    // none at it) in the requirement pane; nothing without a project.
    void ShowIssue(int index);

    // ---- Search marks and selections ----
    // Marks every match of the text with the occurrence indicator, by the
    // searches' one rule and the options of the search that asked (what Find
    // would find, nothing else); an empty text removes all occurrence marks.
    void HighlightOccurrences(const wxString& text, const MatchOptions& options);
    // Selects the text between the first two double quotes of the caret
    // line; nothing when there are fewer than two or they are adjacent.
    void SelectFirstQuotedText();
    // Caret to the start of the third line, then SelectFirstQuotedText: a
    // new test's name is ready to be typed over.
    void SelectQuotedTextOnThirdLine();

    // ---- Indentation ----
    // The configured indentation width, or 2 without a configuration.
    int GetIndentSize() const;
    // That many blanks; what a tab in a snippet body becomes.
    wxString GetIndentString() const override;

    // The editor keeps its own modified state (the control's save point).
    void MarkDirty() override {}

    const wxString& GetFilePath() const override { return m_filePath; }
    // After the file was renamed or moved on disk: later saves go there.
    // The file was renamed (by the tree, or outside and followed): the same
    // file under its new name, so the next save writes there unasked.
    void SetFilePath(const wxString& path)
    {
        m_filePath = path;
        m_diskStamp = m_diskStamp.MovedTo(path);
    }
    Bundle* GetBundle() const { return m_bundle; }
    // Chosen in the status bar; the caller restyles the text.
    void SetBundle(Bundle* bundle) { m_bundle = bundle; }
    // The caret's line and column, both 1-based; the column counts the
    // control's positions (bytes of the UTF-8 text) from the line start.
    std::pair<int, int> GetCaretLineColumn() const;
    // The status bar shows the caret's line and column; done whenever the
    // caret of the current editor moves.
    void UpdateCaretPositionStatus();
    const std::vector<Snippet>& GetSnippets() const { return m_snippets; }
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }
    int GetLineNumberMarginWidth() const { return m_lineNumberMarginWidth; }
    // Raised while a file loads and by every save; the main window's
    // handling of outside changes reads and sets it.
    bool GetExternalChangeGuard() const { return m_externalChangeGuard; }
    void SetExternalChangeGuard(bool on) { m_externalChangeGuard = on; }
    // Seconds since the epoch at the start of the last save; -1 before any.
    long long GetLastSaveTime() const { return m_lastSaveTime; }
    // True when the file on disk holds exactly what this editor last read
    // from it or wrote to it: a change notice of such a file is our own.
    bool DiskHoldsLastReadOrWritten() const { return m_diskStamp.StillOnDisk(m_filePath); }
    // The user answered a question about the file as it is on disk now
    // (deleted, or changed outside) and kept the tab's text: the watcher
    // asks nothing more until the disk changes again, a load or a save.
    void NoteOutsideChangeAnswered();
    bool OutsideChangeAnswered() const { return m_outsideAnswered && m_answeredDisk.StillOnDisk(m_filePath); }
    // True when `path` is the very file this tab last read or wrote (device
    // and inode), whatever its name or bytes now.
    bool IsFileAt(const wxString& path) const { return m_diskStamp.SameIdentity(path); }
    // Set by the main window once a file opened in a new tab is shown.
    bool GetModificationTracking() const { return m_modificationTracking; }
    void SetModificationTracking(bool on) { m_modificationTracking = on; }
    // The loaded file began with a byte-order mark, which saves keep.
    bool HasByteOrderMark() const { return m_byteOrderMark; }
    // False when the file on disk must never be overwritten from this editor
    // (not UTF-8, binary, or unreadable); the control is then read-only.
    bool CanWriteBack() const { return m_canWriteBack; }
    // Why the last SaveFile wrote nothing (empty after a save that wrote or
    // had nothing to write): said to the user by the save's own warning.
    const wxString& GetSaveProblem() const { return m_saveProblem; }

    // ---- Editing commands ----
    // Joins the caret line and the next; the next line's indentation stays.
    void JoinLines();
    // The selection to snake case; without one the word at the caret
    // between snake and camel case.
    void ToggleUnderscore();
    // Lower case to upper case and back, on the selection or the word.
    void ToggleCase();
    // Folds the blocks one level inside the outermost ones, or unfolds them.
    void ToggleOutline();
    // Headers of those blocks (a header may come more than once).
    std::vector<int> GetSecondLevelFoldHeaders() const;
    void ExpandAllBlocks();
    void CollapseAllBlocks();
    // Bookmark n (1 to 5) to the caret line, or off when it is there.
    void ToggleBookmark(int number);
    // Tab at the start of a blank line takes the indentation of the line
    // above; true when the key is handled.
    bool IndentBlankLineOnTab();
    // The word before the caret with a leading "@" or "$", and its start;
    // empty text and the caret position when there is none.
    std::pair<wxString, int> GetWordBeforeCaret();
    void GoToLineTextStart(int line);
    void GoToLineEnd(int line);
    // Shown pop-ups, and every pop-up that exists, in key-handling order.
    std::vector<BaseAutoCompleteDialog*> GetOpenPopups() const;
    std::vector<BaseAutoCompleteDialog*> GetCreatedPopups() const;
    // The editor keeps at most one insert pop-up of each kind.
    enum class PopupKind { PageClass, PageMethod, FrameworkMethod, HelperMethod, ModelMember, Snippet, Intention };
    BaseAutoCompleteDialog* GetPopup(PopupKind kind) const;
    // Puts the pop-up (a child of this editor) into its slot; a different
    // pop-up that was there is hidden and destroyed after the event.
    void SetPopup(PopupKind kind, BaseAutoCompleteDialog* popup);
    // Closes and destroys the shown pop-ups; a hidden one stays in its slot.
    void clear_popup_windows_if_any();
    // The main window's open project, or null.
    Project* GetProject() const;
    void ShowSymbolMargin(bool show);
    // "Open file" dialog and load, for an editor without a file.
    void OpenFile();
    // The open project has a model of this file.
    void EnsureFileModel();
    // Occurrences of the character on the caret line.
    int CountCharOnCaretLine(wxUniChar c);

    // ---- Rewrites ----
    // The command's replacements (positions of the text as it is now) land
    // as one undo step once the rewrite check lets them (CheckedRewrite),
    // then `after` runs; otherwise nothing changes and the status line says
    // why.
    void LandCheckedRewrite(const wxString& command, std::vector<EditorSplice> splices,
                            std::function<void()> after = {});

    // ---- Comments ----
    void ToggleLineComment();
    void ToggleLineCommentAt(int line);
    // The line's comment toggled, as a replacement; false when it stays.
    bool LineCommentSplice(int line, EditorSplice& splice);
    void CommentBlock();

    // ---- Indentation and bracket pairs ----
    // Enter (Shift+Enter with `toLineEnd`): outdents a closing line, then
    // starts a new, indented line.
    void HandleEnter(bool toLineEnd);
    void OnNewLineAdded();
    void IndentNewLine(int line);
    void ReindentPreviousLine();
    // The nearest line above that is not blank, trimmed; (0, "") when none.
    std::pair<int, wxString> FindNonBlankLineAbove(int line);
    // The same with the line's text untrimmed (line end excluded).
    std::pair<int, wxString> FindNonBlankLineAboveRaw(int line);
    static std::vector<std::pair<wxUniChar, wxUniChar>> GetBracketPairs();
    static bool IsOpeningBracketKey(int keyCode);
    static bool IsArrowKey(int keyCode);
    // Typing an opening bracket or quote: wraps the selection, or adds the
    // closing partner after the caret; skips the event when the key is to
    // be typed.
    void InsertBracketPair(wxKeyEvent& event, wxUniChar opening);
    // Trimmed lines above the caret up to its fold parent, nearest first.
    std::vector<wxString> GetLinesAboveInScope();
    // Replaces the line's text (and its line end with `withLineEnd`).
    int ReplaceLine(int line, const wxString& text, bool withLineEnd);

    // ---- Page objects, helpers and insert pop-ups ----
    // The "." key, before the dot is typed: offers the methods of the page
    // variable, the members of the model variable or the framework members
    // of the object expression before the caret. The key always goes on.
    void CheckMemberCompletion(wxKeyEvent& event);
    // Opens the definition of the name at the caret: page class, model
    // class, page method, helper function, or a feature step's definition.
    void GoToDeclaration();
    // The method of the page class named after the variable (snake case to
    // camel case), in the selected environment's own pages folder when it
    // has one.
    void GoToPageMethod(const wxString& variable, const wxString& method);
    // The method in the page class's file, else in a module it includes.
    void GoToMethodInPageFile(Project* project, const SourceLocation& location, const wxString& method);
    // Opens every project helper function of that name; the last in front.
    void GoToHelperFunction(const wxString& name);
    // Caret to the text nearest the event's point, then GoToDeclaration;
    // false when the control reports no position there.
    bool GoToDeclarationAtPoint(const wxMouseEvent& event);
    // The pop-ups a typed "." opens; each starts after the dot.
    void ShowPageMethodPopup(const ProjectFile& pageModel);
    void ShowModelMemberPopup(const ProjectFile& model);
    void CompleteSeleniumMembers(const wxString& object);
    void CompleteAppiumMembers(const wxString& object);
    // The helper functions, filtered by the word before the caret.
    void ShowAutoComplete();
    // The page classes, filtered by the word before the caret; the chosen
    // one becomes a page-object creation line.
    void IntroducePageObject();
    // Openers: each builds its pop-up below the point, puts it in its slot
    // (closing the one there) and gives the keyboard back to the editor.
    void OpenPageMethodPopup(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& entries);
    void OpenModelMemberPopup(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& entries,
                              const std::vector<ModelMember>& members);
    void OpenFrameworkMethodPopup(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& entries);
    void OpenSnippetPopup(const wxPoint& point, int start, const std::vector<Snippet>& snippets);
    void OpenIntentionPopup(const wxPoint& point, int start, const std::vector<Intention>& intentions);
    // The pickers of page classes (with the variable after the creation
    // line when `appendVariable`) and of helper functions.
    void ShowPageClassPicker(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& pageClasses,
                             const wxString& filter, bool appendVariable);
    void ShowHelperMethodPicker(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& helpers,
                                const wxString& filter);
    // Where a pop-up opens: the caret's screen point, 19 pixels lower.
    wxPoint GetPopupPoint();
    // The distinct words of the line, then of the lines around it, nearest
    // first (the line above before the line below).
    wxArrayString GetNearbyWords(int line);
    // From the start of the word before the caret to the caret.
    wxString GetTextFromWordStart();
    // The framework-member pop-up for one catalogue framework.
    void CompleteFrameworkMembers(const wxString& framework, const wxString& object);
    // The run of characters of one class (word, punctuation, blank) that
    // holds the character at the position.
    std::pair<int, int> RunOfClassAt(int position);
    // Opens the file at the 1-based line and moves that editor's caret
    // words to the right of the line's start.
    void OpenAndStepRight(const wxString& path, int line, int wordsRight);

    // ---- Execution marker and pausepoints ----
    // A traced 1-based line of the running test: moves the execution marker
    // there (when tracing is on or the editor has pausepoints) and asks the
    // current run tab to pause when the run reaches an armed pausepoint.
    void trace_to_line(int line);
    void ClearExecutionMarker() override;
    void ClearErrorMarkers() override;
    // A line outside the text gets no marker.
    void MarkErrorLine(int line) override;
    // Arms every pausepoint again before a run.
    void ResetPausepoints();
    void ClearAllPausepoints();
    // Sets or removes the pausepoint of the caret line.
    void TogglePausepoint();
    // Sorted by line; the lines are those of their markers now.
    const std::vector<Pausepoint>& GetPausepoints();

    // ---- Syntax checks ----
    // Records a check's outcome: the error lines when it failed, and the
    // error flag when it ran.
    void ApplySyntaxCheckResult(const SyntaxCheckResult& result);
    // Checks the text on a worker; `done` runs on the GUI thread with the
    // result already applied (marks, error lines). A new check replaces
    // one still running.
    void StartSyntaxCheck(bool copyMode, std::function<void(const SyntaxCheckResult&)> done);
    // A "Syntax Error" warning box on the main window.
    void ShowSyntaxError(const wxString& text);
    // The first recorded error line in a "Syntax Error" box, or "No Error"
    // on standard output.
    void ShowSyntaxErrorDetails();
    bool HasSyntaxError() const { return m_syntaxError; }
    const wxArrayString& GetSyntaxErrorLines() const { return m_syntaxErrorLines; }

    // ---- Reformatting and re-indentation ----
    // The whole text through the formatter the file's kind chooses, in one
    // undo step, the caret kept on its line number. The formatter and the
    // rewrite check run on a worker (see IsWaitingForCommand); the result
    // lands only on the text as it was when asked, and only when the check
    // lets it. Nothing changes when no formatter fits or it gives nothing
    // back.
    void Reformat();
    // The selected lines re-indented by the bundle's rules; blank lines and
    // line ends stay. Nothing without a bundle or a selection.
    void IndentSelectedLines();

    // ---- Snippets, intentions and typed-word help ----
    // Tab's own work (the key handler calls it when Tab is pressed): with no
    // text selected and no autocompletion list shown, expands the snippet
    // whose prefix is before the caret (one undo step), then walks to the
    // next tab stop while a snippet is active, else indents a blank line.
    // While a snippet is active, Tab over the default text its stop selected
    // walks on too. False when none of this applies: the key goes on to the
    // control's own Tab.
    bool HandleTabKey();
    // Replaces the snippet prefix before the caret (two or more characters
    // ending in a letter) by the snippet's expanded body once the rewrite
    // check lets it land, then walks to its first tab stop (snippet mode);
    // true when a snippet was found and its expansion went to the check.
    bool ExpandSnippet();
    // Caret to the next tab stop of the active snippet, its default text
    // selected; the last stop runs the snippet's after-expand command and
    // ends snippet mode. With the caret outside the snippet's lines, snippet
    // mode ends and the word before the caret is tried as a prefix.
    void GoToNextTabStop();
    // The language bundle's snippets first, then the framework's.
    bool HasSnippetWithPrefix(const wxString& prefix) const;
    // A fresh copy of the first snippet with exactly that prefix; null when
    // none has it.
    std::unique_ptr<Snippet> FindSnippetByPrefix(const wxString& prefix) const;
    void EndSnippetMode();
    bool IsInSnippetMode() const { return m_currentSnippet != nullptr; }
    const Snippet* GetCurrentSnippet() const { return m_currentSnippet.get(); }
    // Where the expanded text began and ended right after the expansion;
    // -1 outside snippet mode.
    int GetSnippetStart() const { return m_snippetStart; }
    int GetSnippetEnd() const { return m_snippetEnd; }
    // Replaces the framework snippets loaded with the file.
    void SetSnippets(const std::vector<Snippet>& snippets) { m_snippets = snippets; }
    // Alt+Enter inside a line of an RSpec or page file: offers to create the
    // page class or the page function the caret line names.
    void DetectIntentions();
    // Ctrl+J: the framework's snippets in a pop-up below the caret.
    void ShowSnippetPopup();
    // Whether the key press is one of the editor's own Ctrl keys (bookmarks,
    // comments, line start and end, declaration, clipboard, zoom, no redo,
    // snippets): such a key goes to the editor even where a menu item shows
    // the same shortcut.
    static bool IsOwnShortcutKey(const wxKeyEvent& event);
    // An editor key the menu shortcut on the same key also gets.
    static bool IsSharedShortcutKey(const wxKeyEvent& event);
    // After a typed character: the document's words in the autocompletion
    // list, from the word's third character on.
    void ShowWordList();
    // Escape: the word before the caret becomes the next word of the text
    // that starts with it, nearest lines first; repeated Escapes go on
    // through the candidates. Skips the event unless a repeated Escape has
    // nothing to replace.
    void CycleWordCompletion(wxKeyEvent& event);
    // The key code the key handler stored last; -1 before any.
    int GetLastKeyCode() const { return m_lastKeyCode; }
    void SetLastKeyCode(int keyCode) { m_lastKeyCode = keyCode; }
    const std::vector<std::string>& GetWordCycleCandidates() const { return m_wordCycleCandidates; }

private:
    // The snippet's after-expand command once its last stop is reached.
    void RunAfterExpandCommand(const wxString& command);

    std::unique_ptr<Snippet> m_currentSnippet; // the active snippet, or none
    int m_snippetStart = -1;
    int m_snippetEnd = -1;
    // The default text the last tab stop selected: Tab over it walks on.
    std::pair<int, int> m_stopSelection{-1, -1};
    // Tab pressed while an expansion waits for its check: each walks one
    // stop once it has landed.
    int m_tabsWhileExpanding = 0;
    int m_lastKeyCode = -1;
    int m_wordCycleIndex = 0;
    std::vector<std::string> m_wordCycleCandidates;
    int m_wordCycleStart = 0;
    int m_wordCycleEnd = 0;

public:
    // ---- Find and replace ----
    void ShowFindDialog();
    void ShowReplaceDialog();
    // The menu's Find Next (F3) and Find Previous (Shift+F3): the last Find's
    // text (with its whole-word and case choices) searched again from the
    // selection, forward or back, wrapping round the text; false when the
    // text holds no match (or nothing was searched for yet).
    bool FindNext() { return FindAgain(true); }
    bool FindPrevious() { return FindAgain(false); }
    bool FindAgain(bool forward);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    // Marks every occurrence and selects the next match in the dialog's
    // direction; false when there is none (or no find data yet).
    bool FindNextFromDialog();
    wxFindReplaceData* GetFindData() const { return m_findData; }
    // The first match of `text` at or after `from` (forward), or the one
    // starting last before `from` (back); false when there is none.
    bool FindInText(const wxString& text, const MatchOptions& options, int from, bool forward, int& start,
                    int& end) const;
    wxFindReplaceDialog* GetFindDialog() const { return m_findDialog.get(); }

    // ---- Small commands ----
    // Caret to the start of the last line that reads `text` once trailing
    // blanks are removed; nothing when none does or `text` is empty.
    void GotoLastLineMatching(const wxString& text) override;
    void DocumentEnd() override { wxStyledTextCtrl::DocumentEnd(); }
    void AddText(const wxString& text) override { wxStyledTextCtrl::AddText(text); }
    // The whole lines of the selection in code-point order.
    void SortSelectedLines();
    // The name of the test case around the caret becomes its part up to
    // the first "]", then "] " and `text` (as literal text of the string).
    void RenameTestCaseFromRequirement(const wxString& text);
    // Typing a closing partner right before the same character steps over
    // the existing one instead of doubling it.
    void DeleteClosingPartner(wxUniChar typed, wxUniChar next);
    void ClearIndicatorOverText();
    void HideStyleAndClearIndicator();

    // ---- Key, mouse and notification handling ----
    // Keys first reach the shown pop-ups, then the editor's own rules, and
    // only the keys those pass on reach the control.
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    // Ctrl+click and a middle click go to the declaration under the pointer.
    void OnLeftDown(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    // Idle-time brace highlighting of "{" and "(" operators.
    void OnUpdateUI(wxUpdateUIEvent& event);
    // Caret position in the status bar and brace highlighting.
    void OnCaretMoved(wxStyledTextEvent& event);
    void OnHotspotDoubleClick(wxStyledTextEvent& event);
    void OnIndicatorClick(wxStyledTextEvent& event);
    // Underlines a followable reference under the pointer while Ctrl (or
    // Caps Lock) is held.
    void OnDwellStart(wxStyledTextEvent& event);
    void OnPassEvent(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMarginClick(wxStyledTextEvent& event);
    // Closes the autocompletion list, the call tip and the shown pop-ups.
    void CancelPopupsAndTips();
    // Posts an event of the editor's own first event type to the handler.
    void PostEditorEvent(wxEvtHandler* handler);
    // Milliseconds since the epoch of the latest modification notice; 0
    // before any.
    long long GetLastModificationTime() const { return m_lastModificationTime; }
    // The brace positions highlighted last ((-1, -1) when off) and whether
    // they were shown as unmatched.
    std::pair<int, int> GetBraceHighlight() const { return m_braceHighlight; }
    bool IsBraceUnmatched() const { return m_braceUnmatched; }

private:
    // The run-time bindings of the handlers above, in their order.
    void BindEventHandlers();
    // Highlights the brace at `position` and its partner, or shows it as
    // unmatched; a negative position switches highlighting off.
    void HighlightBrace(int position);
    // The editor's key rules after the pop-ups had their say; true when the
    // key code is to be remembered as the last one.
    bool HandleEditorKey(wxKeyEvent& event);
    long long m_lastModificationTime = 0;
    std::pair<int, int> m_braceHighlight{-1, -1};
    bool m_braceUnmatched = false;
    wxDECLARE_EVENT_TABLE();

private:
    void OnCharAdded(wxStyledTextEvent& event);
    void OnModified(wxStyledTextEvent& event);
    // The text of a line without its line end.
    wxString LineText(int line);
    // The start of a line; the text's end for the line after the last.
    int LineStartOrEnd(int line) const;
    // Replaces the word at the caret (as the control's word moves see it)
    // by its conversion; the caret stays. Nothing without a word.
    void ConvertWordAtCaret(wxString (*convert)(const wxString&));
    // Lines of the pausepoints from their markers, before any use.
    void RefreshPausepoints();
    // The untitled editor's "Save file" dialog; false when not confirmed.
    bool AskSavePath(wxString& path);
    // A save that finds the file changed on disk since it was read asks
    // first: Overwrite gives true; Reload loads the disk's text, Cancel
    // keeps both as they are, and both give false (nothing is written).
    bool ConfirmSaveOverChangedFile();
    // The close question of a modified tab whose file is gone from disk.
    bool CheckSaveOfDeletedFileBeforeClose();
    void ApplyDefaultColours();
    void ApplyIndentationGuideColours(const wxColour& background);
    void DefineMarkers();
    void DefineIndicators();
    void SetFoldProperties();
    wxFont EditorFont(int size, bool underlined) const;
    int ConfiguredFontSize() const;
    wxString CurrentThemeName() const;
    enum class ReadOutcome { Read, Missing, Unreadable };
    // Reads and decodes the file; warns when it exists but cannot be read.
    ReadOutcome ReadFile(EditorFileText& loaded);
    void PutLoadedText(const EditorFileText& loaded);
    // The main window's configuration, or the defaults without one.
    const AppConfig& Settings() const;
    void LoadFileSnippets();
    void UpdateProjectModel();
    void Warn(const wxString& message);
    // The main window's status field 0 (through its frame's status bar).
    wxString GetMainStatusText() const;
    void SetMainStatusText(const wxString& text);
    void ShowFindOrReplaceDialog(const wxString& title, int style);
    void ReplaceAllFromDialog();
    // Keeps the dialog's text and choices as the window's last Find.
    void RememberFind();
    // The editor's text as the control holds it: UTF-8, positions are bytes.
    std::string TextBytes() const;

    MainFrameServices* m_mainFrame = nullptr; // not owned
    wxBookCtrlBase* m_notebook = nullptr;     // not owned
    bool m_modificationTracking = false;
    bool m_externalChangeGuard = false;
    wxString m_filePath;
    Bundle* m_bundle = nullptr; // shared by every editor of the language
    std::vector<Snippet> m_snippets;
    int m_lineNumberMarginWidth = 0;
    long long m_lastSaveTime = -1;
    DiskStamp m_diskStamp; // what the last load or save saw on disk
    // The disk as it was when the user last answered about it (see
    // NoteOutsideChangeAnswered); a default stamp stands for no file.
    DiskStamp m_answeredDisk;
    bool m_outsideAnswered = false;
    // The project folder the file lay in when read; empty for a file opened
    // from elsewhere (written as the user chose, where it was read).
    wxString m_projectFolderAtRead;
    bool m_byteOrderMark = false;
    bool m_canWriteBack = true;
    wxString m_readOnlyReason; // why a read-only tab is (from its load)
    wxString m_saveProblem;
    PausepointList m_pausepoints;
    wxArrayString m_syntaxErrorLines;
    bool m_syntaxError = false;
    wxFindReplaceData* m_findData = nullptr; // owned, made on first use
    wxWeakRef<wxFindReplaceDialog> m_findDialog; // the last one opened
    bool m_outlineCollapsed = false;
    BaseAutoCompleteDialog*& PopupSlot(PopupKind kind);
    // The insert pop-ups: child windows of the editor, each empty or owning its pop-up.
    BaseAutoCompleteDialog* m_pageMethodPopup = nullptr;
    BaseAutoCompleteDialog* m_frameworkMethodPopup = nullptr;
    BaseAutoCompleteDialog* m_helperFunctionPopup = nullptr;
    BaseAutoCompleteDialog* m_modelMemberPopup = nullptr;
    BaseAutoCompleteDialog* m_pageClassPopup = nullptr;
    BaseAutoCompleteDialog* m_snippetPopup = nullptr;
    BaseAutoCompleteDialog* m_intentionPopup = nullptr;
    void ShowFeatureStepSnippets(const UndefinedStepSnippets& answer);
    // Commands running on workers for this editor; closing it cancels them.
    std::unique_ptr<BackgroundTask> m_dryRunTask;
    std::unique_ptr<BackgroundTask> m_syntaxTask;
    std::unique_ptr<BackgroundTask> m_reformatTask;
};

// Each value once, in no particular order.
void RemoveDuplicates(std::vector<std::string>& texts);

// The editor's own command event types; only the first is bound (it passes
// on), and nothing sends any of them but PostEditorEvent.
wxDECLARE_EVENT(wxEVT_SCRIPT_EDITOR_FIRST, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SCRIPT_EDITOR_SECOND, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_SCRIPT_EDITOR_THIRD, wxCommandEvent);

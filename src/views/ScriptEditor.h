#pragma once
#include <utility>
// The source editor of one open file: one per tab of the main window's
// editor notebook. A styled-text control plus what the IDE keeps per file:
// the path, the language bundle, the snippets of the project's framework and
// how the file's bytes are written back.
#include "language/Snippet.h"
#include "language/SnippetEditor.h"

#include <wx/bitmap.h>
#include <wx/stc/stc.h>

#include <vector>

class AppConfig;
class Bundle;
struct EditorFileText;
class MainFrameServices;
class wxBookCtrlBase;

class ScriptEditor : public wxStyledTextCtrl, public SnippetEditor {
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
    // Writes the text when it is modified, atomically and through a
    // symbolic link to its target; asks for a path when the editor is
    // untitled. False when the user cancelled or the write failed (a
    // warning says why; the file and the modified state stay as they were).
    bool SaveFile();
    // Adds " *" to the tab's title while the text is modified and removes
    // it once saved.
    void UpdateTabTitle();
    wxBitmap GetTabIcon() const;
    bool HasUnsavedChanges() const;
    // Every line of the text, without line ends.
    wxArrayString GetAllLines() const;

    // ---- Indentation ----
    // The configured indentation width, or 2 without a configuration.
    int GetIndentSize() const;
    // That many blanks; what a tab in a snippet body becomes.
    wxString GetIndentString() const override;

    // The editor keeps its own modified state (the control's save point).
    void MarkDirty() override {}

    const wxString& GetFilePath() const { return m_filePath; }
    // After the file was renamed or moved on disk: later saves go there.
    void SetFilePath(const wxString& path) { m_filePath = path; }
    Bundle* GetBundle() const { return m_bundle; }
    // Chosen in the status bar; the caller restyles the text.
    void SetBundle(Bundle* bundle) { m_bundle = bundle; }
    // The caret's line and column, both 1-based; the column counts the
    // control's positions (bytes of the UTF-8 text) from the line start.
    std::pair<int, int> GetCaretLineColumn() const;
    const std::vector<Snippet>& GetSnippets() const { return m_snippets; }
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }
    int GetLineNumberMarginWidth() const { return m_lineNumberMarginWidth; }
    // Raised while a file loads and by every save; the main window's
    // handling of outside changes reads and sets it.
    bool GetExternalChangeGuard() const { return m_externalChangeGuard; }
    void SetExternalChangeGuard(bool on) { m_externalChangeGuard = on; }
    // Seconds since the epoch at the start of the last save; -1 before any.
    long long GetLastSaveTime() const { return m_lastSaveTime; }
    // Set by the main window once a file opened in a new tab is shown.
    bool GetModificationTracking() const { return m_modificationTracking; }
    void SetModificationTracking(bool on) { m_modificationTracking = on; }
    // The loaded file began with a byte-order mark, which saves keep.
    bool HasByteOrderMark() const { return m_byteOrderMark; }
    // False when the file on disk must never be overwritten from this editor
    // (not UTF-8, binary, or unreadable); the control is then read-only.
    bool CanWriteBack() const { return m_canWriteBack; }

private:
    // The untitled editor's "Save file" dialog; false when not confirmed.
    bool AskSavePath(wxString& path);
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

    MainFrameServices* m_mainFrame = nullptr; // not owned
    wxBookCtrlBase* m_notebook = nullptr;     // not owned
    bool m_modificationTracking = false;
    bool m_externalChangeGuard = false;
    wxString m_filePath;
    Bundle* m_bundle = nullptr; // shared by every editor of the language
    std::vector<Snippet> m_snippets;
    int m_lineNumberMarginWidth = 0;
    long long m_lastSaveTime = -1;
    bool m_byteOrderMark = false;
    bool m_canWriteBack = true;
};

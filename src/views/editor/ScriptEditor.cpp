/*
 * Text editor control for a project's script files: it reads a file, styles it for its language
 * and writes it back without silently discarding changes other programs made on disk. Loading
 * takes a stamp of the bytes read, sets up lexer, margins and markers on the control, then inserts
 * the text and lexes it. Saving hands that stamp to the file writer, and when the disk no longer
 * matches, the user decides. The path, stamp, project folder and write permission kept by a load
 * steer the next save. The main frame is optional: without one, default settings apply and project
 * updates are skipped.
 */
#include "views/editor/ScriptEditor.h"

#include "helpers/files/EditorFileText.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/ResourceBitmap.h"
#include "language/Bundle.h"
#include "language/SnippetCache.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"

#include <wx/bookctrl.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

// A configured size below kSmallestFontSize counts as unset and falls back to a default: 9 gives
// 13 for the text, while 10 stays 10.
constexpr int kDefaultFontSize = 13;
constexpr int kDefaultLineNumberFontSize = 11;
constexpr int kSmallestFontSize = 10;
constexpr int kSymbolMarginWidth = 16;
constexpr int kFoldMarginWidth = 20;
constexpr int kEdgeColumn = 120;
// Scintilla's fold flag for a line drawn below a header while it is folded.
constexpr int kFoldLineBelowHeader = 16;
// Fold-marker mask: markers 25 to 31.
constexpr int kFoldMarkerMask = static_cast<int>(0xFE000000);
const char kFontFace[] = "Monospace";
const char kClassicTheme[] = "Classic";

const wxColour kGuideOnDark(160, 160, 160);
const wxColour kGuideDarkBackground(64, 64, 64);
const wxColour kGuideClassicBackground(240, 240, 240);

// The snippets each framework has per language; the first row that fits
// the file wins.
struct SnippetRule {
    // Compared with the project's testFramework. The last two columns are the lookup keys for
    // LoadSnippets and may differ from it: "Selenium" looks up "SeleniumWebDriver".
    const char* framework;
    bool (*fits)(const wxString& path);
    const char* snippetFramework;
    const char* language;
};

// Exists because a table row holds a single function pointer; Playwright uses its JavaScript
// snippets for both kinds of file.
bool IsJavaScriptOrTypeScriptFile(const wxString& path)
{
    return IsJavaScriptFile(path) || IsTypeScriptFile(path);
}

// LoadFileSnippets needs both the framework and the file test to match; a framework with no row
// here gets no snippets.
const SnippetRule kSnippetRules[] = {
    {"Selenium", IsRubyFile, "SeleniumWebDriver", "Ruby"},
    {"Selenium", IsPythonFile, "SeleniumWebDriver", "Python"},
    {"Selenium", IsJavaScriptFile, "SeleniumWebDriver", "JavaScript"},
    {"Watir", IsRubyFile, "Watir", "Ruby"},
    {"Appium", IsRubyFile, "Appium", "Ruby"},
    {"Appium", IsPythonFile, "Appium", "Python"},
    {"Appium", IsJavaScriptFile, "Appium", "JavaScript"},
    {"Playwright", IsPythonFile, "Playwright", "Python"},
    {"Playwright", IsJavaScriptOrTypeScriptFile, "Playwright", "JavaScript"},
};

// Bundle names by file kind; kinds not listed are plain text, and the
// test, page, helper and debugging kinds go by their extension.
const char* BundleForKind(const wxString& kind)
{
    // Matched exactly, so a kind must be spelled as here, with its dot and in lower case: ".tpr"
    // gives "XML", ".TPR" would fall through to plain text.
    static const struct {
        const char* kind;
        const char* bundle;
    } table[] = {
        {".rb", "Ruby"},     {".rake", "Ruby"},        {".py", "Python"}, {".js", "JavaScript"},
        {".ts", "JavaScript"}, {".xml", "XML"},        {".tpr", "XML"},   {".html", "HTML"},
        {".feature", "Cucumber"}, {".json", "JSON"},   {".sql", "SQL"},   {".yml", "YAML"},
        {".yaml", "YAML"},
    };
    for (const auto& row : table)
        if (kind == row.kind)
            return row.bundle;
    // A name is returned even for an unknown kind, so the caller can build a string from it
    // without a null check.
    return "Plain Text";
}

} // namespace

ScriptEditor::ScriptEditor(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxStyledTextCtrl(parent, id, pos, size, style, wxSTCNameStr)
{
    // Null when the parent is no book control; UpdateTabTitle then has nothing to do.
    m_notebook = dynamic_cast<wxBookCtrlBase*>(parent);
    // Takes the nearest ancestor that offers the frame services. It stays null when there is none,
    // so code using it has to check first.
    for (wxWindow* w = parent; w && !m_mainFrame; w = w->GetParent())
        m_mainFrame = dynamic_cast<MainFrameServices*>(w);

    // With UTF-8 as the code page, control positions count bytes, not characters; code that mixes
    // them with wxString indexes must convert, as SelectFirstQuotedText does.
    SetCodePage(wxSTC_CP_UTF8);
    // Only a starting value: PutLoadedText switches to the line ends of the loaded file.
    SetEOLMode(wxSTC_EOL_LF);

    StyleClearAll();
    ApplyDefaultColours();

    SetBufferedDraw(true);
    SetMouseDwellTime(10);
    SetUseAntiAliasing(true);

    const wxFont font = EditorFont(ConfiguredFontSize(), false);
    StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    SetFont(font);

    SetCaretWidth(2);
    SetCaretForeground(wxColour(19, 27, 100));
    SetSelBackground(true, wxColour(185, 214, 252));
    SetCaretLineVisible(true);

    CallTipSetBackground(wxColour(254, 255, 221));
    CallTipSetForeground(*wxBLACK);
    CallTipSetForegroundHighlight(wxColour(75, 137, 166));

    SetBackSpaceUnIndents(true);
    SetTabWidth(2);
    SetUseTabs(false);
    SetTabIndents(false);
    SetIndent(2);

    SetEdgeColumn(kEdgeColumn);
    SetEdgeMode(wxSTC_EDGE_LINE);
    SetUseHorizontalScrollBar(true);
    // Starts narrow and lets width tracking grow it to the widest line displayed, so short files
    // get no needless scroll range.
    SetScrollWidth(100);
    SetScrollWidthTracking(true);
    SetVisiblePolicy(wxSTC_VISIBLE_SLOP | wxSTC_VISIBLE_STRICT, 2);

    SetProperty("braces", "10");

    SetHotspotActiveUnderline(true);
    for (int hotspotStyle : {8, 16, 17, 25, 34}) {
        StyleSetHotSpot(hotspotStyle, true);
        StyleSetVisible(hotspotStyle, true);
    }

    BindEventHandlers();
    Bind(wxEVT_MENU, &ScriptEditor::OnContextMenuSelected, this);
}

ScriptEditor::~ScriptEditor()
{
    // The dialog points at the find data: it goes first.
    delete m_findDialog.get();
    delete m_findData;
}

// ---- Set-up ----

const AppConfig& ScriptEditor::Settings() const
{
    // Static, so the returned reference stays valid after the call when there is no frame or no
    // configuration.
    static const AppConfig defaults;
    const AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    return config ? *config : defaults;
}

int ScriptEditor::ConfiguredFontSize() const
{
    const int size = Settings().fontSize;
    return size < kSmallestFontSize ? kDefaultFontSize : size;
}

wxFont ScriptEditor::EditorFont(int size, bool underlined) const
{
    return wxFont(size, underlined ? wxFONTFAMILY_DEFAULT : wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                  wxFONTWEIGHT_NORMAL, underlined, kFontFace);
}

wxString ScriptEditor::CurrentThemeName() const
{
    const Theme* theme = GetCurrentTheme(m_mainFrame);
    return theme ? theme->GetName() : wxString();
}

// An invalid colour means the Classic background is left alone. The constructor passes one;
// ApplyTheme passes the real light background.
void ScriptEditor::ApplyIndentationGuideColours(const wxColour& classicBackground)
{
    // With no theme the name is empty, which also differs from "Classic", so the dark guide
    // colours are used.
    if (CurrentThemeName() != kClassicTheme) {
        StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, kGuideOnDark);
        StyleSetBackground(wxSTC_STYLE_INDENTGUIDE, kGuideDarkBackground);
        return;
    }
    StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, wxColour("LIGHT GREY"));
    if (classicBackground.IsOk())
        StyleSetBackground(wxSTC_STYLE_INDENTGUIDE, classicBackground);
}

void ScriptEditor::ApplyDefaultColours()
{
    StyleSetForeground(wxSTC_STYLE_DEFAULT, *wxBLACK);
    StyleSetBackground(wxSTC_STYLE_DEFAULT, *wxWHITE);
    StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("DARK GREY"));
    StyleSetBackground(wxSTC_STYLE_LINENUMBER, *wxWHITE);
    ApplyIndentationGuideColours(wxColour());
}

bool ScriptEditor::SetupEditor()
{
    // A bundle already set is kept. LoadFile clears it first, so a new path gets its language
    // detected again.
    if (!m_bundle)
        DetectBundle();
    if (m_bundle) {
        // The lexer and its fold properties first: the one full lexing pass
        // below then computes fold levels too.
        const int lexer = ::GetLexer(m_bundle->GetName());
        // A result of zero or less leaves the control's current lexer in place.
        if (lexer > 0)
            SetLexer(lexer);
        SetFoldProperties();
        m_bundle->ApplyLexer(this);
        m_bundle->Prepare();
        m_bundle->ApplyStyles(this, GetCurrentTheme(m_mainFrame));
    }

    DefineMarkers();
    DefineIndicators();

    AutoCompSetIgnoreCase(true);
    AutoCompSetMaxWidth(32);
    AutoCompSetAutoHide(true);
    // A single match is still offered in the list instead of being inserted unasked.
    AutoCompSetChooseSingle(false);
    AutoCompStops("().\\s'");
    // Enter accepts the selected entry of the list.
    AutoCompSetFillUps("\n\r");

    StyleSetSpec(wxSTC_STYLE_BRACELIGHT, "fore:#000000,back:#FFA54F,bold");
    StyleSetSpec(wxSTC_STYLE_BRACEBAD, "fore:#000000,back:#FF0000,bold");

    AnnotationSetVisible(wxSTC_ANNOTATION_BOXED);
    SetViewEOL(false);

    const AppConfig& config = Settings();
    ShowLineNumbers(config.showLineNumbers);
    SetWrapMode(config.wrapLines ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
    SetIndentationGuides(config.showIndentationGuides ? wxSTC_IV_REAL : wxSTC_IV_NONE);

    SetMarginType(MARGIN_SYMBOLS, wxSTC_MARGIN_SYMBOL);
    SetMarginWidth(MARGIN_SYMBOLS, kSymbolMarginWidth);

    SetupFolding(true);
    ApplyTheme();
    return true;
}

void ScriptEditor::DefineMarkers()
{
    const auto image = [this](int marker, const char* name) {
        const wxBitmap bitmap = LoadResourceBitmap(name);
        if (bitmap.IsOk()) // a missing image leaves the marker as it was
            MarkerDefineBitmap(marker, bitmap);
    };
    image(wxSTC_MARKNUM_FOLDER, "toggle_small.png");
    image(wxSTC_MARKNUM_FOLDEROPEN, "toggle_small_collapse.png");
    // Folding draws just the two toggle images; the connecting lines and corners of the fold tree
    // are left empty.
    for (int marker : {wxSTC_MARKNUM_FOLDEREND, wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARKNUM_FOLDERSUB,
                       wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARKNUM_FOLDERTAIL})
        MarkerDefine(marker, wxSTC_MARK_EMPTY);
    image(MARKER_EXECUTION_LINE, "bullet_go.png");
    // The five bookmarks use consecutive marker numbers: n = 3 defines MARKER_BOOKMARK_FIRST + 2
    // with bookmark_3.png.
    for (int n = 1; n <= 5; ++n)
        image(MARKER_BOOKMARK_FIRST + n - 1, wxString::Format("bookmark_%d.png", n).c_str());
    image(MARKER_ERROR_LINE, "error_at_line.png");
    image(MARKER_PAUSEPOINT, "pin-small.png");
}

void ScriptEditor::DefineIndicators()
{
    IndicatorSetStyle(INDICATOR_UNDERLINE, wxSTC_INDIC_PLAIN);
    IndicatorSetForeground(INDICATOR_UNDERLINE, wxColour(0, 0, 255));
    IndicatorSetStyle(INDICATOR_OCCURRENCE, wxSTC_INDIC_DIAGONAL);
    IndicatorSetForeground(INDICATOR_OCCURRENCE, wxColour(0, 255, 0));
    IndicatorSetStyle(INDICATOR_SQUIGGLE, wxSTC_INDIC_SQUIGGLE);
    IndicatorSetForeground(INDICATOR_SQUIGGLE, wxColour(255, 0, 0));
}

// Leaves the bundle null for an editor without a path, and for a test, page, helper or debugging
// file with an extension not handled here; SetupEditor then skips the lexer and language styles.
// Other unknown kinds get the plain text bundle.
void ScriptEditor::DetectBundle()
{
    if (m_filePath.empty())
        return;
    const wxString kind = GetFileKind(m_filePath);
    wxString name;
    if (kind == ".test" || kind == ".page" || kind == ".helper" || kind == ".debugging") {
        const wxString ext = wxFileName(m_filePath).GetExt().Lower();
        // Ruby specs and helpers take the RSpec bundle; other Ruby files of these kinds take the
        // plain Ruby one.
        if (ext == "rb")
            name = IsRSpecFile(m_filePath) || IsRubyHelperFile(m_filePath) ? "RSpec" : "Ruby";
        else if (ext == "py")
            name = "Python";
        else if (ext == "js" || ext == "ts")
            name = "JavaScript";
        else
            return;
    } else {
        name = BundleForKind(kind);
    }
    m_bundle = Bundle::GetBundle(name);
}

void ScriptEditor::ShowLineNumbers(bool show)
{
    if (!show) {
        // An empty string has no width, so this closes the margin.
        m_lineNumberMarginWidth = TextWidth(wxSTC_STYLE_LINENUMBER, wxString());
        SetMarginWidth(MARGIN_LINE_NUMBERS, m_lineNumberMarginWidth);
        return;
    }
    const int lines = GetLineCount();
    // The sample has at least one digit more than the line count needs, plus a underscore for
    // padding: 250 lines measure "_9999". The width is not recomputed as lines are typed, so the
    // spare digit gives room to grow until the next call.
    const char* widest = lines < 100 ? "_999" : lines < 1000 ? "_9999" : lines < 10000 ? "_99999" : "_999999";
    // The font first, so the width is measured in the font it will show.
    const int fontSize = Settings().fontSize;
    // Line numbers are two points smaller than the text: 14 gives 12. An unset size, such as 9,
    // gives 11.
    const int size = fontSize < kSmallestFontSize ? kDefaultLineNumberFontSize : fontSize - 2;
    StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("#808080"));
    StyleSetFont(wxSTC_STYLE_LINENUMBER, EditorFont(size, true));
    m_lineNumberMarginWidth = TextWidth(wxSTC_STYLE_LINENUMBER, widest);
    SetMarginWidth(MARGIN_LINE_NUMBERS, m_lineNumberMarginWidth);
}

void ScriptEditor::SetFoldProperties()
{
    // These are lexer properties, so they must be set before the lexing pass that computes the
    // fold levels.
    for (const char* key : {"fold", "fold.comments", "fold.compact", "fold.preprocessor", "fold.html",
                            "fold.html.preprocessor", "fold.comment.python", "fold.quotes.python"})
        SetProperty(key, "1");
}

void ScriptEditor::SetupFolding(bool show)
{
    SetMarginType(MARGIN_FOLDING, wxSTC_MARGIN_SYMBOL);
    // The mask limits this margin to the fold markers; bookmarks and the other symbols stay out of
    // it.
    SetMarginMask(MARGIN_FOLDING, kFoldMarkerMask);
    SetMarginSensitive(MARGIN_FOLDING, true);
    // Hiding only closes the margin; its type, mask and sensitivity are already set.
    if (!show) {
        SetMarginWidth(MARGIN_FOLDING, 0);
        return;
    }
    SetMarginWidth(MARGIN_FOLDING, kFoldMarginWidth);
    SetFoldProperties();
    SetFoldFlags(kFoldLineBelowHeader);
}

void ScriptEditor::ApplyTheme()
{
    // Without a bundle or a theme nothing is changed, the guide colours included.
    const Theme* theme = GetCurrentTheme(m_mainFrame);
    if (!m_bundle || !theme)
        return;
    m_bundle->ApplyStyles(this, theme);
    ApplyIndentationGuideColours(kGuideClassicBackground);
}

// ---- Loading and saving ----

void ScriptEditor::Warn(const wxString& message)
{
    ShowWarningMessage(this, message, "Warning");
}

// Reads the file into loaded and records what a later save depends on: the project folder it
// belongs to and the stamp of its bytes. Missing means a new file that may be written; Unreadable
// means something is there that must not be overwritten, and the user has been warned.
ScriptEditor::ReadOutcome ScriptEditor::ReadFile(EditorFileText& loaded)
{
    if (m_filePath.empty())
        return ReadOutcome::Missing;
    const std::string path = PathBytes(m_filePath);
    // A file that lies in the project (a link's target too) is written back
    // with the project's checks; one opened from elsewhere where it was read.
    const wxString root = m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString();
    // SaveFile picks the project's write checks when this is non-empty, so it is fixed at read
    // time and does not follow a later change of project.
    m_projectFolderAtRead = !root.empty() && IsInsideProject(m_filePath, root, true) ? root : wxString();
    struct stat st;
    wxString why;
    if (stat(path.c_str(), &st) != 0) {
        // Kept at once, because the lstat below may overwrite errno.
        const int error = errno;
        // stat follows links and lstat does not. A link whose target is gone fails the first with
        // ENOENT but passes the second, so it is reported as unreadable rather than taken for a
        // new file.
        if (error == ENOENT && lstat(path.c_str(), &st) != 0) {
            m_diskStamp = DiskStamp();
            return ReadOutcome::Missing; // a new file, made by the first save
        }
        why = wxString::FromUTF8(std::strerror(error));
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        // Caught before open, since opening a named pipe for reading would block until something
        // writes to it.
        why = "it is not a regular file";
    } else {
        // Opened only to learn the system's reason for a refusal, for the message; ReadFileBytes
        // does the actual reading.
        const int fd = open(path.c_str(), O_RDONLY);
        std::string bytes;
        if (fd < 0) {
            why = wxString::FromUTF8(std::strerror(errno));
        } else {
            close(fd);
            wxLogNull quiet; // the warning below says it
            if (!ReadFileBytes(m_filePath, bytes))
                why = "it cannot be read";
        }
        if (why.empty()) {
            m_outsideAnswered = false;
            // Made from the very bytes that are shown, not from a second look at the disk, so a
            // save compares against what the user saw.
            m_diskStamp = DiskStamp::Of(m_filePath, bytes);
            loaded = DecodeEditorFile(bytes);
            return ReadOutcome::Read;
        }
    }
    m_diskStamp = DiskStamp();
    Warn(wxString::Format("Cannot open \"%s\": %s.", m_filePath, why));
    return ReadOutcome::Unreadable;
}

// Appends, so the control must be empty and writable when this is called; LoadFile sees to both.
void ScriptEditor::PutLoadedText(const EditorFileText& loaded)
{
    // The first line feed decides for new lines typed later: "a\r\nb\n" gives CRLF. Existing line
    // ends are not converted, and a text without a line feed keeps the current mode. The test for
    // a position above zero guards the look at the byte before it.
    const size_t lineFeed = loaded.text.find('\n');
    if (lineFeed != std::string::npos)
        SetEOLMode(lineFeed > 0 && loaded.text[lineFeed - 1] == '\r' ? wxSTC_EOL_CRLF : wxSTC_EOL_LF);
    // A load is no edit: no modification notices, which would also copy
    // the whole text into an event.
    const int eventMask = GetModEventMask();
    SetModEventMask(0);
    AppendTextRaw(loaded.text.data(), static_cast<int>(loaded.text.size()));
    SetModEventMask(eventMask);
    // Without this, undo could take the loaded text out again; the save point then makes GetModify
    // report an unmodified file.
    EmptyUndoBuffer();
    SetSavePoint();
    m_byteOrderMark = loaded.byteOrderMark;
    m_canWriteBack = loaded.writable;
    m_readOnlyReason = loaded.writable ? wxString() : loaded.problem;
    // Last, because a read-only control refuses inserted text.
    SetReadOnly(!loaded.writable);
}

// Loads the path, or reloads the current file when the path is empty. Returns false only when
// something at the path could not be read; a missing file counts as a success.
bool ScriptEditor::LoadFile(const wxString& path)
{
    m_externalChangeGuard = true;
    if (!path.empty())
        m_filePath = path;

    EditorFileText loaded;
    const ReadOutcome outcome = ReadFile(loaded);
    if (outcome == ReadOutcome::Read) {
        // A tab that was read-only before would ignore ClearAll.
        SetReadOnly(false);
        ClearAll();
    } else if (outcome == ReadOutcome::Missing) {
        // A file not there yet is writable and has no byte order mark. Text already in the control
        // is left in place.
        m_byteOrderMark = false;
        m_canWriteBack = true;
        m_readOnlyReason.clear();
        SetReadOnly(false);
    } else {
        // Whatever is at the path stays as it is: this editor never writes it.
        m_canWriteBack = false;
        m_readOnlyReason = "it could not be read when it was opened";
        SetReadOnly(true);
    }
    EmptyUndoBuffer();

    // Set up on an empty control, then insert the text and lex it once:
    // styles, keywords and fold levels in a single pass over a large file.
    m_bundle = nullptr;
    SetupEditor();
    if (outcome == ReadOutcome::Read) {
        PutLoadedText(loaded);
        // Frees this copy before the lexing pass, as the control now holds its own. The writable
        // flag and the problem text are still needed below.
        loaded.text.clear();
        loaded.text.shrink_to_fit();
        // SetupEditor measured the margin before the text was in; now the real line count is
        // known.
        ShowLineNumbers(Settings().showLineNumbers);
    }
    // An end of -1 means the end of the document.
    if (m_bundle)
        Colourise(0, -1);
    if (outcome == ReadOutcome::Read && !loaded.writable)
        Warn(wxString::Format("\"%s\" is opened read-only and will not be saved: %s.", m_filePath,
                              loaded.problem));

    LoadFileSnippets();

    m_externalChangeGuard = false;
    UpdateTabTitle();
    if (m_mainFrame)
        m_mainFrame->ClearEditorInfo();
    return outcome != ReadOutcome::Unreadable;
}

void ScriptEditor::LoadFileSnippets()
{
    // Cleared first, so a reload under another framework or without a project keeps no stale
    // snippets.
    m_snippets.clear();
    const Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    for (const SnippetRule& rule : kSnippetRules) {
        if (project->testFramework == rule.framework && rule.fits(m_filePath)) {
            m_snippets = LoadSnippets(rule.snippetFramework, rule.language);
            return;
        }
    }
}

// Returns false on cancel or when no path can be worked out.
bool ScriptEditor::AskSavePath(wxString& path)
{
    wxFileDialog dialog(this, "Save file", wxEmptyString, wxEmptyString, "Any file (*)|*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetName("filedlg"); // GTK's dialog names itself otherwise
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    // GTK's chooser may not have resolved the full path of a name it was
    // given; its folder and file name are known.
    if (path.empty() && !dialog.GetFilename().empty())
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    return !path.empty();
}

// True means the caller may write over whatever is there. False covers both a cancel and a reload,
// which has already been carried out here.
bool ScriptEditor::ConfirmSaveOverChangedFile()
{
    struct stat st;
    // lstat, so a link with a missing target still counts as present.
    if (lstat(PathBytes(m_filePath).c_str(), &st) != 0) {
        // Deleted or moved away since: made again only when the user says so.
        wxMessageDialog gone(this,
                             wxString::Format("\"%s\" has been deleted or moved on disk since it was opened or "
                                              "last saved.\nSave the editor's text there again, or cancel the save?",
                                              m_filePath),
                             "File Deleted on Disk", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING | wxCENTRE);
        gone.SetYesNoLabels("Save Again", "Cancel");
        if (gone.ShowModal() == wxID_YES)
            return true;
        NoteOutsideChangeAnswered();
        return false;
    }
    // Another program wrote the file after we read it: writing now would
    // silently throw its change away.
    wxMessageDialog box(this,
                        wxString::Format("\"%s\" has been changed on disk since it was opened or last saved.\n"
                                         "Overwrite it with the editor's text, reload it from disk (the edits "
                                         "in the editor are lost), or cancel the save?",
                                         m_filePath),
                        "File Changed on Disk", wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
    box.SetYesNoCancelLabels("Overwrite", "Reload", "Cancel");
    const int answer = box.ShowModal();
    if (answer == wxID_YES)
        return true;
    if (answer == wxID_NO) {
        // The reloaded file may be shorter: a caret at 500 in a text of 300 bytes is moved to 300.
        const int caret = GetCurrentPos();
        LoadFile(m_filePath);
        GotoPos(std::min(caret, GetLength()));
    } else {
        NoteOutsideChangeAnswered();
    }
    return false;
}

// Remembers the disk state the user has just declined to overwrite, in m_answeredDisk, with
// m_outsideAnswered marking it as valid. The next successful read or save clears the mark.
void ScriptEditor::NoteOutsideChangeAnswered()
{
    // The disk as it stands now: no file, or the bytes another program wrote.
    std::string bytes;
    wxLogNull quiet;
    // A missing file and one that cannot be read both give the empty stamp.
    m_answeredDisk = PathExists(m_filePath) && ReadFileBytes(m_filePath, bytes) ? DiskStamp::Of(m_filePath, bytes)
                                                                               : DiskStamp();
    m_outsideAnswered = true;
}

// Returns true when the file was written or had nothing to save. False means refused, failed,
// cancelled or reloaded instead; m_saveProblem holds the reason, and stays empty if the user
// cancels the file dialog.
bool ScriptEditor::SaveFile(bool evenWhenUnmodified)
{
    m_externalChangeGuard = true;
    const time_t now = std::time(nullptr);
    // -1 records that the clock could not be read.
    m_lastSaveTime = now == static_cast<time_t>(-1) ? -1 : static_cast<long long>(now);
    m_saveProblem.clear();

    const auto fail = [&](const wxString& problem) {
        m_saveProblem = problem;
        Warn(wxString::Format("\"%s\" was not saved: %s.", m_filePath, problem));
        return false;
    };
    // A read-only tab never writes its file, and a save of it says so
    // rather than pass for one that worked.
    if (!m_canWriteBack || GetReadOnly())
        return fail("it is open read-only" + (m_readOnlyReason.empty() ? wxString() : " because " + m_readOnlyReason));
    // Comes after the read-only check, so a read-only tab reports failure even when its text is
    // unchanged.
    if (!GetModify() && !evenWhenUnmodified)
        return true;
    // What was read must still be there, a file deleted or replaced since
    // too: the question below decides, never a silent write.
    OnDisk expect = OnDisk::AsStamped;
    if (m_filePath.empty()) {
        wxString chosen;
        if (!AskSavePath(chosen))
            return false;
        m_filePath = chosen;
        m_projectFolderAtRead.clear(); // the user chose the place
        expect = OnDisk::Replace;      // the file dialog asked before replacing
    }

    UserFileWrite write;
    write.path = m_filePath;
    {
        // The buffer's own length is used, so a zero byte in the text does not cut the file short.
        // The block releases the buffer before the write.
        const wxCharBuffer text = GetTextRaw();
        write.bytes = EncodeEditorFile(text.data(), text.length(), m_byteOrderMark);
    }
    // Written where it was read, a link's target when it is a link: inside
    // the project with the project's checks, elsewhere as the user chose.
    write.place = m_projectFolderAtRead.empty() ? WritePlace::Chosen : WritePlace::InProject;
    write.root = m_projectFolderAtRead;
    write.atLink = AtLink::WriteTarget;
    write.stamp = m_diskStamp;
    UserFileWriteResult result;
    // Runs at most twice: first expecting the stamped contents, then, once the user agrees,
    // replacing whatever is there. The second test ends the loop even if another change is
    // reported.
    for (;;) {
        write.onDisk = expect;
        result = WriteUserFile(write);
        if (result.outcome != UserFileWriteResult::Outcome::ChangedOnDisk || expect == OnDisk::Replace)
            break;
        // Another program wrote the file after we read it: never thrown
        // away unasked.
        if (!ConfirmSaveOverChangedFile()) {
            // Stored without a warning, because the user has just answered a dialog about it.
            m_saveProblem = result.reason;
            return false;
        }
        expect = OnDisk::Replace;
    }
    // Returning here keeps the old stamp and save point, so the text stays marked as modified and
    // can be saved again.
    if (!result.Ok())
        return fail(result.reason);
    // The next save compares with what was just written; with the old stamp, our own write would
    // look like another program's.
    m_diskStamp = result.stamp;
    m_outsideAnswered = false;
    SetSavePoint();
    UpdateTabTitle();
    UpdateProjectModel();

    if (m_mainFrame) {
        FileChangeNotification notification;
        notification.path = m_filePath;
        notification.madeByProgram = true;
        notification.isDirectory = false;
        notification.kind = -1;
        notification.queuedAtMs = wxGetUTCTimeMillis();
        m_mainFrame->QueueFileChangeNotification(notification);
    }
    return true;
}

// Brings the project's view of the file up to date after a save: a known file is parsed again from
// the editor's lines, an unknown one is added to the cache.
void ScriptEditor::UpdateProjectModel()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    if (ProjectFile* model = project->FindProjectFile(m_filePath)) {
        // The test-case list and helper functions follow the saved text too.
        project->ReparseProjectFile(*model, GetAllLines());
        // Page files and Ruby helpers also need the project's core-file cache rebuilt.
        if (IsPageFile(m_filePath) || IsRubyHelperFile(m_filePath))
            project->CacheCoreProjectFiles();
    } else {
        project->CacheProjectFile(m_filePath, false);
    }
}

void ScriptEditor::OnModified(wxStyledTextEvent& event)
{
    event.Skip();
    // Set before the filter below, so it moves on notices that are not text edits too.
    m_lastModificationTime = wxGetUTCTimeMillis().GetValue();
    // Loading fills the text before the tab exists and before tracking is
    // on, so only the user's (and commands') edits count.
    if (!m_modificationTracking || !(event.GetModificationType() & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)))
        return;
    // The control counts lines from 0, the recorded location from 1.
    if (m_mainFrame)
        m_mainFrame->SetLastModifiedLocation(m_filePath, GetCurrentLine() + 1);
    UpdateTabTitle();
}

// Keeps the " *" mark in step with the modified state. It runs after edits, saves and loads, so it
// touches the title only when mark and state disagree; otherwise marks would pile up.
void ScriptEditor::UpdateTabTitle()
{
    if (!m_notebook)
        return;
    // Only this editor's own tab: before the tab is added (a file is loaded
    // first) there is none, and another file's mark must not change.
    const int page = m_notebook->FindPage(this);
    if (page == wxNOT_FOUND)
        return;
    wxString title = m_notebook->GetPageText(page);
    const bool marked = title.Contains(" *");
    if (GetModify() && !marked) {
        m_notebook->SetPageText(page, title + " *");
    } else if (!GetModify() && marked) {
        title.Replace(" *", wxEmptyString);
        m_notebook->SetPageText(page, title);
    }
}

// File kinds without an icon of their own get the idle bitmap.
wxBitmap ScriptEditor::GetTabIcon() const
{
    const auto icons = GetFileIconMap();
    const auto it = icons.find(ToUtf8(GetFileKind(m_filePath)));
    if (it == icons.end() || it->second.empty())
        return GetIdleBitmap();
    return LoadResourceBitmap(FromUtf8(it->second));
}

// A read-only tab never counts, since SaveFile would refuse it anyway.
bool ScriptEditor::HasUnsavedChanges() const
{
    return GetModify() && !GetReadOnly();
}

// Selects the text between the first two double quotes of the caret's line, without the quotes.
// With no pair, or nothing between them, the selection stays as it is.
void ScriptEditor::SelectFirstQuotedText()
{
    const int line = GetCurrentLine();
    const wxString text = GetLine(line);
    const size_t open = text.find('"');
    if (open == wxString::npos)
        return;
    const size_t close = text.find('"', open + 1);
    if (close == wxString::npos || close == open + 1)
        return;
    // Control positions count UTF-8 bytes; the quotes are counted in characters.
    const int lineStart = PositionFromLine(line);
    // For a line holding é, a space and "ab" in quotes, the opening quote is character 2, but the
    // text through it takes 4 bytes, so the selection runs from 4 to 6 after the line start.
    const int start = lineStart + static_cast<int>(text.Left(open + 1).utf8_str().length());
    const int end = start + static_cast<int>(text.Mid(open + 1, close - open - 1).utf8_str().length());
    SetSelection(start, end);
}

void ScriptEditor::SelectQuotedTextOnThirdLine()
{
    // Lines count from 0, so 2 is the third.
    GotoPos(PositionFromLine(2));
    SelectFirstQuotedText();
}

// Splits at LF, CR or CRLF and drops the line ends. A final line end yields a last empty line:
// "a\r\nb\n" gives "a", "b" and "". Empty text gives one empty line.
wxArrayString ScriptEditor::GetAllLines() const
{
    wxArrayString lines;
    const wxString text = GetText();
    wxString::const_iterator start = text.begin();
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c != '\n' && c != '\r')
            continue;
        lines.Add(wxString(start, it));
        wxString::const_iterator next = it;
        ++next;
        // Steps over the LF of a CRLF pair, which would otherwise add an empty line.
        if (c == '\r' && next != text.end() && *next == '\n')
            it = next;
        start = it;
        ++start;
    }
    lines.Add(wxString(start, text.end()));
    return lines;
}

// ---- Indentation ----

int ScriptEditor::GetIndentSize() const
{
    return Settings().indentationSpaces;
}

wxString ScriptEditor::GetIndentString() const
{
    const int size = GetIndentSize();
    // The guard matters because the count is unsigned: a negative setting would turn into a huge
    // length.
    return size < 1 ? wxString() : wxString(' ', size);
}

// Both numbers start at 1. The column counts UTF-8 bytes: just after an é at the start of a line
// it is 3.
std::pair<int, int> ScriptEditor::GetCaretLineColumn() const
{
    const int position = GetCurrentPos();
    const int line = LineFromPosition(position);
    return {line + 1, position - PositionFromLine(line) + 1};
}

void ScriptEditor::UpdateCaretPositionStatus()
{
    // A tab in the background keeps the status bar of the shown one.
    if (!m_mainFrame || m_mainFrame->GetCurrentEditor() != this)
        return;
    const auto [line, column] = GetCaretLineColumn();
    m_mainFrame->ShowCaretPosition(line, column);
}

// Returns the text from the start through the given line, its line end included; lines count from
// 0. A negative line gives an empty string, the last line or beyond gives the whole text.
wxString ScriptEditor::GetTextUpToLine(int line)
{
    if (line < 0)
        return wxString();
    if (line + 1 >= GetLineCount())
        return GetText();
    return GetTextRange(0, PositionFromLine(line + 1));
}

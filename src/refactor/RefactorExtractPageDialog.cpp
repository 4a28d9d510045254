/*
 * Moves the selected test lines into a function of a page class, known or new, and leaves a call
 * in the test, with the page's creation line and import where they are not there yet. The
 * constructor fills the page list and picks a page that the test already creates above the caret.
 * ApplyRefactoring checks the names, settles the page file, shapes the function and puts page and
 * test edits into one CheckedRewrite. Its callback updates the project, saves the page's tab and
 * moves the caret; m_landing holds off a second run meanwhile. Refactor and continue then rebuilds
 * the dialog's contents for the following lines.
 */
#include "refactor/RefactorExtractPageDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/app/LoggedReasons.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/ProgramFileChange.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/search/WordSearch.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "models/CodeInsertionIntoFiles.h"
#include "models/IdentifierRules.h"
#include "models/PageFunctionText.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "refactor/ParameterListCtrl.h"
#include "helpers/code/StringTextTarget.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <iostream>

namespace {

const char* const kLayoutName = "ID_DIALOG_EXTRACT_PAGE";
const char* const kImportMarker = "// END: import pages";

// Works on a copy because Trim changes its string; empty text is blank too.
bool IsBlank(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false).empty();
}

wxString LeadingWhiteSpace(const wxString& line)
{
    size_t n = 0;
    while (n < line.length() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return line.Left(n);
}

// The language of the page-object lines, from the project's syntax framework.
wxString ContextLanguage(Project* project)
{
    // Lower case makes "Mocha" and "mocha" the same. No project gives an empty name, which ends at
    // Ruby like any framework not listed here.
    const wxString syntax = project ? project->syntaxFramework.Lower() : wxString();
    if (syntax == "mocha" || syntax == "playwrighttest")
        return "JavaScript";
    if (syntax == "pytest")
        return "Python";
    return "Ruby";
}

} // namespace

RefactorExtractPageDialog::RefactorExtractPageDialog(ScriptEditor* editor, MainFrameServices* mainFrame)
    : BaseRefactorDialog(editor, mainFrame)
{
    m_standaloneForm = false;
    if (!LoadLayout(kLayoutName, "RefactorExtractPageDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // Without the layout a bare window with just a title is created, so that the object still
        // has a window behind it; no controls are made.
        Create(GetMainWindow(), wxID_ANY, _("Extract to Page Function"));
        return;
    }
    SetSize(640, GetSize().GetHeight());
    CreateControls();
    SetTitle(_("Extract to Page Function"));
    DetectParameters();
    if (Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr) {
        for (const auto& entry : project->pageClasses)
            m_pageClassNames.push_back(entry.first);
        // The comparison respects case, so capitals sort first: "LoginPage" comes before
        // "cartPage". FillPageList appends in this order.
        std::sort(m_pageClassNames.begin(), m_pageClassNames.end(),
                  [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    }
    // The list has to be filled before SelectPageFromContext, which looks for its names among the
    // entries of the combo box.
    FillPageList(wxString());
    SelectPageFromContext();
    UpdatePreview(false);
}

// Runs once from the constructor and again from ContinueWithTheNextLines for each further
// extraction. What depends on the selected lines is made anew; what belongs to the layout's
// controls is set up once, under m_bound.
void RefactorExtractPageDialog::CreateControls()
{
    ReadSelectedLines();

    m_pageField = XRCCTRL(*this, "ID_COMBO_PAGE_NAME", wxComboBox);
    m_nameField = XRCCTRL(*this, "ID_TEXT_FUNCTION_NAME", wxTextCtrl);
    m_parameterWindow = XRCCTRL(*this, "ID_WINDOW_PARAMS", wxWindow);
    m_previewPanel = XRCCTRL(*this, "ID_PANEL_PREVIEW", wxPanel);
    m_addButton = XRCCTRL(*this, "ID_BUTTON_ADD_PARAM", wxButton);
    m_removeButton = XRCCTRL(*this, "ID_BUTTON_REMOVE_CURRENT_PARAM", wxButton);
    m_continueButton = XRCCTRL(*this, "ID_REFACTOR_AND_CONTINUE", wxButton);
    m_okButton = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);

    // A second run (refactor and continue) starts from a fresh list and
    // preview.
    if (m_preview)
        m_preview->Destroy();
    CreateParameterList(m_parameterWindow);
    m_preview = CreatePreviewEditor(m_previewPanel);
    m_preview->SetText(JoinStrings(m_selectedLines, "\n"));
    m_removeButton->Disable();

    // Binding again on a second run would stack another copy of each handler on the same control.
    // The first focus belongs to the page field, while later runs send it to the name field.
    if (!m_bound) {
        m_bound = true;
        Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
        if (project && project->syntaxFramework == "Mocha") {
            if (auto* hint = XRCCTRL(*this, "LABEL_EG_FUNCTION_NAME", wxStaticText))
                hint->SetLabel(_("e.g. enterCardName"));
        }
        // The OK label alone decides for both buttons: once it contains "+R", neither gets a
        // second suffix.
        if (m_okButton && !m_okButton->GetLabel().Contains("+R")) {
            m_okButton->SetLabel(m_okButton->GetLabel() + " (Alt+R)");
            if (m_continueButton)
                m_continueButton->SetLabel(m_continueButton->GetLabel() + " (Alt+K)");
        }
        if (m_okButton)
            m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
        if (m_continueButton)
            m_continueButton->Bind(wxEVT_BUTTON, &RefactorExtractPageDialog::OnRefactorAndContinue, this);
        if (m_cancelButton)
            m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
        m_addButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnAddParameter, static_cast<BaseRefactorDialog*>(this));
        m_removeButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnRemoveParameter,
                             static_cast<BaseRefactorDialog*>(this));
        m_pageField->Bind(wxEVT_KEY_UP, &RefactorExtractPageDialog::OnPageKeyUp, this);
        m_pageField->Bind(wxEVT_COMBOBOX_DROPDOWN, &RefactorExtractPageDialog::OnPageListDropDown, this);
        m_pageField->Bind(wxEVT_COMBOBOX_CLOSEUP, &RefactorExtractPageDialog::OnPageListCloseUp, this);
        m_pageField->Bind(wxEVT_COMBOBOX, &RefactorExtractPageDialog::OnPageSelected, this);
        m_nameField->Bind(wxEVT_TEXT, &RefactorExtractPageDialog::OnFunctionNameChanged, this);
        m_nameField->Bind(wxEVT_KILL_FOCUS, &RefactorExtractPageDialog::OnFunctionNameKillFocus, this);
        m_nameField->Bind(wxEVT_TEXT_ENTER, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
        m_pageField->SetFocus();
    }
    Layout();
}

bool RefactorExtractPageDialog::IsApplicable()
{
    return HasStatements();
}

wxString RefactorExtractPageDialog::GetFunctionName()
{
    return m_nameField ? m_nameField->GetValue() : wxString();
}

// Alt+K, or Meta+K, does the work of the continue button and is not passed on. The handler ignores
// its event, so an empty one will do. Other keys go to the base class.
void RefactorExtractPageDialog::OnCharHook(wxKeyEvent& event)
{
    if ((event.AltDown() || event.MetaDown()) && event.GetKeyCode() == 'K') {
        wxCommandEvent unused;
        OnRefactorAndContinue(unused);
        return;
    }
    BaseRefactorDialog::OnCharHook(event);
}

// Only appends, so a caller that refills the list must clear it first. An empty filter takes all
// names. Otherwise the start of the name must match, ignoring case: "log" finds "LoginPage" but
// not "BlogPage". Under a filter, a name that differs from an entry only in case is left out.
void RefactorExtractPageDialog::FillPageList(const wxString& filter)
{
    const wxString trimmed = wxString(filter).Trim(true).Trim(false);
    if (!m_mainFrame || !m_mainFrame->GetProject() || !m_pageField)
        return;
    const wxString lowered = trimmed.Lower();
    for (const wxString& name : m_pageClassNames) {
        if (trimmed.empty()) {
            m_pageField->Append(name);
            continue;
        }
        if (name.Lower().StartsWith(lowered) && m_pageField->FindString(name, false) == wxNOT_FOUND)
            m_pageField->Append(name);
    }
}

// Clearing a combo box can empty its text as well, so callers save the text first and put it back
// here. ChangeValue sends no text event, and the caret goes to the end so that typing can go on.
void RefactorExtractPageDialog::RestorePageText(const wxString& text)
{
    m_pageField->ChangeValue(text);
    m_pageField->SetInsertionPointEnd();
}

// The typed text is remembered even while the list is closed, but entries are narrowed only while
// it is open. OnPageListCloseUp brings the full list back.
void RefactorExtractPageDialog::FilterPageList()
{
    m_filterText = m_pageField->GetValue();
    if (!m_dropDownOpen)
        return;
    const wxString text = m_filterText;
    m_pageField->Clear();
    FillPageList(text);
    RestorePageText(text);
}

void RefactorExtractPageDialog::OnPageKeyUp(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // With one entry left, Down or Enter takes it without a further choice, and the key goes no
    // further.
    if (m_pageField->GetCount() == 1 && (code == WXK_DOWN || code == WXK_RETURN)) {
        m_pageField->SetSelection(0);
        m_pageField->ChangeValue(m_pageField->GetString(0));
        return;
    }
    event.Skip();
    // The codes from WXK_LEFT to WXK_DOWN are the four arrow keys. They move through the list,
    // which a refill would clear under the user.
    if (code >= WXK_LEFT && code <= WXK_DOWN)
        return;
    // Keys that leave the text as it was, such as Shift, do not rebuild the list.
    if (m_pageField->GetValue() != m_filterText)
        FilterPageList();
}

void RefactorExtractPageDialog::OnPageListDropDown(wxCommandEvent& event)
{
    m_dropDownOpen = true;
    event.Skip();
}

// The full list is restored on closing, so the next opening shows every page again and not just
// the last filter's matches. The typed or chosen text is kept across the refill.
void RefactorExtractPageDialog::OnPageListCloseUp(wxCommandEvent& event)
{
    const wxString text = m_pageField->GetValue();
    m_pageField->Clear();
    FillPageList(wxString());
    RestorePageText(text);
    m_dropDownOpen = false;
    event.Skip();
}

void RefactorExtractPageDialog::OnPageSelected(wxCommandEvent& event)
{
    event.Skip();
}

// The first line that creates a listed page decides, in the order in which GetLinesAboveInScope
// gives the lines. The focus then moves on to the function name, since the page is settled.
// Without a match both the field and the focus stay as they are.
void RefactorExtractPageDialog::SelectPageFromContext()
{
    if (!m_editor || !m_pageField)
        return;
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    const wxString language = ContextLanguage(project);
    const wxString testFramework = project ? project->testFramework : wxString("Selenium");
    for (const wxString& line : m_editor->GetLinesAboveInScope()) {
        const wxString text = wxString(line).Trim(false);
        for (unsigned int i = 0; i < m_pageField->GetCount(); ++i) {
            const wxString name = m_pageField->GetString(i);
            if (!IsPageCreationLine(text, language, testFramework, name))
                continue;
            m_pageField->SetSelection(static_cast<int>(i));
            m_nameField->SetFocus();
            return;
        }
    }
}

void RefactorExtractPageDialog::OnFunctionNameChanged(wxCommandEvent&)
{
    // The selection is read before the refresh, because afterwards the focus may have moved and
    // the caret's place would be lost.
    long from = 0;
    long to = 0;
    m_nameField->GetSelection(&from, &to);
    UpdatePreview(false);
    // Focusing a GTK entry that has the focus already loses the keys typed
    // right after: only take it back when the refresh moved it. Taking the
    // focus selects the whole text there, so the next key would replace what
    // was typed: the caret goes back where the typing left it.
    if (wxWindow::FindFocus() != m_nameField) {
        m_nameField->SetFocus();
        m_nameField->SetSelection(from, to);
    }
}

void RefactorExtractPageDialog::OnFunctionNameKillFocus(wxFocusEvent& event)
{
    event.Skip();
    NameParameterAfterFunction();
}

void RefactorExtractPageDialog::Warn(const wxString& message)
{
    ShowWarningMessage(GetMainWindow(), message, _("Warning"));
}

// Adds the page's half to the rewrite and writes nothing itself. A page that existed gets the
// function inserted; otherwise a whole new page is built from the project's template. After false,
// which follows a warning, the caller must not run the rewrite. The main frame and its project
// must not be null, as ApplyRefactoring has checked.
bool RefactorExtractPageDialog::PlanPageSide(CheckedRewrite& rewrite, const wxString& pageFile, bool existed,
                                             const wxString& functionText, const wxString& windowTitle)
{
    Project* project = m_mainFrame->GetProject();
    const wxString name = GetFunctionName();
    if (existed) {
        // The file may have gone since the caller looked. A page open in a tab can still be edited
        // there, so the disk counts only when no tab has it.
        const bool open = m_mainFrame->FindEditorByFilePath(pageFile) != nullptr;
        if (!open && !wxFileName::FileExists(pageFile)) {
            Warn(_("The function was not extracted: the page file ") + pageFile + _(" no longer exists."));
            return false;
        }
        wxString reason;
        if (!PlanFunctionInsertion(rewrite, *m_mainFrame, "page", pageFile, functionText, name, &reason)) {
            Warn(_("The function was not extracted.") + (reason.empty() ? wxString() : "\n" + reason));
            return false;
        }
        return true;
    }

    // The folder is not created here: a new page needs a pages folder that is already on disk.
    const wxString folder = wxFileName(pageFile).GetPath();
    if (!wxFileName::DirExists(folder)) {
        Warn(_("The function was not extracted: the pages folder ") + folder + _(" does not exist."));
        return false;
    }
    NewPageInput input;
    input.pageTemplate = project->pageTemplate;
    input.pageClass = m_pageField->GetValue();
    input.functionText = functionText;
    input.frameworks = PageFrameworksOf(project->syntaxFramework, project->testFramework);
    input.appType = project->appType;
    input.windowTitle = windowTitle;
    const std::string text = ToUtf8(BuildNewPageText(input)) + "\n";
    const wxString root = project->GetProjectDir();
    // A new page never replaces a file that appeared meanwhile.
    rewrite.CreateFileInProject(pageFile, text, root);
    return true;
}

// No edit is made before Run, so each false return leaves page and test as they were. True means
// that the rewrite was started; the rest happens in the two callbacks.
bool RefactorExtractPageDialog::ApplyRefactoring()
{
    if (m_landing)
        return false;
    const wxString functionName = GetFunctionName();
    const wxString pageClass = m_pageField ? m_pageField->GetValue() : wxString();
    const wxString variable = ToSnakeCase(pageClass);
    // A name with no letters would make a page file without a name.
    if (functionName.empty() || pageClass.empty() || variable.empty()) {
        Warn(_("You must enter/select the page class and function name"));
        return false;
    }
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project || !m_editor || !m_preview)
        return false;
    ScriptEditor& editor = *m_editor;
    const PageFrameworks frameworks = PageFrameworksOf(project->syntaxFramework, project->testFramework);
    // The page is written in the language of the test it is taken from.
    const FunctionLanguage language = FunctionLanguageOf(editor.GetFilePath());
    // The first refusal found is the one shown: the class name as such, then the names the page
    // derives from it, then the function name.
    wxString refusal = CodeNameRefusal(language, NameUse::Class, pageClass);
    if (refusal.empty())
        refusal = PageNamesRefusal(frameworks, pageClass);
    if (refusal.empty())
        refusal = RefuseNames(language, functionName);
    if (!refusal.empty()) {
        Warn(_("The function was not extracted: ") + refusal);
        return false;
    }
    const wxString sep(wxFILE_SEP_PATH);

    // The page file.
    wxString pageFile;
    // A known class keeps the path recorded for it. For a new one the path stays empty here and is
    // put together below from the pages folder and the variable name.
    const auto found = project->pageClasses.find(pageClass);
    if (found != project->pageClasses.end())
        pageFile = found->second.path;
    const ProjectEnvironment environment = m_mainFrame->GetSelectedEnvironment();
    const wxString pagesDir = NormalizeFilePath(project->GetPagesDir(environment));
    const wxString projectDir = NormalizeFilePath(project->GetProjectDir());
    if (!IsPathAtOrBelow(pagesDir, projectDir)) {
        Warn(_("The function was not extracted: the pages folder ") + pagesDir +
             _(" lies outside the project folder."));
        return false;
    }
    // The path is moved to the environment's own pages folder before the tests for existence,
    // which must look at the file that will really be changed.
    if (!environment.pagesDir.empty() && environment.pagesDir != "pages") {
        std::cout << "Replace pages_dir from pages => " << environment.pagesDir.utf8_string();
        pageFile = RetargetPageFile(pageFile, projectDir, environment.pagesDir);
        std::cout << " => " << pageFile.utf8_string() << std::endl;
    }
    if (pageFile.empty())
        pageFile = pagesDir + sep + variable + PageFileExtension(frameworks);
    // False also for a known class whose file is gone from disk. That case passes the next test,
    // and PlanPageSide builds the page anew.
    const bool existed = wxFileName::FileExists(pageFile);
    // A class the project does not know yet gets a file of its own: a file of
    // that name belongs to another class, and the function would land there.
    if (found == project->pageClasses.end() && wxFileName::Exists(pageFile)) {
        Warn(_("The function was not extracted: the new page class ") + pageClass + _(" would be written into ") +
             pageFile + _(", which exists and does not define it."));
        return false;
    }

    // The function text as the preview shows it (the user's edits count).
    wxString functionText = wxString(m_preview->GetText()).Trim(true);
    wxString windowTitle;
    // Only Appium pages get a title, taken from the first selected line, and only when at least
    // one more line is selected. It is used only for a page that is newly built.
    if (frameworks.test == "appium" && m_selectedLines.size() > 1)
        windowTitle = WindowTitleFromLine(m_selectedLines[0]);
    if (frameworks.IsPython()) {
        // Python reads blocks from indentation: the method stands where the
        // page class's members stand.
        wxArrayString pageLines;
        // An open tab comes first because it may hold unsaved lines that the disk does not have. A
        // page still to be made is judged by the template it will be built from.
        if (auto* open = dynamic_cast<ScriptEditor*>(m_mainFrame->FindEditorByFilePath(pageFile)))
            pageLines = open->GetAllLines();
        else if (existed)
            pageLines = ReadFileLines(pageFile);
        else
            for (const wxString& line : SplitLines(project->pageTemplate))
                pageLines.Add(line);
        const wxString indent = PythonMemberIndent(pageLines, "    ");
        // The body goes one step deeper than the "def" line. Members at two spaces give a step of
        // 2; an empty indentation would give 0 and no block at all, so 4 is used instead.
        functionText = IndentPythonDefinition(functionText, indent, indent.empty() ? 4 : int(indent.length()));
    } else if (Bundle* bundle = editor.GetBundle()) {
        functionText = JoinStrings(bundle->Reindent(SplitLines(functionText), 2), "\n");
    }

    // The target range and the text that takes its place.
    int start = editor.GetSelectionStart();
    int end = editor.GetSelectionEnd();
    // Without a selection the whole caret line is replaced, apart from its line break. With one,
    // white space in front of it on the same line is included, since the replacement carries its
    // own indentation.
    if (start == end) {
        start = editor.PositionFromLine(editor.GetCurrentLine());
        end = editor.GetLineEndPosition(editor.GetCurrentLine());
    } else {
        const int lineStart = editor.PositionFromLine(editor.LineFromPosition(start));
        if (IsBlank(editor.GetTextRange(lineStart, start)))
            start = lineStart;
    }
    std::vector<wxString> values;
    for (const FunctionParameter& parameter : GetParameters())
        values.push_back(parameter.value);
    const wxString call = PageFunctionCall(frameworks, variable, functionName, values);
    const wxString creation = PageCreationLine(frameworks, pageClass);
    const wxString unit = GetIndentUnit();
    // Python takes the indentation of the first replaced line, because another depth would move
    // the call out of its block. Other languages use two units: with a unit of two spaces the call
    // stands at column 4.
    const wxString indent =
        frameworks.IsPython() ? LeadingWhiteSpace(editor.GetLine(editor.LineFromPosition(start))) : unit + unit;
    const std::vector<wxString> above = editor.GetLinesAboveInScope();
    const bool createPage = std::find(above.begin(), above.end(), creation) == above.end();
    wxString replacement = indent + call;
    // The creation line goes above the call, which needs the page variable to be set by then.
    if (createPage)
        replacement = indent + creation + "\n" + replacement;
    // A selection that ends at the start of a line has taken the previous line break with it. The
    // break is added again, so that the text after it stays on its own line.
    if (end != editor.GetLineEndPosition(editor.LineFromPosition(end)))
        replacement += "\n";

    // The page side and the test side land together, once the rewrite
    // check has read both: when either cannot, both stay as they are.
    CheckedRewrite rewrite(_("Extract Page Function"), m_mainFrame);
    if (!PlanPageSide(rewrite, pageFile, existed, functionText, windowTitle))
        return false;

    // The test's side: the call and the import line, in positions of the
    // text as it is now, land together once the rewrite check has read them.
    const int firstLine = editor.LineFromPosition(start);
    std::vector<EditorSplice> splices{{start, end, replacement}};
    const wxString importLine = PageImportLine(frameworks, wxFileName(pageFile).GetName(), pageClass);
    if (!importLine.empty() && !editor.GetText().Contains(importLine)) {
        // A start of -1 means that no place has been found yet; such an import is not added to the
        // splices.
        EditorSplice import{-1, -1, importLine + "\n"};
        if (frameworks.IsPython()) {
            const int classLine = FindTestClassLine(editor.GetAllLines());
            if (classLine >= 0) {
                const bool blankAbove =
                    classLine > 0 && wxString(editor.GetLine(classLine - 1)).Trim(true).Trim(false).empty();
                import.start = import.end = editor.PositionFromLine(blankAbove ? classLine - 1 : classLine);
            }
        } else {
            // The marker search and the insertion run on a copy of the text, and SpliceBetween
            // turns the difference into one edit. The tab itself stays untouched until the rewrite
            // runs.
            const std::string before = EditorBytes(editor);
            StringTextTarget copy(editor.GetFilePath(), before, static_cast<size_t>(editor.GetCurrentPos()));
            copy.GotoLastLineMatching(kImportMarker);
            // Files that are neither JavaScript nor TypeScript get an empty marker, and with it no
            // import line on this path.
            const wxString marker = IsJavaScriptFile(editor.GetFilePath()) || IsTypeScriptFile(editor.GetFilePath())
                                        ? wxString(kImportMarker)
                                        : wxString();
            if (!marker.empty()) {
                copy.AddText(importLine + "\n");
                import = SpliceBetween(before, copy.Bytes());
            }
        }
        // An import inside the replaced text would overlap the first splice, so it is dropped. For
        // a range from 200 to 260, positions 200 and 260 are accepted and 230 is not.
        if (import.start >= 0 && (import.start <= start || import.start >= end))
            splices.push_back(import);
    }
    // The import can only be the second splice. Its position has to be read before the vector is
    // moved away below.
    const int importAt = splices.size() > 1 ? splices[1].start : -1;
    const int callLine = firstLine + (createPage ? 1 : 0);
    rewrite.EditEditor(&editor, std::move(splices));
    wxWeakRef<ScriptEditor> landedIn(&editor);
    // Looked up before the run, so it is null for a page that is not open in a tab now. Tabs and
    // dialog are held weakly because each may be closed before the callbacks run.
    wxWeakRef<ScriptEditor> pageTab(dynamic_cast<ScriptEditor*>(m_mainFrame->FindEditorByFilePath(pageFile)));
    MainFrameServices* mainFrame = m_mainFrame;
    wxWeakRef<RefactorExtractPageDialog> dialog(this);
    // A copy is needed: OnRefactorAndContinue resets the member as soon as ApplyRefactoring
    // returns, which may be before the callback reads it.
    const bool goOn = m_continueAfterLanding;
    m_landing = true;
    // After a refusal the dialog must accept another attempt; with m_landing left set,
    // ApplyRefactoring would return false each time.
    const auto refused = [dialog](const wxString&) {
        if (dialog)
            dialog->m_landing = false;
    };
    rewrite.Run([mainFrame, pageFile, pagesDir, pageTab, landedIn, callLine, importAt, dialog, goOn] {
        mainFrame->QueueFileChangeNotification(ProgramFileChange(pagesDir, true));
        if (Project* project = mainFrame->GetProject()) {
            project->AddProjectFilePath(pageFile);
            // A page that had a model keeps it, read again: a second one
            // would list its class twice.
            if (ProjectFile* model = project->FindProjectFile(pageFile))
                project->ReloadProjectFile(*model);
            else
                project->CacheProjectFile(pageFile, false);
        }
        // The page's open tab is saved with its new function; a failed save
        // says why and the tab keeps it, unsaved.
        if (pageTab && !pageTab->Save())
            ShowWarningMessage(wxTheApp->GetTopWindow(),
                               _("The page file ") + pageFile + _(" could not be saved: its tab keeps the new function."),
                               _("Warning"));
        if (!landedIn)
            return;
        ScriptEditor& tab = *landedIn;
        const int importLines = importAt >= 0 && importAt <= tab.PositionFromLine(callLine) ? 1 : 0;
        const int line = callLine + importLines;
        tab.GotoPos(tab.PositionFromLine(std::min(line + 1, tab.GetLineCount() - 1)));
        // When the call stands on the last line there is no next one, so the caret goes to the end
        // of the call's line.
        if (line + 1 >= tab.GetLineCount())
            tab.GotoPos(tab.GetLineEndPosition(line));
        if (dialog)
            dialog->m_landing = false;
        // The caret already stands below the call at this point, so the next round starts from the
        // lines that follow it.
        if (dialog && goOn)
            dialog->ContinueWithTheNextLines();
        else
            tab.SetFocus();
    }, refused);
    return true;
}

// The flag is up only during this call, so a later plain OK does not continue. When
// ApplyRefactoring returns false, the dialog just stays as it is.
void RefactorExtractPageDialog::OnRefactorAndContinue(wxCommandEvent&)
{
    if (m_landing)
        return;
    m_continueAfterLanding = true;
    ApplyRefactoring();
    m_continueAfterLanding = false;
}

// The page field is left alone, so the next function goes to the same class unless the user
// changes it. ChangeValue empties the name without a text event, which would otherwise refresh the
// old preview just before CreateControls replaces it. Parameters and preview have to follow
// CreateControls, which makes the controls that show them.
void RefactorExtractPageDialog::ContinueWithTheNextLines()
{
    m_selectedLines.clear();
    m_nameField->ChangeValue(wxString());
    CreateControls();
    DetectParameters();
    UpdatePreview(false);
    Layout();
    m_nameField->SetFocus();
}

// The editor's knowledge of page objects, models and helper functions: the
// member check on ".", Go to Declaration and its look-ups, and the openers
// of the insert pop-ups.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/search/TextSearch.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/RubyPageFile.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/editor/InsertDialogs.h"
#include "views/editor/IntentionDialog.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <unordered_set>

namespace {

// Pop-ups open this far below the caret's line.
constexpr int kPopupOffset = 19;

// With the Ruby lexer: identifier and instance variable; 11 is also the
// identifier style of the Python and C-family lexers.
constexpr int kIdentifierStyle = 11;
constexpr int kInstanceVariableStyle = 16;

void Print(MainFrameServices* frame, const wxString& text)
{
    // Without a main window the messages go to standard output, so callers need no check of their
    // own.
    if (frame)
        frame->PrintLine(text);
    else
        std::cout << ToUtf8(text) << std::endl;
}

// A look-up that never adds the name to the index.
SourceLocation Lookup(const std::map<wxString, SourceLocation>& index, const wxString& name)
{
    auto it = index.find(name);
    // A missing name gives a default SourceLocation; callers recognise it by its empty path.
    return it == index.end() ? SourceLocation() : it->second;
}

// Takes the list by value, so sorting leaves the caller's list, such as the project's helper
// functions, in its own order.
std::vector<AutoCompleteItem> SortedByDisplay(std::vector<AutoCompleteItem> items)
{
    std::sort(items.begin(), items.end(), CompareCompletionItemsByDisplay);
    return items;
}

// The page classes declared by the files directly in an environment's own
// pages folder (no sub-folders, no hidden files).
std::map<wxString, SourceLocation> ReadEnvironmentPageClasses(Project& project, const ProjectEnvironment& env)
{
    // Built from disk on each call and kept nowhere, so it reflects the saved files, not unsaved
    // edits in open editors.
    std::map<wxString, SourceLocation> index;
    const wxString folder = project.GetPagesDir(env);
    wxDir dir;
    // A missing or unreadable folder gives an empty index, which callers treat as the class not
    // being found.
    if (!wxDir::Exists(folder) || !dir.Open(folder))
        return index;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name)) {
        const wxString path = wxFileName(folder, name).GetFullPath();
        if (!wxFileName::FileExists(path))
            continue;
        // The page is read without a project; it only has to add its classes to the index passed
        // along.
        RubyPageFile page(nullptr, path);
        page.RegisterPageClasses(index);
    }
    return index;
}

// The selected environment keeps its Ruby pages in a folder of its own.
bool HasOwnPagesFolder(const ProjectEnvironment& env)
{
    return !env.pagesDir.empty() && env.pagesDir != "pages";
}

} // namespace

void RemoveDuplicates(std::vector<std::string>& texts)
{
    // The set keeps one copy of each text but no order, so the result comes back in an unspecified
    // sequence. Callers that need an order must sort afterwards.
    const std::unordered_set<std::string> unique(texts.begin(), texts.end());
    texts.assign(unique.begin(), unique.end());
}

wxPoint ScriptEditor::GetPopupPoint()
{
    return ClientToScreen(PointFromPosition(GetCurrentPos())) + wxPoint(0, kPopupOffset);
}

wxString ScriptEditor::GetTextFromWordStart()
{
    // Only the part left of the caret counts: with the caret in the middle of a word, the rest of
    // the word is left out. The result is empty when no word character stands directly before the
    // caret.
    const int caret = GetCurrentPos();
    return GetTextRange(WordStartPosition(caret, true), caret);
}

wxArrayString ScriptEditor::GetNearbyWords(int line)
{
    wxArrayString result;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::string& word) {
        // The insertion reports true only for a word not seen before, so a repeated word keeps its
        // earliest, nearest place.
        if (seen.insert(word).second)
            result.Add(FromUtf8(word));
    };
    auto wordsOf = [&](int l) { return SplitIntoWords(ToUtf8(GetLineText(l))); };
    const int count = GetLineCount();
    if (line < 0 || line >= count)
        return result;
    {
        const std::vector<std::string> words = wordsOf(line);
        std::for_each(words.rbegin(), words.rend(), add);
    }
    // The larger of the two distances reaches both ends of the text; the range checks in the loop
    // drop the side that runs out first.
    const int farthest = std::max(line, count - line);
    for (int i = 1; i <= farthest; ++i) {
        if (line - i >= 0) {
            const std::vector<std::string> words = wordsOf(line - i);
            std::for_each(words.rbegin(), words.rend(), add);
        }
        if (line + i < count) {
            const std::vector<std::string> words = wordsOf(line + i);
            std::for_each(words.begin(), words.end(), add);
        }
    }
    return result;
}

// ---- Openers ----

void ScriptEditor::OpenPageMethodPopup(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& entries)
{
    // The openers give the focus back to the editor after registering the pop-up, so that typing
    // continues in the text.
    SetPopup(PopupKind::PageMethod, new InsertPageMethodDialog(this, point, start, entries, wxString()));
    SetFocus();
}

void ScriptEditor::OpenModelMemberPopup(const wxPoint& point, int start, const std::vector<AutoCompleteItem>& entries,
                                        const std::vector<ModelMember>& members)
{
    SetPopup(PopupKind::ModelMember, new InsertModelMemberDialog(this, point, start, entries, members, wxString()));
    SetFocus();
}

void ScriptEditor::OpenFrameworkMethodPopup(const wxPoint& point, int start,
                                            const std::vector<AutoCompleteItem>& entries)
{
    SetPopup(PopupKind::FrameworkMethod, new InsertFrameworkMethodDialog(this, point, start, entries, wxString()));
    SetFocus();
}

void ScriptEditor::OpenSnippetPopup(const wxPoint& point, int start, const std::vector<Snippet>& snippets)
{
    SetPopup(PopupKind::Snippet, new InsertSnippetDialog(this, point, start, snippets, wxString()));
    SetFocus();
}

void ScriptEditor::OpenIntentionPopup(const wxPoint& point, int start, const std::vector<Intention>& intentions)
{
    auto* popup = new IntentionDialog(this, point, start, intentions, wxString());
    SetPopup(PopupKind::Intention, popup);
    // This pop-up is shown here explicitly, and the focus is taken back afterwards because showing
    // a window can move it.
    popup->Show();
    SetFocus();
}

void ScriptEditor::ShowPageClassPicker(const wxPoint& point, int start,
                                       const std::vector<AutoCompleteItem>& pageClasses, const wxString& filter,
                                       bool appendVariable)
{
    auto* picker = new InsertPageClassDialog(this, point, start, pageClasses, filter);
    // The option is set before the picker is registered, so it is in place by the time the picker
    // can be used.
    picker->SetAppendVariable(appendVariable);
    SetPopup(PopupKind::PageClass, picker);
    SetFocus();
}

void ScriptEditor::ShowHelperMethodPicker(const wxPoint& point, int start,
                                          const std::vector<AutoCompleteItem>& helpers, const wxString& filter)
{
    SetPopup(PopupKind::HelperMethod, new InsertHelperMethodDialog(this, point, start, helpers, filter));
    SetFocus();
}

// ---- The "." member check ----

void ScriptEditor::CheckMemberCompletion(wxKeyEvent& event)
{
    // Skipping only lets the key through once this handler returns. Until then the dot is not in
    // the text, and the caret still stands directly behind the receiver.
    event.Skip(); // the dot is typed as usual
    Project* project = GetProject();
    if (!project)
        return;
    const int caret = GetCurrentPos();
    const wxString word = GetTextRange(WordStartPosition(caret, true), caret);
    // The look-ups go from specific to general: page class, then model, then test framework. The
    // first that opens a pop-up ends the check. Without a word before the dot, as after a closing
    // parenthesis, only the framework step remains.
    if (!word.empty()) {
        const wxString className = ToCamelCase(word);
        const SourceLocation page = Lookup(project->pageClasses, className);
        Print(m_mainFrame, "Check Page Class: " + className + "=>" + page.path);
        if (!page.path.empty()) {
            // A class that is indexed but has no project file does not end the check; the model
            // look-up still gets its turn.
            if (ProjectFile* model = project->FindProjectFile(page.path)) {
                ShowPageMethodPopup(*model);
                return;
            }
        }
        if (project->HasModelsFolder() && m_bundle) {
            Print(m_mainFrame, "Check Models: " + word);
            const wxString head = word.Left(2);
            // Only the first two characters must be free of upper case, which keeps constants and
            // class names out: "user" and "usER" pass, "User" and "uSer" do not.
            if (head.Lower() == head) {
                const wxString modelClass = project->DetermineModelClassByObjectInContext(word, m_bundle->GetName());
                Print(m_mainFrame, "Found Class: " + modelClass);
                if (ProjectFile* model = project->FindModelFile(modelClass)) {
                    ShowModelMemberPopup(*model);
                    return;
                }
            }
        }
    }
    // The framework look-up receives the whole line up to the caret, leading blanks included,
    // rather than just the last word.
    const wxString object = GetTextRange(PositionFromLine(LineFromPosition(caret)), caret);
    // Selenium is tested first, so a framework name containing both words is completed as
    // Selenium.
    if (project->testFramework.Contains("Selenium"))
        CompleteSeleniumMembers(object);
    else if (project->testFramework.Contains("Appium"))
        CompleteAppiumMembers(object);
}

void ScriptEditor::ShowPageMethodPopup(const ProjectFile& pageModel)
{
    // The page's own functions come first, followed by those of each included module. Each group
    // is sorted by itself, so the combined list is not in one alphabetical order, and a name
    // defined in two groups appears twice.
    std::vector<AutoCompleteItem> entries = SortedByDisplay(pageModel.m_functions);
    Project* project = GetProject();
    if (project && IsRubyPageFile(pageModel.m_path)) {
        const RubyPageFile page(project, pageModel.m_path);
        const std::map<wxString, ProjectFile*> classes = project->GetClassFileMap();
        for (const wxString& module : page.m_includes) {
            auto it = classes.find(module);
            // An included module may come from a library rather than the project; it then has no
            // entry here and adds nothing.
            if (it == classes.end() || !it->second)
                continue;
            const std::vector<AutoCompleteItem> moduleEntries = SortedByDisplay(it->second->m_functions);
            entries.insert(entries.end(), moduleEntries.begin(), moduleEntries.end());
        }
    }
    // The insertion start is one past the caret because the dot is still to be typed: with the
    // caret at 10, the dot takes 10 and the member name starts at 11.
    OpenPageMethodPopup(GetPopupPoint(), GetCurrentPos() + 1, entries);
}

void ScriptEditor::ShowModelMemberPopup(const ProjectFile& model)
{
    // Unlike page methods, the model's functions and members are passed on in their stored order.
    OpenModelMemberPopup(GetPopupPoint(), GetCurrentPos() + 1, model.m_functions, model.m_members);
    SetFocus();
}

void ScriptEditor::CompleteSeleniumMembers(const wxString& object)
{
    CompleteFrameworkMembers("selenium-webdriver", object);
}

void ScriptEditor::CompleteAppiumMembers(const wxString& object)
{
    CompleteFrameworkMembers("appium", object);
}

void ScriptEditor::CompleteFrameworkMembers(const wxString& framework, const wxString& object)
{
    Print(m_mainFrame, "complete frameworks for |" + object + "|");
    // The dot is appended by hand since it is not in the text yet. Without a main window there is
    // no source of completions, and the empty list opens no pop-up.
    const std::vector<AutoCompleteItem> entries =
        m_mainFrame ? m_mainFrame->GetFrameworkCompletions(framework, "ruby", object + ".")
                    : std::vector<AutoCompleteItem>();
    Print(m_mainFrame, wxString::Format("member functions |%zu|", entries.size()));
    if (!entries.empty())
        OpenFrameworkMethodPopup(GetPopupPoint(), GetCurrentPos() + 1, entries);
}

// ---- Script and Refactor commands ----

void ScriptEditor::ShowAutoComplete()
{
    Project* project = GetProject();
    if (!project)
        return;
    wxString word = GetTextFromWordStart();
    word.Trim(true);
    if (project->helperFunctions.empty())
        return;
    // Editor positions count UTF-8 bytes, not characters, so the word's length is taken from its
    // UTF-8 form. For "clé" before a caret at 20, the three characters take four bytes and the
    // start is 16.
    const int start = GetCurrentPos() - static_cast<int>(ToUtf8(word).size());
    ShowHelperMethodPicker(GetPopupPoint(), start, SortedByDisplay(project->helperFunctions), word);
}

void ScriptEditor::IntroducePageObject()
{
    Project* project = GetProject();
    if (!project)
        return;
    const int caret = GetCurrentPos();
    wxString word = GetTextFromWordStart();
    word.Trim(false);
    int start = caret;
    // Blank text is no filter: the picker then opens unfiltered and inserts at the caret instead
    // of replacing anything.
    if (wxString(word).Trim(true).empty())
        word.clear();
    else
        start = caret - static_cast<int>(ToUtf8(word).size());
    ShowPageClassPicker(GetPopupPoint(), start, project->GetPageClassGroups(), word, false);
}

// ---- Go to Declaration ----

std::pair<int, int> ScriptEditor::RunOfClassAt(int position)
{
    // The control's word start looks at the character before a position,
    // its word end at the character at it: both see the character at
    // `position` this way.
    return {WordStartPosition(PositionAfter(position), false), WordEndPosition(position, false)};
}

// The line counts from 1, as OpenFileAtLine expects, while the control counts from 0; hence the
// subtraction below. From the start of "  def login", the first word step reaches "def" and the
// second "login".
void ScriptEditor::OpenAndStepRight(const wxString& path, int line, int wordsRight)
{
    if (!m_mainFrame)
        return;
    // The cast gives null both when nothing was opened and when the file opened in some other kind
    // of editor; the caret is then left alone.
    auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->OpenFileAtLine(path, line));
    if (!editor)
        return;
    // Counted from the line's start: opening already stepped past the
    // indentation, which would put the caret one word beyond the name.
    editor->GotoPos(editor->PositionFromLine(line - 1));
    for (int i = 0; i < wordsRight; ++i)
        editor->WordRight();
}

void ScriptEditor::GoToDeclaration()
{
    Project* project = GetProject();
    if (!project || !m_mainFrame)
        return;
    const int caret = GetCurrentPos();
    const int caretLine = LineFromPosition(caret);
    // Feature files hold plain-language steps, so the whole line is matched against the step
    // definitions. This comes before the style check, which would reject such text.
    if (IsFeatureFile(m_filePath)) {
        const SourceLocation step = project->FindStepDefinition(GetLineText(caretLine));
        if (!step.path.empty())
            m_mainFrame->OpenFileAtLine(step.path, step.line);
        return;
    }
    const bool ruby = IsRubyFile(m_filePath);
    const bool python = IsPythonFile(m_filePath);
    const bool javaScript = IsJavaScriptFile(m_filePath);
    if (!ruby && !python && !javaScript)
        return;
    // The lexer styles lazily: an editor that was never painted must answer
    // like a shown one.
    Colourise(0, GetLineEndPosition(caretLine));
    // The style belongs to the character right of the caret. A caret directly behind the last
    // letter of a name therefore sees what follows the name.
    const int style = GetStyleAt(caret);
    Print(m_mainFrame, wxString::Format("Go to Declaration, style: %d", style));
    // Names inside comments, strings and keywords carry other styles and end the command here.
    if (style != kIdentifierStyle && style != kInstanceVariableStyle)
        return;

    const std::pair<int, int> run = RunOfClassAt(caret);
    const wxString word = GetTextRange(run.first, run.second);
    // A member access needs a receiver, so the character before the run is read only when another
    // one stands before it.
    const wxString previous = run.first >= 2 ? GetTextRange(run.first - 1, run.first) : wxString();

    const ProjectEnvironment env = m_mainFrame->GetSelectedEnvironment();
    // For Ruby, an environment's own folder replaces the project's index rather than adding to it:
    // a page class that exists only in the default folder is not found while that environment is
    // selected.
    const SourceLocation page = ruby && HasOwnPagesFolder(env)
                                    ? Lookup(ReadEnvironmentPageClasses(*project, env), word)
                                    : Lookup(project->pageClasses, word);
    const SourceLocation model = Lookup(project->modelClasses, word);
    // Page classes win over models of the same name.
    if (!page.path.empty()) {
        m_mainFrame->OpenFileAtLine(page.path, page.line);
        return;
    }
    // The first character must not be lower case, so a variable is not taken for a model class;
    // single letters are excluded as well.
    if (word.length() >= 2 && wxString(word[0]).Upper() == wxString(word[0]) && !model.path.empty()) {
        m_mainFrame->OpenFileAtLine(model.path, model.line);
        return;
    }
    // For "login_page.enter_name" at position 0 with the caret in the second name, the run starts
    // at 11 and the dot is at 10. The receiver run is looked up at 9 and covers 0 to 10, which
    // gives "login_page".
    if (previous == ".") {
        const int dot = run.first - 1;
        const std::pair<int, int> receiverRun = RunOfClassAt(PositionBefore(dot));
        // The upper limit keeps the dot and the method name out of the receiver even where the run
        // extends past the dot.
        wxString receiver = GetTextRange(receiverRun.first, std::min(receiverRun.second, dot));
        const int lastDot = receiver.Find('.', true);
        if (lastDot != wxNOT_FOUND)
            receiver.Truncate(static_cast<size_t>(lastDot));
        Print(m_mainFrame, "|" + receiver + "|" + "." + " => " + word);
        // These receivers stand for the script's own helpers, not a page variable, so the name is
        // sought in the project's helper list.
        if ((python && receiver == "self") || (javaScript && receiver == "helper"))
            GoToHelperFunction(word);
        else
            GoToPageMethod(receiver, word);
        return;
    }
    GoToHelperFunction(word);
}

bool ScriptEditor::GoToDeclarationAtPoint(const wxMouseEvent& event)
{
    const int position = PositionFromPointClose(event.GetX(), event.GetY());
    // A click away from any character gives a negative position; the caret then stays put and the
    // caller learns that nothing was handled.
    if (position < 0)
        return false;
    GotoPos(position);
    GoToDeclaration();
    // True means the click hit text and the caret moved there, not that a declaration was found.
    return true;
}

void ScriptEditor::GoToPageMethod(const wxString& variable, const wxString& method)
{
    Project* project = GetProject();
    if (!project || !m_mainFrame)
        return;
    // The variable's name is the only clue to its class: a page is found only if the variable is
    // named after it.
    const wxString className = ToCamelCase(variable);
    const ProjectEnvironment env = m_mainFrame->GetSelectedEnvironment();
    SourceLocation location;
    // The choice of index must match the one in GoToDeclaration, or a class name and a call on its
    // variable would lead to different folders.
    if (IsRubyFile(m_filePath) && HasOwnPagesFolder(env)) {
        Print(m_mainFrame, "Special Env: " + env.name + " with different pages dir: " + env.pagesDir);
        location = Lookup(ReadEnvironmentPageClasses(*project, env), className);
    } else {
        location = Lookup(project->pageClasses, className);
    }
    GoToMethodInPageFile(project, location, method);
}

void ScriptEditor::GoToMethodInPageFile(Project* project, const SourceLocation& location, const wxString& method)
{
    if (!project || location.path.empty())
        return;
    const std::vector<ProjectFile*> models = project->GetProjectFiles();
    // Paths are compared as plain strings, so the index and the project's file list must spell
    // them the same way.
    auto found = std::find_if(models.begin(), models.end(),
                              [&](const ProjectFile* model) { return model->m_path == location.path; });
    // A page class read from an environment's folder can lack a project file; nothing is opened in
    // that case.
    if (found == models.end())
        return;
    const ProjectFile* model = *found;
    const int line = model->GetFunctionLine(method);
    // Results below 1 mean that the file does not define the method.
    if (line >= 1) {
        // The caret lands on the method's name: past "def" in Ruby and
        // Python, one word in JavaScript.
        OpenAndStepRight(model->m_path, line, IsJavaScriptFile(m_filePath) ? 1 : 2);
        return;
    }
    // Only Ruby pages can gain methods through included modules; for other languages the search
    // ends with the page's own file.
    if (!IsRubyPageFile(location.path))
        return;
    const RubyPageFile page(project, location.path);
    Print(m_mainFrame, wxString::Format("Page Modules: %zu", page.m_includes.size()));
    // A copy: opening a file may change the project's models.
    const std::map<wxString, ProjectFile*> classes = project->GetClassFileMap();
    // Modules are tried in the order in which the page lists them, and the first that defines the
    // method is opened.
    for (const wxString& module : page.m_includes) {
        auto it = classes.find(module);
        if (it == classes.end() || !it->second)
            continue;
        const int moduleLine = it->second->GetFunctionLine(method);
        if (moduleLine >= 1) {
            OpenAndStepRight(it->second->m_path, moduleLine, 2);
            return;
        }
    }
}

void ScriptEditor::GoToHelperFunction(const wxString& name)
{
    Project* project = GetProject();
    if (!project)
        return;
    // Completion items hold UTF-8 strings, so the name is converted once and compared in that
    // form.
    const std::string wanted = ToUtf8(name);
    // A copy: opening a file may rebuild the project's helper list.
    const std::vector<AutoCompleteItem> helpers = project->helperFunctions;
    for (const AutoCompleteItem& helper : helpers) {
        if (helper.displayText != wanted)
            continue;
        const wxString path = FromUtf8(helper.owner);
        if (!wxFileName::FileExists(path))
            continue;
        // Every file model keeps 0-based lines.
        OpenAndStepRight(path, helper.line + 1, 1);
    }
}

/*
 * Fills pop-up lists of page classes, call texts, model members and snippets, and puts the picked
 * page class or snippet into the editor. Each constructor passes its items to the base, then calls
 * UpdateList itself. Each FillList turns the entries that pass the filter into two parallel
 * arrays, row texts and icons. The two InsertSelected methods read the chosen row's text back, so
 * what FillList writes there is also their input; they replace the text from m_startPosition to
 * the caret and end with Dismiss.
 */
#include "views/editor/InsertDialogs.h"

#include "executors/RunProgress.h" // PadRight
#include "helpers/files/IOUtils.h"
#include "helpers/text/TextMatch.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/ScriptEditor.h"

#include <wx/font.h>

#include <iostream>

namespace {

// The rows of a call-text pop-up: each kept item's call text with the icon.
bool FillCallTextRows(const std::vector<AutoCompleteItem>& items, const wxString& icon, wxArrayString& texts,
                      wxArrayString& icons, const wxString& filter)
{
    // The filter is looked for in the display text while the row shows the call text, so a row
    // need not contain what was typed.
    const wxString lower = filter.Lower();
    for (const AutoCompleteItem& item : items)
        if (ContainsIgnoringCase(FromUtf8(item.displayText), lower)) {
            texts.Add(FromUtf8(item.callText));
            icons.Add(icon);
        }
    // Says whether there were items at all, not whether one passed the filter: three items and a
    // filter that keeps none still give true.
    return !items.empty();
}

// The line that creates a page object of the class in the project's
// framework, with its line end; empty without a project.
wxString CreationLine(const Project* project, const wxString& className, const wxString& variable)
{
    if (!project)
        return wxEmptyString;
    // The syntax framework decides first, whatever its case; the test framework counts only when
    // none of the three names matches. For class LoginPage and variable login_page, "Mocha" gives
    // "let login_page = new LoginPage(driver);", while a project that matches nothing gives
    // "login_page = LoginPage.new(driver)".
    const wxString syntax = project->syntaxFramework.Lower();
    wxString line;
    if (syntax == "pytest")
        line = variable + " = " + className + "(self.driver)";
    else if (syntax == "mocha")
        line = "let " + variable + " = new " + className + "(driver);";
    else if (syntax == "playwrighttest")
        line = "let " + variable + " = new " + className + "(page);";
    else if (project->testFramework == "Watir")
        line = variable + " = " + className + ".new(browser)";
    else
        line = variable + " = " + className + ".new(driver)";
    return line + "\n";
}

} // namespace

// ---- Page classes ----

InsertPageClassDialog::InsertPageClassDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                             const std::vector<AutoCompleteItem>& pageClasses,
                                             const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, pageClasses, typedText, ItemList::PageClasses)
{
    UpdateList(typedText);
}

wxString InsertPageClassDialog::GetIconName(const wxString&)
{
    return "source_page.png";
}

bool InsertPageClassDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    const wxString lower = filter.Lower();
    for (const AutoCompleteItem& item : m_pageClasses)
        if (Keeps(lower, item.displayText)) {
            // InsertSelected takes this row text as the class name, so nothing may be added to it
            // for display.
            texts.Add(FromUtf8(item.displayText));
            icons.Add(GetIconName(texts.Last()));
        }
    return !m_pageClasses.empty();
}

// Swaps the typed text for a line that creates the page object, then adds the variable's name on
// the following line when m_appendVariable is set.
void InsertPageClassDialog::InsertSelected()
{
    const int selected = SelectedRowToInsert();
    if (selected == wxNOT_FOUND)
        return;
    const wxString className = m_list->GetString(static_cast<size_t>(selected));
    std::cout << "Class name => " << ToUtf8(className) << std::endl;
    const wxString variable = ToSnakeCase(className);
    const wxString creation = CreationLine(m_editor->GetProject(), className, variable);

    // Removal, creation line and variable form one undo step; the matching EndUndoAction must be
    // reached on every path from here.
    m_editor->BeginUndoAction();
    const int lineStart = m_editor->PositionFromLine(m_editor->LineFromPosition(m_startPosition));
    const wxString before = m_editor->GetTextRange(lineStart, m_startPosition);
    // Trim changes the string it is called on, hence the copies of before. The difference in
    // length is the indent: "    expect_page " has 16 characters, 12 once trimmed on the left, so
    // leading is the first 4.
    const wxString leading = before.Mid(0, before.length() - wxString(before).Trim(false).length());
    int from = m_startPosition;
    // After expect_page the whole statement gives way, not just the typed text: in "
    // expect_page Lo" the removal starts at column 4 instead of 16. The indent stays for the new
    // line. Editor positions count bytes, so the indent is measured in UTF-8.
    if (wxString(before).Trim(false).StartsWith("expect_page"))
        from = lineStart + static_cast<int>(ToUtf8(leading).size()); // the line's first non-blank
    m_editor->SetTargetStart(from);
    m_editor->SetTargetEnd(m_editor->GetCurrentPos());
    m_editor->ReplaceTarget(wxEmptyString);
    // AddText writes at the caret, so the caret goes to where the removed text began.
    m_editor->GotoPos(from);
    if (!creation.empty()) {
        m_editor->AddText(creation);
        // The added text ended in a line end, so the caret is on the next line; the editor handles
        // that new line before the variable is written there.
        m_editor->OnNewLineAdded();
    }
    if (m_appendVariable)
        m_editor->AddText(variable);
    m_editor->EndUndoAction();
    Dismiss();
}

// ---- Page methods and helper functions ----

InsertPageMethodDialog::InsertPageMethodDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                               const std::vector<AutoCompleteItem>& items, const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, items, typedText)
{
    UpdateList(typedText);
}

wxString InsertPageMethodDialog::GetIconName(const wxString&)
{
    return "function.png";
}

bool InsertPageMethodDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    return FillCallTextRows(m_callTextItems, GetIconName(wxEmptyString), texts, icons, filter);
}

InsertHelperMethodDialog::InsertHelperMethodDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                                   const std::vector<AutoCompleteItem>& items,
                                                   const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, items, typedText)
{
    UpdateList(typedText);
}

wxString InsertHelperMethodDialog::GetIconName(const wxString&)
{
    return "file_helper.png";
}

bool InsertHelperMethodDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    return FillCallTextRows(m_callTextItems, GetIconName(wxEmptyString), texts, icons, filter);
}

// ---- Framework members ----

InsertFrameworkMethodDialog::InsertFrameworkMethodDialog(ScriptEditor* editor, const wxPoint& position,
                                                         int startPosition, const std::vector<AutoCompleteItem>& items,
                                                         const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, items, typedText)
{
    // Bound after the base's handler, so it runs first and ends the event.
    m_list->Bind(wxEVT_LISTBOX, [](wxCommandEvent&) {});
    // The typed text goes to the base only; it is not used as the first filter here.
    UpdateList(wxEmptyString);
}

wxString InsertFrameworkMethodDialog::GetIconName(const wxString&)
{
    return "node-select-next.png";
}

bool InsertFrameworkMethodDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    return FillCallTextRows(m_callTextItems, GetIconName(wxEmptyString), texts, icons, filter);
}

// ---- Model members ----

InsertModelMemberDialog::InsertModelMemberDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                                 const std::vector<AutoCompleteItem>& items,
                                                 const std::vector<ModelMember>& members, const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, items, typedText)
{
    // The base was given the items but not the members. FillList reads m_modelMembers, so they
    // must be stored before the list is filled.
    m_modelMembers = members;
    UpdateList(wxEmptyString);
}

wxString InsertModelMemberDialog::GetIconName(const wxString&)
{
    return "function.png";
}

bool InsertModelMemberDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    const wxString lower = filter.Lower();
    for (const ModelMember& member : m_modelMembers)
        if (Keeps(lower, member.name)) {
            texts.Add(FromUtf8(member.name));
            icons.Add("16_file_commander.png");
        }
    return !m_modelMembers.empty();
}

// ---- Snippets ----

InsertSnippetDialog::InsertSnippetDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                         const std::vector<Snippet>& snippets, const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, snippets, typedText)
{
    // A fixed-width font lets the padded prefixes in the rows line up.
    m_list->SetFont(wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString));
    UpdateList(typedText);
}

wxString InsertSnippetDialog::GetIconName(const wxString&)
{
    return "source_page.png";
}

bool InsertSnippetDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    const wxString lower = filter.Lower();
    for (const Snippet& snippet : m_snippets) {
        const std::string prefix = ToUtf8(snippet.GetPrefix());
        // Only the prefix is matched; words from the description do not find a snippet.
        if (!Keeps(lower, prefix))
            continue;
        // InsertSelected cuts the prefix back out of this row at the dash, so the two must change
        // together. Prefix "if" with description "If block" gives "if    - If block".
        texts.Add(FromUtf8(PadRight(prefix, 5)) + " - " + snippet.GetDescription());
        icons.Add("arrow-000-small.png");
    }
    return !m_snippets.empty();
}

// Completes the typed text to the snippet's full prefix and leaves the expansion itself to the
// editor.
void InsertSnippetDialog::InsertSelected()
{
    const int selected = SelectedRowToInsert();
    if (selected == wxNOT_FOUND)
        return;
    // The part before the first dash, without its padding: "if    - If block" gives "if".
    const wxString prefix = m_list->GetString(static_cast<size_t>(selected)).BeforeFirst('-').Trim(true).Trim(false);
    if (!prefix.empty()) {
        m_editor->SetTargetStart(m_startPosition);
        m_editor->SetTargetEnd(m_editor->GetCurrentPos());
        m_editor->ReplaceTarget(prefix);
        // The caret goes right behind the prefix before the expansion is asked for, counted in
        // bytes: from position 20, "if" puts it at 22.
        m_editor->GotoPos(m_startPosition + static_cast<int>(ToUtf8(prefix).size()));
        // The first stop follows once the expansion has landed.
        m_editor->ExpandSnippet();
    }
    Dismiss();
}

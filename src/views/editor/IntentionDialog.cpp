/*
 * Offers the intentions it was handed as rows of text and carries out the chosen one in two steps:
 * the row is parsed back into a choice, then one of two creators runs. Both creators put their
 * edit through a CheckedRewrite, and what follows it (opening the page file, saving the page tab)
 * sits in the callback given to Run. Those callbacks hold copies and weak references instead of
 * the dialog, since the pop-up is dismissed before the rewrite starts.
 */
#include "views/editor/IntentionDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/app/LoggedReasons.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/IntentionRules.h"
#include "models/CodeInsertionIntoFiles.h"
#include "models/Project.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/filename.h>

#include <iostream>

// The list is filled here and not left to the base constructor, because virtual calls reach this
// class's FillList and GetIconName only once the base part is complete.
IntentionDialog::IntentionDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                                 const std::vector<Intention>& intentions, const wxString& typedText)
    : BaseAutoCompleteDialog(editor, position, startPosition, intentions, typedText)
{
    m_list->SetFont(wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString));
    SetSize(kWidth, kHeight);
    UpdateList(typedText);
}

wxString IntentionDialog::GetIconName(const wxString&)
{
    return "light-bulb.png";
}

// Adds text and icon in pairs, so both arrays keep the same indexes. The result tells whether
// there are intentions at all, not whether a row passed the filter: with two intentions and a
// filter matching neither, no row is added and the result is still true.
bool IntentionDialog::FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter)
{
    const wxString lower = filter.Lower();
    for (const Intention& intention : m_intentions) {
        const std::string row = IntentionRowText(intention);
        if (!Keeps(lower, row))
            continue;
        texts.Add(FromUtf8(row));
        icons.Add(GetIconName(wxString()));
    }
    return !m_intentions.empty();
}

void IntentionDialog::InsertSelected()
{
    const int selected = m_list->GetSelection();
    if (selected == wxNOT_FOUND || !m_mainFrame || !m_mainFrame->GetProject())
        return;
    // The row's text is parsed, not its index used, because filtering shifts the rows: if only the
    // third intention is kept, it is row 0. IntentionRowText and ParseIntentionRow must therefore
    // agree on the format.
    const IntentionChoice choice = ParseIntentionRow(ToUtf8(m_list->GetString(static_cast<size_t>(selected))));
    if (choice.kind == IntentionChoice::Kind::CreateClass)
        CreatePageClass(choice.className);
    else if (choice.kind == IntentionChoice::Kind::CreatePageFunction)
        CreatePageFunction(choice.functionName, choice.className);
}

void IntentionDialog::CreatePageClass(const std::string& className)
{
    Project& project = *m_mainFrame->GetProject();
    const wxString name = FromUtf8(className);
    const wxString path = project.GetPagesDir(m_mainFrame->GetSelectedEnvironment()) + wxFILE_SEP_PATH +
                          ToSnakeCase(name) + FromUtf8(PageFileExtension(ToUtf8(project.syntaxFramework)));
    Dismiss();

    const wxString creationLine = FromUtf8(PageCreationLine(className, ToUtf8(project.testFramework)));
    int from = m_editor->GetSelectionStart();
    int to = m_editor->GetSelectionEnd();
    // With nothing selected the whole caret line is replaced, except its line break: a line of 12
    // bytes starting at position 40 gives the range 40 to 52. Its old indentation goes too, hence
    // the four spaces put before the creation line.
    if (from == to) {
        const int line = m_editor->GetCurrentLine();
        from = m_editor->PositionFromLine(line);
        to = m_editor->GetLineEndPosition(line);
    }
    // The creation line lands once the rewrite check has read the result;
    // the page file follows it.
    CheckedRewrite rewrite(_("Create Page Class"), m_mainFrame);
    rewrite.EditEditor(m_editor, {{from, to, "    " + creationLine}});
    MainFrameServices* mainFrame = m_mainFrame;
    // The weak reference turns null when the editor is destroyed, so a late warning has no parent
    // window instead of a dangling one.
    wxWeakRef<ScriptEditor> editor(m_editor);
    rewrite.Run([mainFrame, editor, path, name] {
        // Asked for again, as the project may have been closed by the time the callback runs; then
        // no page file is created.
        Project* project = mainFrame->GetProject();
        // A page file that exists already is the user's: it opens as it is.
        if (wxFileName::FileExists(path)) {
            if (!mainFrame->SelectEditorByFilePath(path))
                mainFrame->OpenFileInEditor(path, false);
            return;
        }
        wxString error;
        if (project && !mainFrame->CreateFileAndOpen(path, project->RenderPageTemplate(name), &error))
            ShowWarningMessage(editor.get(), wxString::Format("The page file \"%s\" was not written: %s", path, error),
                               "Warning");
    });
}

// An unknown class, a class without a path and a page file that is not Ruby are ruled out before
// Dismiss, so the pop-up stays open for them. Later failures happen with it already gone.
void IntentionDialog::CreatePageFunction(const std::string& functionName, const std::string& className)
{
    Project& project = *m_mainFrame->GetProject();
    const auto found = project.pageClasses.find(ToCamelCase(FromUtf8(className)));
    if (found == project.pageClasses.end() || found->second.path.empty())
        return;
    const wxString path = found->second.path;
    // The stub is Ruby: in any other page file it would be a syntax error.
    if (!IsRubyFile(path)) {
        m_mainFrame->PrintLine("A page function stub is Ruby; not written into " + path);
        return;
    }
    Dismiss();

    auto* pageEditor = dynamic_cast<ScriptEditor*>(m_mainFrame->FindEditorByFilePath(path));
    std::string argumentText;
    // The parsed choice supplies only the function and class names here, so the argument text is
    // fetched from the first intention that matches both. Without a match it stays empty.
    for (const Intention& intention : m_intentions)
        if (intention.kind == "create_page_function" && intention.functionName == functionName &&
            intention.className == className) {
            argumentText = intention.argumentText;
            break;
        }
    const std::string parameters = StubParameterList(functionName, argumentText);
    std::cout << "====> current_function_arguments " << parameters << std::endl;
    const wxString stub = FromUtf8(PageFunctionStub(functionName, parameters));
    const wxString name = FromUtf8(functionName);
    // Neither an open page tab nor a page file on disk: nothing to add to.
    if (!pageEditor && !wxFileName::FileExists(path))
        return;
    CheckedRewrite rewrite(_("Create Page Function"), m_mainFrame);
    wxString reason;
    if (!PlanFunctionInsertion(rewrite, *m_mainFrame, "page", path, stub, name, &reason)) {
        ShowWarningMessage(m_editor, wxString::Format("The function %s was not added to %s.\n%s", name, path, reason),
                           "Warning");
        return;
    }
    // Null when the page file has no open script tab, and null again if the tab is closed before
    // the callback runs; in both cases there is nothing to save.
    wxWeakRef<ScriptEditor> pageTab(pageEditor);
    rewrite.Run([pageTab] {
        if (pageTab)
            pageTab->Save(); // a failed save warns; the tab stays modified
    });
}

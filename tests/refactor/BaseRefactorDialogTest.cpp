// The refactoring dialog base: its shortcut, OK and Cancel, the preview it
// builds, the generated text it shows and the parameter operations.
#include "models/Project.h"
#include "refactor/RefactorDialogProbe.h"
#include "settings/AppConfig.h"
#include "support/UiDriver.h"

#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using testsupport::ListRows;
using testsupport::LoadedEditor;
using testsupport::ParameterDialogDriver;
using testsupport::PumpEvents;
using testsupport::RefactorDialogProbe;
using testsupport::RunModal;

namespace {

// A small spec whose third and fourth lines are the statements repeated below as the selection
// handed to the dialog.
const char* const kRubySpec = "describe \"login\" do\n"
                              "  it \"works\" do\n"
                              "    driver.find_element(:id, \"username\").send_keys(\"alice\")\n"
                              "    driver.find_element(:id, \"go\").click\n"
                              "  end\n"
                              "end\n";
// Indentation included, as a selection of whole lines would have it; the preview has to re-indent
// them.
const wxString kTyping = "    driver.find_element(:id, \"username\").send_keys(\"alice\")";
const wxString kClick = "    driver.find_element(:id, \"go\").click";

// Builds a key event by hand, turning each modifier bit into its flag, so a handler can be called
// without focus or a real keyboard.
wxKeyEvent KeyEvent(int code, int modifiers)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetAltDown((modifiers & wxMOD_ALT) != 0);
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    event.SetMetaDown((modifiers & wxMOD_META) != 0);
    return event;
}

} // namespace

// Calls the key handler directly with each combination, once with the refactoring succeeding and
// once with it failing.
TEST(BaseRefactorDialog, ShortcutAppliesAndOtherKeysGoOn)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    const struct {
        const char* what;
        int code;
        int modifiers;
        bool applies;
    } rows[] = {
        {"Alt+R", 'R', wxMOD_ALT, true},
        {"Alt+Shift+R", 'R', wxMOD_ALT | wxMOD_SHIFT, true},
        {"Meta+R", 'R', wxMOD_META, true},
        {"R", 'R', wxMOD_NONE, false},
        {"Ctrl+R", 'R', wxMOD_CONTROL, false},
        {"Alt+K", 'K', wxMOD_ALT, false},
    };
    for (const auto& row : rows) {
        for (bool succeeds : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (succeeds ? " succeeding" : " failing"));
            // A new dialog for each combination, so the count of applied refactorings starts
            // afresh.
            RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
            dialog.result = succeeds;
            bool skipped = false;
            const int code = RunModal(dialog, [&] {
                wxKeyEvent event = KeyEvent(row.code, row.modifiers);
                event.SetEventObject(&dialog);
                dialog.OnCharHook(event);
                // A skipped event is passed on to whatever would normally receive the key. The
                // shortcut must swallow its key and other keys must go on.
                skipped = event.GetSkipped();
                PumpEvents(50);
                // A successful shortcut has already closed the dialog, and ending a modal loop
                // that is no longer running is an error. In the other cases the dialog must be
                // closed here or the run would not return.
                if (dialog.IsModal())
                    dialog.EndModal(wxID_CANCEL);
            });
            EXPECT_EQ(dialog.applied, row.applies ? 1 : 0);
            EXPECT_EQ(skipped, !row.applies);
            // OK needs both the right key and a successful refactoring; a failed one leaves the
            // dialog open until the cancel above.
            EXPECT_EQ(code, row.applies && succeeds ? wxID_OK : wxID_CANCEL);
        }
    }
}

TEST(BaseRefactorDialog, RealKeysReachTheShortcutOrTheField)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    // Unlike the test above, these keys go through the system to the focused field. Alt+R has to
    // apply without leaving a letter behind, a plain R has to type one, and Ctrl+R has to do
    // neither.
    const struct {
        const char* what;
        int modifiers;
        int applied;
        const char* fieldAfter; // the name field once the key went in
    } rows[] = {
        {"Alt+R", wxMOD_ALT, 1, ""},
        {"Alt+Shift+R", wxMOD_ALT | wxMOD_SHIFT, 1, ""},
        {"R", wxMOD_NONE, 0, "r"},
        {"Ctrl+R", wxMOD_CONTROL, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
        dialog.result = false; // stays open: the field can be read
        wxString field;
        RunModal(dialog, [&] {
            // Keys go where the pointer is (no window manager gives the
            // dialog the focus), and a slow start may map the dialog late.
            testsupport::ClickOn(dialog.nameField);
            // Removes any text the field starts with, so what is read later came from the key
            // alone.
            dialog.nameField->Clear();
            // Asks for the focus again on each round until the field reports it, for up to 1.5
            // seconds. A key sent earlier could land in another window.
            EXPECT_TRUE(testsupport::PumpEventsUntil([&] {
                if (wxWindow::FindFocus() == dialog.nameField)
                    return true;
                dialog.nameField->SetFocus();
                return false;
            }, 1500));
            PumpEvents(100);
            wxUIActionSimulator sim;
            sim.Char('r', row.modifiers);
            // Stops as soon as either effect shows. Ctrl+R produces neither, so that row waits the
            // full second, which also gives a late effect time to appear.
            testsupport::PumpEventsUntil([&] { return dialog.applied > 0 || !dialog.nameField->IsEmpty(); }, 1000);
            field = dialog.nameField->GetValue();
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog.applied, row.applied);
        EXPECT_EQ(field, row.fieldAfter);
    }
}

// Sends the button events straight to the handlers. OK closes the dialog when the refactoring
// succeeds and leaves it open when it fails, and Cancel then ends it.
TEST(BaseRefactorDialog, OkAndCancel)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    for (bool succeeds : {true, false}) {
        RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
        dialog.result = succeeds;
        bool openAfterOk = false;
        const int code = RunModal(dialog, [&] {
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            dialog.OnOK(click);
            PumpEvents(50);
            // Read before the cancel, which would hide whether OK itself had closed the dialog.
            openAfterOk = dialog.IsModal();
            if (openAfterOk) {
                wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
                dialog.OnCancel(cancel);
            }
        });
        EXPECT_EQ(dialog.applied, 1);
        EXPECT_EQ(openAfterOk, !succeeds);
        EXPECT_EQ(code, succeeds ? wxID_OK : wxID_CANCEL);
    }
    RefactorDialogProbe base(loaded.editor, loaded.window.get(), {kTyping});
    EXPECT_FALSE(base.IsApplicable());
    // The qualified name bypasses any override in the probe and asks for the base class's own
    // answer.
    EXPECT_EQ(base.BaseRefactorDialog::GetFunctionName(), "");
}

TEST(BaseRefactorDialog, PreviewFontAndLanguage)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    Project project;
    // The syntax chooses the lexer: 22 for RSpec, Cucumber and no project, 3 for PlaywrightTest
    // and Mocha, 2 for both spellings of Pytest. With a project the points equal the configured
    // size, while the first row, without a project and at size 9, gives 13.
    const struct {
        const char* syntax; // empty: no project
        int fontSize;
        int lexer;
        int points;
    } rows[] = {
        {"", 9, 22, 13},           {"RSpec", 10, 22, 10},    {"Cucumber", 14, 22, 14},
        {"PlaywrightTest", 12, 3, 12}, {"Mocha", 12, 3, 12}, {"Pytest", 11, 2, 11}, {"PyTest", 11, 2, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.syntax);
        project.syntaxFramework = row.syntax;
        // Set before the dialog is built, since the preview is inspected straight after
        // construction.
        loaded.window->project = *row.syntax ? &project : nullptr;
        loaded.window->config.fontSize = row.fontSize;
        RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
        wxStyledTextCtrl* preview = dialog.GetPreview();
        EXPECT_EQ(preview->GetName(), "stcwindow");
        EXPECT_EQ(preview->GetLexer(), row.lexer);
        EXPECT_EQ(preview->StyleGetSize(wxSTC_STYLE_DEFAULT), row.points);
        EXPECT_EQ(preview->StyleGetFaceName(wxSTC_STYLE_DEFAULT), "Monospace");
        EXPECT_EQ(preview->GetMarginWidth(1), 0);
        EXPECT_EQ(preview->GetWrapMode(), wxSTC_WRAP_WORD);
        EXPECT_FALSE(preview->GetReadOnly());
    }
    // `project` is a local that is destroyed before the window, so the window must not be left
    // pointing at it.
    loaded.window->project = nullptr;
}

TEST(BaseRefactorDialog, IndentUnitFollowsTheConfiguration)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
    // The dialog stays the same while the width changes, so the unit has to be read from the
    // configuration on each call. Width 0 gives an empty string.
    for (int width : {0, 1, 4, 6}) {
        loaded.window->config.indentationSpaces = width;
        EXPECT_EQ(dialog.GetIndentUnit(), wxString(' ', width));
    }
}

TEST(BaseRefactorDialog, PreviewShowsTheReindentedDefinition)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping, kClick});
    // ChangeValue sends no text event, so the name reaches the preview through the calls that
    // follow, not through the field.
    dialog.nameField->ChangeValue("login_as");
    dialog.DetectParameters();
    // One row is found: the typed text becomes a parameter named after the "username" field, while
    // the locator strings stay in the code. The list shows names with a leading blank, which the
    // generated head does not have.
    EXPECT_EQ(ListRows(dialog.GetParameterList()),
              (std::vector<std::pair<wxString, wxString>>{{" username", "\"alice\""}}));
    // With a row in the list there is something to remove.
    EXPECT_TRUE(dialog.RemoveButton()->IsEnabled());
    // The bundle nests the body under the head, one indentation width in.
    EXPECT_EQ(dialog.GetPreview()->GetText(), "  def login_as(username)\n"
                                              "    driver.find_element(:id, \"username\").send_keys(username)\n"
                                              "    driver.find_element(:id, \"go\").click\n"
                                              "  end");
    // Edits in the preview are replaced by the next refresh.
    dialog.GetPreview()->AppendText("\n# mine");
    dialog.UpdatePreview();
    EXPECT_EQ(dialog.GetPreview()->GetText().Find("# mine"), wxNOT_FOUND);
}

// Takes a list through add, insert, update and remove, and checks after each step that the preview
// was rebuilt. It does so for both forms, the standalone function and the method.
TEST(BaseRefactorDialog, ParameterOperationsKeepTheFormAndFollowThePreview)
{
    LoadedEditor loaded("steps_test.js", "describe('a', function() {\n});\n");
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {"await driver.get(url);"});
    for (bool standalone : {true, false}) {
        SCOPED_TRACE(standalone);
        dialog.SetStandalone(standalone);
        // Rows from the first pass would otherwise still be there in the second.
        dialog.GetParameterList()->DeleteAllItems();
        // Whatever blanks come in, the list shows a single one before the name. The row inserted
        // at the front moves this one to index 1.
        dialog.AddParameter("  address", "url");
        dialog.InsertParameterAtFront("first", "\"f\"");
        // An empty name is kept as a row of its own and leaves an empty slot in the generated
        // head, after "address, ".
        dialog.AddParameter("", "\"e\"");
        EXPECT_EQ(ListRows(dialog.GetParameterList()),
                  (std::vector<std::pair<wxString, wxString>>{{" first", "\"f\""}, {" address", "url"}, {" ", "\"e\""}}));
        // The standalone function receives the driver as its first parameter, while the method
        // reaches it through `this` and its head lists just the rows.
        const wxString head = standalone ? "async function go(driver, first, address, ) {"
                                         : "async go(first, address, ) {";
        // Trims the left side, so the check does not depend on how deep the definition is
        // indented.
        EXPECT_TRUE(wxString(dialog.GetPreview()->GetText()).Trim(false).StartsWith(head))
            << dialog.GetPreview()->GetText();
        // The row's value "url" occurs in the statement and is replaced by the parameter's name.
        EXPECT_NE(dialog.GetPreview()->GetText().Find(standalone ? "await driver.get(address);"
                                                                 : "await this.driver.get(address);"),
                  wxNOT_FOUND);

        dialog.UpdateParameter(1, "where", "url");
        EXPECT_EQ(dialog.GetParameterList()->GetItemText(1, 0), " where");
        EXPECT_NE(dialog.GetPreview()->GetText().Find("get(where)"), wxNOT_FOUND);

        dialog.GetParameterList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Lets the selection event arrive, since its handler records the row that the removal
        // relies on.
        PumpEvents(50);
        EXPECT_EQ(dialog.GetParameterList()->GetRememberedIndex(), 1);
        wxCommandEvent click(wxEVT_BUTTON);
        dialog.OnRemoveParameter(click);
        EXPECT_EQ(ListRows(dialog.GetParameterList()).size(), 2u);
        // With the row gone nothing replaces the value any more, so the original "url" is back in
        // the statement.
        EXPECT_NE(dialog.GetPreview()->GetText().Find("get(url)"), wxNOT_FOUND);
        EXPECT_TRUE(dialog.RemoveButton()->IsEnabled());
    }
}

// The last argument builds the probe without a parameter list. Each operation then has to return
// without touching the preview.
TEST(BaseRefactorDialog, WithoutAListTheParameterOperationsDoNothing)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping}, false);
    // Refreshed first, so the text compared at the end is a finished preview and not one still to
    // be filled.
    dialog.UpdatePreview();
    const wxString before = dialog.GetPreview()->GetText();
    // The value occurs in the selected statement, so a parameter taken over by mistake would
    // change the preview.
    dialog.AddParameter("a", "\"alice\"");
    dialog.InsertParameterAtFront("b", "\"alice\"");
    dialog.UpdateParameter(0, "c", "\"alice\"");
    dialog.DetectParameters();
    EXPECT_EQ(dialog.GetPreview()->GetText(), before);
    EXPECT_FALSE(dialog.RemoveButton()->IsEnabled());
    EXPECT_TRUE(dialog.GetParameters().empty());
}

TEST(ParameterListCtrl, RowsAndRemoval)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    // Parent windows delete their children, so neither the panel nor the list is freed here.
    auto* holder = new wxPanel(loaded.window.get(), wxID_ANY, wxDefaultPosition, wxSize(500, 80));
    auto* list = new ParameterListCtrl(holder);
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT) && list->HasFlag(wxLC_SINGLE_SEL) && list->HasFlag(wxLC_HRULES));
    wxListItem heading;
    // GetColumn fills in just the fields named by the mask, so without it the heading text would
    // stay empty.
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "Parameter Name");
    list->GetColumn(1, heading);
    EXPECT_EQ(heading.GetText(), "Parameter Value");
    EXPECT_EQ(list->GetColumnWidth(0), 175);
    EXPECT_EQ(list->GetColumnWidth(1), 300);

    // Mixed leading blanks and tabs shrink to one blank in the row, and GetParameter returns the
    // name without it.
    list->AddParameter(" \t  name", "\"v\"");
    list->AddParameter("b", "");
    EXPECT_EQ(list->GetItemText(0, 0), " name");
    EXPECT_EQ(list->GetParameter(0), std::make_pair(wxString("name"), wxString("\"v\"")));

    // Nothing selected: nothing removed, whatever is remembered.
    list->SetRememberedIndex(0);
    list->RemoveSelectedParameter();
    EXPECT_EQ(list->GetItemCount(), 2);
    // Selected, but the remembered index is outside the list.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The list has rows 0 and 1, so -1 and 2 are the nearest indexes outside on either side.
    for (long outside : {-1L, 2L}) {
        list->SetRememberedIndex(outside);
        list->RemoveSelectedParameter();
        EXPECT_EQ(list->GetItemCount(), 2);
    }
    // Row 1 is selected but row 0 is remembered, and row 0 goes. The selection merely permits a
    // removal; the remembered index decides which row it is.
    list->SetRememberedIndex(0);
    list->RemoveSelectedParameter();
    EXPECT_EQ(ListRows(list), (std::vector<std::pair<wxString, wxString>>{{" b", ""}}));
    // The index is not reset by the removal and now refers to the row that moved up.
    EXPECT_EQ(list->GetRememberedIndex(), 0);
    // An update of a row that is gone changes nothing.
    list->UpdateParameter(3, "x", "y");
    EXPECT_EQ(ListRows(list), (std::vector<std::pair<wxString, wxString>>{{" b", ""}}));
}

// The constructor's arguments decide the mode: none or a name and value open it for adding, and a
// row index before them opens it for updating. The inner blocks destroy each dialog before the
// next one opens on the same parent.
TEST(AddParameterDialog, ThreeWaysToOpen)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
    {
        AddParameterDialog empty(&dialog, loaded.window.get());
        EXPECT_FALSE(empty.IsUpdateMode());
        EXPECT_EQ(empty.GetNameField()->GetValue(), "");
        EXPECT_EQ(empty.GetValueField()->GetValue(), "");
        EXPECT_EQ(empty.GetOkButton()->GetLabel(), "OK");
        EXPECT_EQ(empty.GetParent(), &dialog);
    }
    {
        AddParameterDialog filled(&dialog, loaded.window.get(), "n", "\"v\"");
        EXPECT_FALSE(filled.IsUpdateMode());
        EXPECT_EQ(filled.GetNameField()->GetValue(), "n");
        EXPECT_EQ(filled.GetValueField()->GetValue(), "\"v\"");
    }
    {
        AddParameterDialog update(&dialog, loaded.window.get(), 0, "n", "\"v\"");
        EXPECT_TRUE(update.IsUpdateMode());
        EXPECT_EQ(update.GetOkButton()->GetLabel(), "Update");
        EXPECT_EQ(update.GetTitle(), "Update Parameter");
        EXPECT_EQ(update.GetValueField()->GetValue(), "\"v\"");
    }
}

// Goes the whole way a user would: select text in the preview, press Add, type a name and press
// OK, once appending and once inserting at the front.
TEST(AddParameterDialog, AddButtonTakesThePreviewSelectionAndOkAddsTheRow)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kClick, kTyping});
    dialog.nameField->ChangeValue("login_as");
    dialog.UpdatePreview();
    const struct {
        bool front;
        const char* head;
    } rows[] = {{false, "def login_as(username, user)"}, {true, "def login_as(user, username)"}};
    for (const auto& row : rows) {
        dialog.GetParameterList()->DeleteAllItems();
        // Bound to "go", the value in the click statement, so "alice" stays in the preview as the
        // text to select next.
        dialog.AddParameter("username", "\"go\"");
        wxStyledTextCtrl* preview = dialog.GetPreview();
        const int at = preview->GetText().Find("\"alice\"");
        ASSERT_NE(at, wxNOT_FOUND);
        // The value with its quotes is 7 characters long. The position from Find can serve as an
        // editor position because the text is plain ASCII, where characters and bytes agree.
        preview->SetSelection(at, at + 7);
        wxString shownName, shownValue;
        RunModal(dialog, [&] {
            // Set up before the click, because the second dialog is modal and has to be filled in
            // and closed while it is open.
            ParameterDialogDriver driver([&](AddParameterDialog& parameter) {
                shownName = parameter.GetNameField()->GetValue();
                shownValue = parameter.GetValueField()->GetValue();
                parameter.GetNameField()->SetFocus();
                wxUIActionSimulator sim;
                // The leading blanks are typed on purpose: the generated head has to show "user"
                // without them.
                sim.Text("  user");
                PumpEvents(100);
                parameter.GetInsertToFrontBox()->SetValue(row.front);
                testsupport::ClickOn(parameter.GetOkButton());
            });
            testsupport::ClickOn(dialog.AddButton());
            // Waits up to five seconds for the second dialog to have been handled; closing the
            // first one earlier would take away its parent.
            testsupport::PumpEventsUntil([&] { return driver.seen; }, 5000);
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(shownName, "");
        // The selected text arrives as the value, while the name is left for the user to fill in.
        EXPECT_EQ(shownValue, "\"alice\"");
        EXPECT_EQ(dialog.GetParameterList()->GetItemCount(), 2);
        EXPECT_NE(dialog.GetPreview()->GetText().Find(row.head), wxNOT_FOUND) << dialog.GetPreview()->GetText();
        // The new parameter replaces the selected value in the statement, wherever it stands in
        // the head.
        EXPECT_NE(dialog.GetPreview()->GetText().Find("send_keys(user)"), wxNOT_FOUND);
    }
}

TEST(AddParameterDialog, ActivatingARowUpdatesItInPlace)
{
    LoadedEditor loaded("login_spec.rb", kRubySpec);
    RefactorDialogProbe dialog(loaded.editor, loaded.window.get(), {kTyping});
    dialog.nameField->ChangeValue("login_as");
    // Its value does not occur in the statement, so it changes just the head. Being there first,
    // it puts the detected "username" at index 1, and a mix-up of rows would show.
    dialog.AddParameter("first", "\"x\"");
    dialog.DetectParameters();
    wxString title, shownName;
    RunModal(dialog, [&] {
        ParameterDialogDriver driver([&](AddParameterDialog& update) {
            title = update.GetTitle();
            shownName = update.GetNameField()->GetValue();
            update.GetNameField()->ChangeValue("who");
            update.GetInsertToFrontBox()->SetValue(true); // ignored when updating
            testsupport::ClickOn(update.GetOkButton());
        });
        ParameterListCtrl* list = dialog.GetParameterList();
        // The Return key below goes to the focused window, so the list has to hold the focus.
        list->SetFocus();
        // Return activates the focused item, and setting the selection alone would not move the
        // focus to row 1.
        list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        PumpEvents(100);
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        testsupport::PumpEventsUntil([&] { return driver.seen; }, 5000);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(title, "Update Parameter");
    EXPECT_EQ(shownName, "username");
    // The row keeps its place and its value; just the name changes, in spite of the ticked front
    // box.
    EXPECT_EQ(ListRows(dialog.GetParameterList()),
              (std::vector<std::pair<wxString, wxString>>{{" first", "\"x\""}, {" who", "\"alice\""}}));
    EXPECT_NE(dialog.GetPreview()->GetText().Find("def login_as(first, who)"), wxNOT_FOUND);
}

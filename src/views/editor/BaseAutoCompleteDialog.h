#pragma once
// The small borderless pop-up an editor opens below its caret to offer a
// filtered list of things to insert there. The keyboard stays in the
// editor: the editor hands each key press to its shown pop-ups first
// (HandleKey), and the pop-up filters its rows as the user types. The base
// owns the list, the layout, the filtering cycle, the keys, the insertion
// of a call text with its call tip; a subclass chooses its rows.
#include "language/Intention.h"
#include "language/Snippet.h"
#include "helpers/values/AutoCompleteItem.h"
#include "models/ModelMember.h"

#include <wx/arrstr.h>
#include <wx/popupwin.h>

#include <string>
#include <utility>
#include <vector>

class ImageListBox;
class MainFrameServices;
class ScriptEditor;
class wxCommandEvent;
class wxInitDialogEvent;
class wxKeyEvent;

class BaseAutoCompleteDialog : public wxPopupTransientWindow {
public:
    // Which list the items fill.
    enum class ItemList { CallText, PageClasses };

    BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                           const std::vector<AutoCompleteItem>& items, const wxString& typedText,
                           ItemList list = ItemList::CallText);
    BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                           const std::vector<Intention>& intentions, const wxString& typedText);
    BaseAutoCompleteDialog(ScriptEditor* editor, const wxPoint& position, int startPosition,
                           const std::vector<Snippet>& snippets, const wxString& typedText);
    ~BaseAutoCompleteDialog() override;

    // The icon file name of a row.
    virtual wxString GetIconName(const wxString& itemText);
    // Rows and their icons for the filter; false when the pop-up has no
    // items at all.
    virtual bool FillList(wxArrayString& texts, wxArrayString& icons, const wxString& filter);
    // Inserts the selected row into the editor.
    virtual void InsertSelected();

    // Rebuilds the rows; hides the pop-up (it stays alive) while no row is
    // kept, dismisses it when it has no items.
    void UpdateList(const wxString& filter);
    // One key press the editor saw; true when the editor goes on with the
    // key. `typedText` is the word before the caret plus the typed
    // character when that is a letter, a digit, "$", "@" or "_".
    bool HandleKey(wxKeyEvent& event, const wxString& typedText);
    // Highlights the next parameter of the call tip (after a typed ",").
    void HighlightNextParameter();
    void SelectNextItem();
    void SelectPreviousItem();

    // Neither the pop-up nor its list ever takes the keyboard.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // Shown as a plain pop-up window, without the pointer grab the transient
    // window's own Show takes on GTK: keys and clicks stay with the editor.
    bool Show(bool show = true) override;

    ImageListBox* GetList() const { return m_list; }
    int GetStartPosition() const { return m_startPosition; }
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }
    ScriptEditor* GetEditor() const { return m_editor; }
    const std::vector<std::string>& GetCallTipParameters() const { return m_callTipParameters; }
    int GetNextParameter() const { return m_nextParameter; }
    // The byte range of the call tip highlighted last; (-1, -1) before any.
    std::pair<int, int> GetHighlightRange() const { return m_highlight; }

    // The row size the layout counts with; the size of nine rows stands for
    // ten or more items.
    static constexpr int kRowHeight = 19;
    static constexpr int kWidth = 320;
    static constexpr int kExtraHeight = 36;
    static constexpr int kMaxSizedRows = 9;

protected:
    // True when the text from the start position to the caret may be
    // replaced: the caret is at or after the start and the text between is
    // a word (letters, digits, "_", "$", "@"). A key the pop-up passed on
    // (Home, a click) may have moved the caret away; the insertion then
    // dismisses instead of deleting text the user did not type.
    bool CanReplaceTypedWord() const;
    // The selected row an insertion works on: -1 when none is selected, and
    // -1 (the pop-up dismissed) when the typed word may not be replaced.
    int SelectedRowToInsert();
    // The kept-or-not rule of every FillList.
    // True when the row's text holds the filter, case ignored (TextMatch.h).
    static bool Keeps(const wxString& filter, const std::string& matchText);

    MainFrameServices* m_mainFrame = nullptr; // not owned
    ScriptEditor* m_editor = nullptr;         // not owned
    int m_startPosition = 0;
    std::vector<AutoCompleteItem> m_callTextItems;
    std::vector<ModelMember> m_modelMembers;
    std::vector<AutoCompleteItem> m_pageClasses;
    std::vector<Intention> m_intentions;
    std::vector<Snippet> m_snippets;
    std::vector<std::string> m_callTipParameters;
    int m_nextParameter = 0;
    ImageListBox* m_list = nullptr;

private:
    // Construction steps shared by the overloads; `count` items sizes it.
    void Build(const wxPoint& position, size_t count);
    void OnListSelected(wxCommandEvent& event);
    void OnInit(wxInitDialogEvent& event);

    std::pair<int, int> m_highlight{-1, -1};

    wxDECLARE_EVENT_TABLE();
};

// Hides the pop-up now and destroys it once the current event is handled:
// it may be inside one of its own handlers.
void DestroyPopupLater(BaseAutoCompleteDialog* popup);

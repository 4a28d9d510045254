#pragma once
// A minimal refactoring dialog over a real editor in a fake main window: a
// name field, a parameter list, a preview and the add and remove buttons,
// built the way the extract dialogs build theirs. Its apply counts calls
// and answers what the test says.
#include "refactor/AddParameterDialog.h"
#include "refactor/BaseRefactorDialog.h"
#include "refactor/ParameterListCtrl.h"
#include "support/UiDriver.h"
#include "views/editor/EditorFixture.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

// Layouts with every handler, kept for the whole run (the fake main window
// has no resources of its own).
inline wxXmlResource* LayoutResources()
{
    static wxXmlResource* resources = [] {
        auto* made = new wxXmlResource();
        made->InitAllHandlers();
        return made;
    }();
    return resources;
}

class RefactorDialogProbe : public BaseRefactorDialog {
public:
    RefactorDialogProbe(ScriptEditor* editor, MainFrameServices* mainFrame, std::vector<wxString> lines,
                        bool withList = true)
        : BaseRefactorDialog(editor, mainFrame)
    {
        if (auto* fake = dynamic_cast<FakeMainFrame*>(mainFrame); fake && !fake->xmlResource)
            fake->xmlResource = LayoutResources();
        Create(GetMainWindow(), wxID_ANY, "probe", wxDefaultPosition, wxSize(640, 420));
        m_selectedLines = std::move(lines);
        nameField = new wxTextCtrl(this, wxID_ANY, "go");
        auto* listWindow = new wxPanel(this);
        listWindow->SetSize(600, 80);
        if (withList) {
            m_parameterList = new ParameterListCtrl(listWindow);
            auto* listSizer = new wxBoxSizer(wxVERTICAL);
            listSizer->Add(m_parameterList, 1, wxEXPAND);
            listWindow->SetSizer(listSizer);
        }
        auto* previewPanel = new wxPanel(this);
        m_preview = CreatePreviewEditor(previewPanel);
        m_addButton = new wxButton(this, wxID_ANY, "Add");
        m_removeButton = new wxButton(this, wxID_ANY, "Remove");
        m_removeButton->Disable();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(nameField, 0, wxEXPAND);
        sizer->Add(listWindow, 0, wxEXPAND);
        sizer->Add(previewPanel, 1, wxEXPAND);
        sizer->Add(m_addButton);
        sizer->Add(m_removeButton);
        SetSizer(sizer);
        Layout();
        m_addButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnAddParameter, this);
        m_removeButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnRemoveParameter, this);
        if (m_parameterList) {
            m_parameterList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &BaseRefactorDialog::OnParameterActivated,
                                  static_cast<BaseRefactorDialog*>(this));
            m_parameterList->Bind(wxEVT_LIST_ITEM_SELECTED, &BaseRefactorDialog::OnParameterSelected,
                                  static_cast<BaseRefactorDialog*>(this));
        }
    }

    bool ApplyRefactoring() override
    {
        ++applied;
        return result;
    }
    wxString GetFunctionName() override { return nameField->GetValue(); }
    void SetStandalone(bool standalone) { m_standaloneForm = standalone; }
    wxButton* AddButton() const { return m_addButton; }
    wxButton* RemoveButton() const { return m_removeButton; }

    wxTextCtrl* nameField = nullptr;
    int applied = 0;
    bool result = true;
};

// The rows of a parameter list as (shown name, value).
inline std::vector<std::pair<wxString, wxString>> ListRows(const ParameterListCtrl* list)
{
    std::vector<std::pair<wxString, wxString>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
    return rows;
}

// Runs the dialog modally; `drive` runs once it is on the screen, and must
// end it. The code it ended with.
inline int RunModal(wxDialog& dialog, const std::function<void()>& drive)
{
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ADD_FAILURE() << "the dialog did not close";
        dialog.EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(testsupport::ScaledMs(20000));
    dialog.CallAfter([&] {
        PumpEventsUntil([&] { return dialog.IsShownOnScreen(); }, 5000);
        PumpEvents(150);
        drive();
    });
    return dialog.ShowModal();
}

// The parameter dialog the next action opens: `fill` runs inside its modal
// loop once it is up (it must end it), and gets the dialog.
class ParameterDialogDriver {
public:
    explicit ParameterDialogDriver(std::function<void(AddParameterDialog&)> fill)
        : m_input([this] { return m_watcher.Current() != nullptr; }, 150,
                  [this, fill] {
                      auto* dialog = dynamic_cast<AddParameterDialog*>(m_watcher.Current());
                      if (!dialog) {
                          ADD_FAILURE() << "not the parameter dialog: " << m_watcher.LastTitle().utf8_str();
                          m_watcher.Current()->EndModal(wxID_CANCEL);
                          return;
                      }
                      seen = true;
                      fill(*dialog);
                  })
    {
    }
    bool seen = false;

private:
    ModalWatcher m_watcher;
    LaterInput m_input;
};

} // namespace testsupport

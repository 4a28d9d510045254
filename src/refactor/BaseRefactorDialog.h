#pragma once
// The base of every refactoring dialog: the editor it changes, the main
// window, the statements it works on, the parameter list and preview of the
// extract dialogs, and the shared keys and buttons. The opening command
// constructs a dialog, asks IsApplicable, shows it modally, and
// ApplyRefactoring does the change.
#include <wx/dialog.h>
#include "models/GeneratedFunction.h"

#include <wx/listctrl.h>

#include <vector>

class MainFrameServices;
class ParameterListCtrl;
class ScriptEditor;
class wxButton;
class wxPanel;
class wxStyledTextCtrl;

// Ends the dialog with the code: its modal loop, or hides it when it is
// not modal.
void FinishDialog(wxDialog* dialog, int code);

class BaseRefactorDialog : public wxDialog {
public:
    // The window is not created here: each dialog loads its own layout into
    // it, with the main window as parent.
    BaseRefactorDialog(ScriptEditor* editor, MainFrameServices* mainFrame);
    ~BaseRefactorDialog() override;

    // Alt+R (Meta+R too; other modifiers may be down) applies; any other
    // key goes on to the focused control.
    virtual void OnCharHook(wxKeyEvent& event);
    virtual void CreateControls() {}
    virtual bool IsApplicable() { return false; }
    // Performs the change; true on success. On false the dialog stays open
    // (the dialog has told the user why).
    virtual bool ApplyRefactoring() = 0;
    virtual wxString GetFunctionName() { return wxString(); }

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // A styled preview in the panel, in the language of the open project.
    wxStyledTextCtrl* CreatePreviewEditor(wxPanel* panel);

    // ---- Generated function text ----
    // Blanks of one indentation step: the configured width, 2 without a
    // configuration.
    wxString GetIndentUnit() const;
    // The definition of the selected lines with the listed parameters
    // replaces the preview's text (edits made in it are lost).
    void UpdatePreview(bool standalone);
    // In this dialog's own form.
    void UpdatePreview() { UpdatePreview(m_standaloneForm); }
    // Re-indented by the editor's bundle, one indentation width in.
    wxString ReindentText(const wxString& text) const;
    // Appends the parameters found in the first five selected lines.
    void DetectParameters();

    // ---- Parameters ----
    void AddParameter(const wxString& name, const wxString& value);
    void InsertParameterAtFront(const wxString& name, const wxString& value);
    void UpdateParameter(long row, const wxString& name, const wxString& value);
    // The rows of the list in order; empty without a list.
    std::vector<FunctionParameter> GetParameters() const;
    // Why the function name or a listed parameter's name cannot stand in
    // code of the language, or empty when every one can.
    wxString RefuseNames(FunctionLanguage language, const wxString& functionName) const;
    void OnAddParameter(wxCommandEvent& event);
    void OnRemoveParameter(wxCommandEvent& event);
    void OnParameterSelected(wxListEvent& event);
    void OnParameterActivated(wxListEvent& event);

    const std::vector<wxString>& GetSelectedLines() const { return m_selectedLines; }
    ScriptEditor* GetEditor() const { return m_editor; }
    MainFrameServices* GetMainFrame() const { return m_mainFrame; }
    ParameterListCtrl* GetParameterList() const { return m_parameterList; }
    wxStyledTextCtrl* GetPreview() const { return m_preview; }
    // The window the dialog's layout is loaded under: the main window, or
    // the editor's top-level window without one.
    wxWindow* GetMainWindow() const;

protected:
    // The OK label with the shortcut named, unless it names one already.
    void AdvertiseShortcut(wxButton* ok);
    // Loads the named dialog of the layout file (below the resources'
    // "xrc" folder) into this dialog; false when it cannot.
    bool LoadLayout(const char* name, const char* file);
    // The statements: the editor's selection without trailing white space,
    // line by line, or else the caret line appended.
    void ReadSelectedLines();
    // Two or more statements, or one that holds more than white space.
    bool HasStatements() const;
    // A new, empty parameter list in the window, 80 pixels high, bound to
    // the parameter handlers.
    void CreateParameterList(wxWindow* window);
    // A function named enter_x or select_x renames a lone "param_name"
    // parameter to x, once per dialog.
    void NameParameterAfterFunction();

    std::vector<wxString> m_selectedLines;
    ScriptEditor* m_editor = nullptr;          // not owned
    MainFrameServices* m_mainFrame = nullptr;  // not owned
    ParameterListCtrl* m_parameterList = nullptr;
    wxStyledTextCtrl* m_preview = nullptr;
    wxButton* m_addButton = nullptr;
    wxButton* m_removeButton = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    bool m_applicable = false;
    // The function form of the generated text (JavaScript and TypeScript):
    // standalone, or a class member when false.
    bool m_standaloneForm = true;
    bool m_placeholderReplaced = false;
};

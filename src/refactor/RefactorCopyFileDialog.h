#pragma once
// Copy File: the current tab's file under a new name, opened at once as a
// new, unsaved editor tab with the source's current text (a page class
// renamed after the new file) and added to the project tree.
#include "refactor/BaseRefactorDialog.h"

class wxStaticText;
class wxTextCtrl;

class RefactorCopyFileDialog : public BaseRefactorDialog {
public:
    RefactorCopyFileDialog(ScriptEditor* editor, MainFrameServices* mainFrame, const wxString& sourcePath);

    void CreateControls() override;
    // The source exists on disk.
    bool IsApplicable() override;
    bool ApplyRefactoring() override;
    void OnBrowse(wxCommandEvent& event);

    // The tab opened for the copy; null until it is made.
    ScriptEditor* GetNewEditor() const { return m_newEditor; }
    wxStaticText* GetSourceLabel() const { return m_sourceLabel; }
    wxTextCtrl* GetFolderField() const { return m_folderField; }
    wxTextCtrl* GetNameField() const { return m_nameField; }
    wxButton* GetBrowseButton() const { return m_browseButton; }

private:
    void Warn(const wxString& message);

    wxString m_sourcePath;
    ScriptEditor* m_newEditor = nullptr; // not owned
    wxStaticText* m_sourceLabel = nullptr;
    wxTextCtrl* m_folderField = nullptr;
    wxTextCtrl* m_nameField = nullptr;
    wxString m_sourceFileName;
    wxButton* m_browseButton = nullptr;
    wxString m_pickedFolder; // the folder the user chose with Browse
};

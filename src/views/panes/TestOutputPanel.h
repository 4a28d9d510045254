#pragma once
// Runs one chosen test file outside the run views: the framework is picked
// from the file's extension and the run's output is printed when it ends.
#include <wx/panel.h>

#include <functional>

class MainFrameServices;
class TestExecutor;
class wxButton;
class wxTextCtrl;
class wxXmlResource;

class TestOutputPanel : public wxPanel {
public:
    // Asks the user for a file; false when cancelled.
    using FileChooser = std::function<bool(wxWindow* parent, wxString* path)>;

    TestOutputPanel(wxWindow* parent, MainFrameServices* owner, wxXmlResource* resources);

    // The executor for a test file, or none with the lower-case extension
    // that is not supported.
    static const TestExecutor* ChooseExecutor(const wxString& path, wxString* extension);

    wxTextCtrl* GetTestFileField() const { return m_testFile; }
    wxTextCtrl* GetOutputField() const { return m_output; }
    // Replaces the open-file dialog (the default) that Choose shows.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

private:
    void OnRun(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnChoose(wxCommandEvent& event);

    MainFrameServices* m_owner;
    wxTextCtrl* m_testFile = nullptr;
    wxTextCtrl* m_output = nullptr;
    wxButton* m_run = nullptr;
    FileChooser m_chooser;
};

#pragma once
// A real frame that is also the fake main window, holding an editor
// notebook: editors find it as the main window of their tab, as in the
// program, while the fake records what they ask of it.
#include "support/FakeMainFrame.h"
#include "views/panes/RunPanel.h"

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace testsupport {

class FakeMainWindow : public wxFrame, public FakeMainFrame {
public:
    FakeMainWindow() : wxFrame(nullptr, wxID_ANY, "main window", wxDefaultPosition, wxSize(900, 700))
    {
        notebook = new wxNotebook(this, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notebook, 1, wxEXPAND);
        SetSizer(sizer);
    }
    // Run tabs ask their main window about themselves while they go: they
    // go while the fake part of this window still lives (the toolkit would
    // destroy them only after it).
    ~FakeMainWindow() override { DestroyChildren(); }

    void TogglePauseOfCurrentRun() override
    {
        if (currentRunTab)
            currentRunTab->TogglePause();
    }

    wxNotebook* notebook = nullptr;
};

// Owns a FakeMainWindow and destroys it with the scope.
class FakeMainWindowHolder {
public:
    FakeMainWindowHolder() : m_window(new FakeMainWindow) {}
    ~FakeMainWindowHolder() { m_window->Destroy(); }
    FakeMainWindowHolder(const FakeMainWindowHolder&) = delete;
    FakeMainWindowHolder& operator=(const FakeMainWindowHolder&) = delete;
    FakeMainWindow* operator->() const { return m_window; }
    FakeMainWindow* get() const { return m_window; }

private:
    FakeMainWindow* m_window;
};

} // namespace testsupport

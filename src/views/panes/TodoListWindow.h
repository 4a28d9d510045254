#pragma once
// The TODO LIST pane: a title, a refresh button and the project's TODO page
// (FIXME, TODO, CHANGED and NOTE lines of its files), whose links open the
// file at the line. The page stays empty until the first refresh.
#include <wx/panel.h>

class MainFrameServices;
class WrappedHtmlWindow;
class wxBitmapButton;

class TodoListWindow : public wxPanel {
public:
    // The main window is taken from the parent when not given.
    explicit TodoListWindow(wxWindow* parent, MainFrameServices* mainFrame = nullptr);

    // Shows the open project's TODO page; with no project nothing changes.
    void RefreshTodoList();
    void OnRefresh(wxCommandEvent& event);

    WrappedHtmlWindow* GetTodoView() const { return m_todoView; }
    wxBitmapButton* GetRefreshButton() const { return m_refreshButton; }

private:
    MainFrameServices* m_mainFrame;
    WrappedHtmlWindow* m_todoView = nullptr;
    wxBitmapButton* m_refreshButton = nullptr;
};

#pragma once
// The TODO list pane.
// An empty pane for now; its content comes with its own feature.
#include <wx/panel.h>

class TodoListWindow : public wxPanel {
public:
    explicit TodoListWindow(wxWindow* parent);
};

/*
 * Creates a plain child panel with wxID_ANY, so its id is generated.
 */
#include "views/TodoListWindow.h"

TodoListWindow::TodoListWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY)
{
}

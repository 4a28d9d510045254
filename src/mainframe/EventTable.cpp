// The main window's one static event table. Menu, toolbar, notebook and
// find-dialog rows join it as their commands are built.
#include "MainFrame.h"

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_TIMER(11, MainFrame::OnTimer)
wxEND_EVENT_TABLE()

// What the panes, dialogs and runs ask of the main window.
#include "MainFrame.h"

#include "helpers/Utf8.h"

#include <wx/filename.h>

#include <iostream>

bool MainFrame::OpenFileAtLine(const wxString& path, int)
{
    // Editors come with the editor notebook; until then only existence counts.
    return wxFileName::FileExists(path);
}

void MainFrame::PrintLine(const wxString& text)
{
    std::cout << ToUtf8(text) << std::endl;
}

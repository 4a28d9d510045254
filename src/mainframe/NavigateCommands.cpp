// Navigate menu commands: go-to selectors and declarations.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"

#include <iostream>

void MainFrame::OnGotoFile(wxCommandEvent&) {}
void MainFrame::OnGotoTestCase(wxCommandEvent&) {}
void MainFrame::OnGotoPage(wxCommandEvent&) {}
void MainFrame::OnGotoFunction(wxCommandEvent&) {}
void MainFrame::OnGotoLine(wxCommandEvent&) {}
void MainFrame::OnGotoDeclaration(wxCommandEvent&) {}
void MainFrame::OnPopupStructure(wxCommandEvent&) {}
void MainFrame::OnRevealInProject(wxCommandEvent&) {}
void MainFrame::OnRecentFiles(wxCommandEvent&) {}

void MainFrame::OnGotoLastModified(wxCommandEvent&)
{
    if (m_lastModified.IsEmpty())
        return;
    std::cout << "On Goto Last Modified: 2 " << m_lastModified.path << std::endl;
    OpenFileAtLine(m_lastModified.path, m_lastModified.line);
}

// Messages of running tests, handed over by the trace server.
#include "MainFrame.h"

#include "helpers/Utf8.h"

#include <iostream>

void MainFrame::SetTraceSocketPort(int port)
{
    m_traceSocketPort = port;
    wxLogMessage("%s", wxString::Format("[INFO] Listening on port %d", port));
}

void MainFrame::OnExecutionMessage(const wxString& type, const wxString&)
{
    std::cout << "MainFrame Receive: " << ToUtf8(type) << std::endl;
}

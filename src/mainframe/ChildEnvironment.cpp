// The one environment every child process that runs test code gets.
#include "MainFrame.h"

wxExecuteEnv& MainFrame::GetExecutionEnvironment()
{
    if (!m_executionEnvBuilt) {
        wxGetEnvMap(&m_executionEnv.env);
        m_executionEnvBuilt = true;
    }
    m_executionEnv.env["BROWSER"] = m_browser;
    // Without a listening server a port (one inherited from our own
    // environment included) would send reports to whoever holds it.
    if (m_traceSocketPort > 0)
        m_executionEnv.env["SOLVANTA_TRACE_PORT"] = wxString::Format("%d", m_traceSocketPort);
    else
        m_executionEnv.env.erase("SOLVANTA_TRACE_PORT");
    return m_executionEnv;
}

void MainFrame::OnEnvironmentChoice(wxCommandEvent&)
{
    // Filled with the project's target environments.
}

// The one environment every child process that runs test code gets.
#include "MainFrame.h"

wxExecuteEnv& MainFrame::GetExecutionEnvironment()
{
    if (!m_executionEnvBuilt) {
        wxGetEnvMap(&m_executionEnv.env);
        m_executionEnvBuilt = true;
    }
    m_executionEnv.env["BROWSER"] = m_browser;
    return m_executionEnv;
}

void MainFrame::OnEnvironmentChoice(wxCommandEvent&)
{
    // Filled with the project's target environments.
}

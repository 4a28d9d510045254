// The one environment every child process that runs test code gets, and the
// project's target environments in the toolbar's choice.
#include "MainFrame.h"

#include "executors/ExecutionEnvironment.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "views/editor/MyStatusBar.h"

#include <wx/choice.h>

#include <iostream>

#ifndef SOLVANTA_DEVELOPER_FOLDER
// A build may define the folder itself; the guard then keeps that value.
#define SOLVANTA_DEVELOPER_FOLDER ""
#endif

namespace {

// Used when the selection matches no environment of a project. The name equals the entry
// LoadEnvironments preselects for a project that has none.
ProjectEnvironment DefaultEnvironment()
{
    ProjectEnvironment environment;
    environment.name = "Test";
    return environment;
}

} // namespace

// Hands out one cached record, built on the first call and again after a reset or a change of
// port. The reference is to a member, so a later rebuild also changes what an earlier caller still
// holds.
wxExecuteEnv& MainFrame::GetExecutionEnvironment()
{
    // A record built before the trace server listened would point the test
    // side at no port (or at an old one).
    if (m_executionEnvBuilt && m_executionEnvPort != m_traceSocketPort)
        ResetExecutionEnvironment();
    // Only the browser is brought up to date in a cached record. A change to another input, such
    // as the operation delay, shows up only after ResetExecutionEnvironment.
    if (m_executionEnvBuilt) {
        m_executionEnv.env["BROWSER"] = m_browser;
        return m_executionEnv;
    }

    ExecutionEnvironmentInputs inputs;
    wxGetEnvMap(&inputs.inherited);
    // Has to come before the check of m_config below: it loads the configuration when there is
    // none yet.
    inputs.testExecutionPath = GetTestExecutionPath();
    inputs.browser = m_browser;
    if (m_config) {
        inputs.extraVariables = m_config->environmentVariables;
        inputs.highlightWebControl = m_config->highlightWebControl;
        inputs.operationDelay = m_config->operationDelay;
        inputs.browserHeadless = m_config->browserHeadless;
    }
    inputs.traceSocketPort = m_traceSocketPort;
    inputs.runtimeFolder = GetRuntimeFolder();
    inputs.databaseFile = GetDatabaseFilePath();
    inputs.tempFolder = m_tempFolder;

    // Starting from an empty record also drops a working directory set in the old one.
    m_executionEnv = wxExecuteEnv();
    m_executionEnv.env = BuildExecutionEnvironment(inputs);
    m_executionEnvBuilt = true;
    m_executionEnvPort = m_traceSocketPort;
    return m_executionEnv;
}

// The remembered port may stay as it is, since GetExecutionEnvironment compares it only while the
// flag is set.
void MainFrame::ResetExecutionEnvironment()
{
    m_executionEnv = wxExecuteEnv();
    m_executionEnvBuilt = false;
}

wxString MainFrame::GetTestExecutionPath()
{
    if (!m_config) {
        m_config = std::make_unique<AppConfig>();
        m_config->Load();
    }
    return m_config->testExecutionPath;
}

ProjectEnvironment MainFrame::GetSelectedEnvironment() const
{
    const int index = m_environmentChoice ? m_environmentChoice->GetSelection() : wxNOT_FOUND;
    // The choice can hold entries the project does not have: with no environments it shows two
    // fixed names, so index 1 meets a list of size 0 and the default is returned.
    if (m_project && index >= 0 && static_cast<size_t>(index) < m_project->environments.size())
        return m_project->environments[static_cast<size_t>(index)];
    return DefaultEnvironment();
}

wxString MainFrame::GetBaseUrl()
{
    wxString url;
    if (m_project)
        url = ResolveBaseUrl(GetSelectedEnvironment().baseUrl, m_project->GetProjectDir(), GetAppHomeFolder(),
                             SOLVANTA_DEVELOPER_FOLDER);
    std::cout << "BASE_URL =>" << ToUtf8(url) << std::endl;
    return url;
}

void MainFrame::LoadEnvironments(Project* project)
{
    if (!m_environmentChoice)
        return;
    m_environmentChoice->Clear();
    m_environmentChoice->Enable();
    // The first entry is selected when no environment is marked as default.
    int selected = 0;
    if (!project || project->environments.empty()) {
        m_environmentChoice->Append(_("Development"));
        m_environmentChoice->Append(_("Test"));
        selected = 1;
    } else {
        for (size_t i = 0; i < project->environments.size(); ++i) {
            m_environmentChoice->Append(project->environments[i].name);
            if (project->environments[i].isDefault)
                selected = static_cast<int>(i); // the last one marked wins
        }
    }
    // A later refill (an edit in the preferences, a pull) keeps what the
    // user picked, as long as it is still there.
    const int picked = m_pickedEnvironment.empty() ? wxNOT_FOUND : m_environmentChoice->FindString(m_pickedEnvironment, true);
    // A pick that is gone is forgotten, so it cannot come back with a later environment of the
    // same name.
    if (picked != wxNOT_FOUND)
        selected = picked;
    else
        m_pickedEnvironment.clear();
    // SetSelection sends no event, so the status bar has to be updated by the call that follows.
    m_environmentChoice->SetSelection(selected);
    ShowSelectedEnvironment();
}

// Without a value the user's pick stays; an empty name drops it; any other name replaces it, but
// only if there was one. After a rename from "Staging" to "Stage", the old name would no longer be
// found, so the pick must change before the refill.
void MainFrame::LoadEditedEnvironments(Project* project, const std::optional<wxString>& inEffectNow)
{
    if (inEffectNow && inEffectNow->empty())
        m_pickedEnvironment.clear();
    else if (inEffectNow && !m_pickedEnvironment.empty())
        m_pickedEnvironment = *inEffectNow; // renamed in the preferences
    LoadEnvironments(project);
}

void MainFrame::ShowSelectedEnvironment()
{
    if (!m_statusBar)
        return;
    const ProjectEnvironment environment = GetSelectedEnvironment();
    m_statusBar->SetEnvironment(environment.name, environment.baseUrl);
}

void MainFrame::OnEnvironmentChoice(wxCommandEvent&)
{
    // Kept by name rather than by index, so the pick survives a reordered list.
    if (m_environmentChoice)
        m_pickedEnvironment = m_environmentChoice->GetStringSelection();
    ShowSelectedEnvironment();
}

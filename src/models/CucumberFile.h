#pragma once
// The model of a feature file: the lines that start a scenario.
#include <map>

#include "models/ProjectFile.h"

class CucumberFile : public ProjectFile {
public:
    explicit CucumberFile(const wxString& path);
    ~CucumberFile() override;

    void Parse() override;
    std::map<wxString, wxString> GetScenarios() const { return m_scenarios; }
    // Sets the caller's entry for each scenario; other entries stay.
    void AddScenariosTo(std::map<wxString, wxString>& testCases) const;

private:
    // Text after "Scenario:" as written (a leading blank included) ->
    // "path:line" (1-based).
    std::map<wxString, wxString> m_scenarios;
};

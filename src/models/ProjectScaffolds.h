#pragma once
// The files of a new project's skeleton that belong to one combination of
// syntax framework and test framework. ScaffoldNewProject (ProjectTemplates.h)
// has already created the pages folder and, for RSpec, the spec folder.
#include <nlohmann/json.hpp>
#include <wx/string.h>

void ScaffoldSeleniumRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                           const wxString& specDir, const wxString& siteUrl, bool loadTestingHelper);
void ScaffoldWatirRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                        const wxString& specDir, const wxString& siteUrl);
void ScaffoldAppiumRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                         const wxString& specDir, const wxString& app);
void ScaffoldApiRSpec(nlohmann::json data, const wxString& projectDir, const wxString& siteUrl);
void ScaffoldCucumber(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                      const wxString& siteUrl);
void ScaffoldSeleniumMocha(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                           const wxString& siteUrl);
void ScaffoldPlaywrightMocha(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                             const wxString& siteUrl);
void ScaffoldSeleniumPytest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                            const wxString& siteUrl);
void ScaffoldPlaywrightPytest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                              const wxString& siteUrl);
void ScaffoldPlaywrightTest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                            const wxString& siteUrl);

/*
 * Declares one function for each supported pairing, and PlanNewProjectSkeleton picks among them by
 * framework name. Each function adds its files to the set it is given and returns nothing, so the
 * caller keeps the set and decides when it is written. The template data comes by value, which
 * lets one object serve several calls.
 */
#pragma once
// The files of a new project's skeleton that belong to one combination of
// syntax framework and test framework, added to the skeleton's file set
// after the pages folder and, for RSpec, the spec folder.
#include <nlohmann/json.hpp>
#include <wx/string.h>

// A forward declaration is enough, as the set is only passed by reference here.
class SkeletonFiles;

void ScaffoldSeleniumRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                           const wxString& pagesDir, const wxString& specDir, const wxString& siteUrl,
                           bool loadTestingHelper);
void ScaffoldWatirRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                        const wxString& specDir, const wxString& siteUrl);
// `app` is the application under test and its ending selects the iOS or macOS templates.
void ScaffoldAppiumRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                         const wxString& pagesDir, const wxString& specDir, const wxString& app);
// Has no pages parameter, because it adds no page class.
void ScaffoldApiRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& siteUrl);
void ScaffoldCucumber(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                      const wxString& siteUrl);
void ScaffoldSeleniumMocha(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                           const wxString& pagesDir, const wxString& siteUrl);
void ScaffoldPlaywrightMocha(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                             const wxString& pagesDir, const wxString& siteUrl);
void ScaffoldSeleniumPytest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                            const wxString& pagesDir, const wxString& siteUrl);
void ScaffoldPlaywrightPytest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                              const wxString& pagesDir, const wxString& siteUrl);
void ScaffoldPlaywrightTest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                            const wxString& pagesDir, const wxString& siteUrl);

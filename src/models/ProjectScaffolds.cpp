// Framework-specific files of a new project's skeleton. Every file is
// rendered before it is written, so a template error leaves no half file.
//
// ScaffoldSeleniumRSpec writes its whole set; the other members write their
// first test so far, and their pages, helpers and support files are added
// beside it one framework at a time.
#include "models/ProjectScaffolds.h"

#include "helpers/IOUtils.h"
#include "models/ProjectTemplates.h"

namespace {

const wxString kSep(wxFILE_SEP_PATH);

wxString InFolder(const wxString& folder, const wxString& name)
{
    return folder + kSep + name;
}

void WriteRendered(const wxString& templateName, const nlohmann::json& data, const wxString& target)
{
    WriteStringToFile(target, RenderTemplateFile(templateName, data));
}

// The test helper under the test-helper rule; `urlForLiteral` is the site
// URL escaped for the string literal the template's placeholder stands in.
void WriteTestHelper(const wxString& templateName, const nlohmann::json& data, const wxString& urlForLiteral,
                     const wxString& target)
{
    WriteStringToFile(target,
                      ApplyTestHelperRule(RenderTemplateFile(templateName, data), templateName, urlForLiteral));
}

wxString RubyLiteral(const wxString& url)
{
    return EscapeForRubySingleQuotedLiteral(url);
}

} // namespace

void ScaffoldSeleniumRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                           const wxString& specDir, const wxString& siteUrl, bool loadTestingHelper)
{
    wxString newSpec = RenderTemplateFile("selenium_rspec_spec.inja", data);
    if (loadTestingHelper) {
        CopyTemplateFile("load_test_helper.rb", InFolder(projectDir, "load_test_helper.rb"));
        newSpec = RenderTemplateFile("selenium_rspec_load_spec.inja", data);
    }
    WriteRendered("selenium_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    WriteTestHelper("selenium_rspec_test_helper.inja", data, RubyLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.rb"));
    WriteStringToFile(InFolder(specDir, "new_spec.rb"), newSpec);
}

void ScaffoldWatirRSpec(nlohmann::json data, const wxString&, const wxString&, const wxString& specDir,
                        const wxString&)
{
    WriteRendered("watir_rspec_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

void ScaffoldAppiumRSpec(nlohmann::json data, const wxString&, const wxString&, const wxString& specDir,
                         const wxString& app)
{
    const wxString word = app.EndsWith(".app.zip") || app.EndsWith(".ipa") ? "ios" : "macos";
    WriteRendered("appium_rspec_" + word + "_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

void ScaffoldApiRSpec(nlohmann::json, const wxString& projectDir, const wxString&)
{
    CreateSkeletonFolder(InFolder(projectDir, "spec"));
    CreateSkeletonFolder(InFolder(projectDir, "testdata"));
}

void ScaffoldCucumber(nlohmann::json, const wxString& projectDir, const wxString&, const wxString&)
{
    CopyTemplateFile("brenmoor_utils.rb", InFolder(projectDir, "brenmoor_utils.rb"));
    const wxString features = InFolder(projectDir, "features");
    CreateSkeletonFolder(features);
    CreateSkeletonFolder(InFolder(features, "step_definitions"));
    CreateSkeletonFolder(InFolder(features, "support"));
    WriteStringToFile(InFolder(features, "new.feature"),
                      ReadFileContent(GetTemplatePath("cucumber_sample_feature.inja")));
}

namespace {

void ScaffoldMocha(const wxString& x, const nlohmann::json& data, const wxString& projectDir)
{
    const wxString spec = InFolder(projectDir, "spec");
    CreateSkeletonFolder(spec);
    WriteRendered(x + "_mocha_spec.inja", data, InFolder(spec, "new_spec.js"));
}

void ScaffoldPytest(const wxString& x, const nlohmann::json& data, const wxString& projectDir)
{
    const wxString tests = InFolder(projectDir, "tests");
    CreateSkeletonFolder(tests);
    WriteRendered(x + "_pytest_test.inja", data, InFolder(tests, "new_test.py"));
}

} // namespace

void ScaffoldSeleniumMocha(nlohmann::json data, const wxString& projectDir, const wxString&, const wxString&)
{
    ScaffoldMocha("selenium", data, projectDir);
}

void ScaffoldPlaywrightMocha(nlohmann::json data, const wxString& projectDir, const wxString&, const wxString&)
{
    ScaffoldMocha("playwright", data, projectDir);
}

void ScaffoldSeleniumPytest(nlohmann::json data, const wxString& projectDir, const wxString&, const wxString&)
{
    ScaffoldPytest("selenium", data, projectDir);
}

void ScaffoldPlaywrightPytest(nlohmann::json data, const wxString& projectDir, const wxString&, const wxString&)
{
    ScaffoldPytest("playwright", data, projectDir);
}

void ScaffoldPlaywrightTest(nlohmann::json data, const wxString& projectDir, const wxString&, const wxString&)
{
    const wxString tests = InFolder(projectDir, "tests");
    CreateSkeletonFolder(tests);
    WriteRendered("playwright_test_spec.inja", data, InFolder(tests, "new.spec.ts"));
}

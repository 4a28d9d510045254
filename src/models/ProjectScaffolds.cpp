// Framework-specific files of a new project's skeleton. Every file is
// rendered before it is written, so a template error leaves no half file;
// the files written before it stay.
#include "models/ProjectScaffolds.h"

#include <iostream>
#include <wx/filefn.h>

#include "helpers/IOUtils.h"
#include "models/ProjectTemplates.h"

namespace {

const wxString kSep(wxFILE_SEP_PATH);
const char* const kTestHelperWarning = "[WARN] failed to generate inja template, use alternative ...";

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

// A template read unrendered, with one placeholder replaced as plain text.
wxString ReadTemplate(const wxString& templateName, const wxString& placeholder = wxString(),
                      const wxString& value = wxString())
{
    wxString text = ReadFileContent(GetTemplatePath(templateName));
    if (!placeholder.empty())
        text.Replace(placeholder, value);
    return text;
}

wxString RubyLiteral(const wxString& value)
{
    return EscapeForRubySingleQuotedLiteral(value);
}

wxString JsonLiteral(const wxString& value)
{
    return EscapeForDoubleQuotedLiteral(value);
}

// The Readme of an API project; its lines end in CR LF.
wxString ApiReadmeText()
{
    return "This test project contains structure of API Tests, including sample SOAP,  REST and GraphQL ones.\r\n"
           "\r\n"
           "For more, check out \r\n"
           "  * eBook: 'HTTP Semantics' (https://www.rfc-editor.org/rfc/rfc9110) \r\n"
           "  * Medium article 'Introduction to GraphQL' (https://graphql.org/learn/). \r\n"
           "\r\n"
           "The test project is already set up to run in the Kelvorant CT server.";
}

void ScaffoldMocha(const wxString& x, const nlohmann::json& data, const wxString& projectDir,
                   const wxString& pagesDir, const wxString& siteUrl)
{
    const wxString spec = InFolder(projectDir, "spec");
    CreateSkeletonFolder(spec);
    WriteTestHelper(x + "_mocha_test_helper.inja", data, JsonLiteral(siteUrl), InFolder(projectDir, "test_helper.js"));
    WriteRendered(x + "_mocha_spec.inja", data, InFolder(spec, "new_spec.js"));
    CopyTemplateFile("Rakefile.mocha", InFolder(projectDir, "Rakefile"));
    CopyTemplateFile(x + "_mocha_package_json.inja", InFolder(projectDir, "package.json"));
    WriteRendered(x + "_mocha_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.js"));
    // Mocha finds this file from any folder of the project and loads the
    // IDE's reporter through it during IDE runs.
    WriteRendered("mocha_mocharc.inja", data, InFolder(projectDir, ".mocharc.js"));
}

void ScaffoldPytest(const wxString& x, const nlohmann::json& data, const wxString& projectDir,
                    const wxString& pagesDir, const wxString& siteUrl)
{
    const wxString tests = InFolder(projectDir, "tests");
    CreateSkeletonFolder(tests);
    WriteRendered(x + "_pytest_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.py"));
    WriteTestHelper(x + "_pytest_test_helper.inja", data, JsonLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.py"));
    WriteRendered(x + "_pytest_test.inja", data, InFolder(tests, "new_test.py"));
    CopyTemplateFile("Rakefile.python", InFolder(projectDir, "Rakefile"));
    // Loads the IDE's reporter during IDE runs.
    WriteRendered("pytest_conftest.inja", data, InFolder(projectDir, "conftest.py"));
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

void ScaffoldWatirRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                        const wxString& specDir, const wxString& siteUrl)
{
    WriteRendered("watir_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    WriteTestHelper("watir_rspec_test_helper.inja", data, RubyLiteral(siteUrl), InFolder(projectDir, "test_helper.rb"));
    WriteRendered("watir_rspec_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

void ScaffoldAppiumRSpec(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                         const wxString& specDir, const wxString& app)
{
    const wxString word = app.EndsWith(".app.zip") || app.EndsWith(".ipa") ? "ios" : "macos";
    const wxString prefix = "appium_rspec_" + word;
    WriteStringToFile(InFolder(pagesDir, "abstract_page.rb"), ReadTemplate(prefix + "_abstract_page.inja"));
    // The placeholder stands inside a single-quoted Ruby string.
    const wxString helper = ReadTemplate(prefix + "_test_helper.inja", "{{ APP_ID }}", RubyLiteral(app));
    if (helper.length() <= 10)
        std::cout << kTestHelperWarning << std::endl;
    WriteStringToFile(InFolder(projectDir, "test_helper.rb"), helper);
    WriteRendered(prefix + "_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

void ScaffoldApiRSpec(nlohmann::json data, const wxString& projectDir, const wxString& siteUrl)
{
    const wxString spec = InFolder(projectDir, "spec");
    const wxString testData = InFolder(projectDir, "testdata");
    CreateSkeletonFolder(spec);
    CreateSkeletonFolder(testData);
    WriteTestHelper("api_test_helper.inja", data, RubyLiteral(siteUrl), InFolder(projectDir, "test_helper.rb"));
    CopyTemplateFile("sample_api_soap_spec.rb", InFolder(spec, "sample_soap_spec.rb"));
    CopyTemplateFile("sample_api_rest_spec.rb", InFolder(spec, "sample_rest_spec.rb"));
    CopyTemplateFile("sample_api_graphql_spec.rb", InFolder(spec, "sample_graphql_spec.rb"));
    CopyTemplateFile("api_test_data_c_to_f.xml.erb", InFolder(testData, "c_to_f.xml.erb"));
    wxString rakefile = ReadTemplate("Rakefile");
    rakefile.Replace("01_login_spec.rb", "sample_soap_spec.rb");
    rakefile.Replace("02_flight_spec.rb", "sample_rest_spec.rb");
    rakefile.Replace("03_passenger_spec.rb", "sample_graphql_spec.rb");
    WriteStringToFile(InFolder(projectDir, "Rakefile"), rakefile);
    WriteStringToFile(InFolder(projectDir, "Readme.txt"), ApiReadmeText());
}

void ScaffoldCucumber(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                      const wxString& siteUrl)
{
    CopyTemplateFile("brenmoor_utils.rb", InFolder(projectDir, "brenmoor_utils.rb"));
    const wxString features = InFolder(projectDir, "features");
    const wxString support = InFolder(features, "support");
    CreateSkeletonFolder(features);
    CreateSkeletonFolder(InFolder(features, "step_definitions"));
    CreateSkeletonFolder(support);
    WriteRendered("cucumber_support_hooks.inja", data, InFolder(support, "hooks.rb"));
    WriteStringToFile(InFolder(support, "step_helper.rb"), ReadTemplate("cucumber_support_step_helper.inja"));
    WriteRendered("cucumber_solvanta_formatter_loader.inja", data, InFolder(support, "solvanta_formatter_loader.rb"));
    // The placeholder stands inside a single-quoted Ruby string.
    WriteStringToFile(InFolder(support, "env.rb"),
                      ReadTemplate("cucumber_support_env.inja", "{{ BASE_URL }}", RubyLiteral(siteUrl)));
    WriteRendered("selenium_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    WriteStringToFile(InFolder(features, "new.feature"), ReadTemplate("cucumber_sample_feature.inja"));
}

void ScaffoldSeleniumMocha(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                           const wxString& siteUrl)
{
    ScaffoldMocha("selenium", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldPlaywrightMocha(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                             const wxString& siteUrl)
{
    ScaffoldMocha("playwright", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldSeleniumPytest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                            const wxString& siteUrl)
{
    ScaffoldPytest("selenium", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldPlaywrightPytest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                              const wxString& siteUrl)
{
    ScaffoldPytest("playwright", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldPlaywrightTest(nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                            const wxString& siteUrl)
{
    const wxString tests = InFolder(projectDir, "tests");
    CreateSkeletonFolder(tests);
    WriteRendered("playwright_test_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.js"));
    WriteTestHelper("playwright_test_test_helper.inja", data, JsonLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.js"));
    WriteRendered("playwright_test_spec.inja", data, InFolder(tests, "new.spec.ts"));
    // The specs take `test` from here: it reports to the IDE during IDE runs.
    WriteRendered("playwright_test_fixtures.inja", data, InFolder(projectDir, "fixtures.js"));
    CopyTemplateFile("playwright_test_package_json.inja", InFolder(projectDir, "package.json"));
    CopyTemplateFile("playwright.config.ts", InFolder(projectDir, "playwright.config.ts"));
    CopyTemplateFile("Rakefile", InFolder(projectDir, "Rakefile"));
}

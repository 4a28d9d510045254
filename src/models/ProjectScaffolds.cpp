// Framework-specific files of a new project's skeleton, gathered into the
// skeleton's file set: nothing is written here, so a template error leaves
// no file at all.
#include "models/ProjectScaffolds.h"

#include <iostream>
#include <wx/filefn.h>

#include "helpers/files/IOUtils.h"
#include "models/ProjectTemplates.h"
#include "models/SkeletonFiles.h"

namespace {

// The platform's path separator as a string, so that it can be joined to other strings with plus;
// on Unix it is a slash.
const wxString kSep(wxFILE_SEP_PATH);
const char* const kTestHelperWarning = "[WARN] failed to generate inja template, use alternative ...";

// Joins without looking at either part: "/work/demo" and "spec" give "/work/demo/spec". A folder
// that already ends in a separator would get two, so callers pass folders without one.
wxString InFolder(const wxString& folder, const wxString& name)
{
    return folder + kSep + name;
}

// Renders first and adds afterwards, so a rendering that throws puts nothing under `target`.
// `data` goes to the renderer by value, so the caller's object stays as it was for the next file.
void WriteRendered(SkeletonFiles& files, const wxString& templateName, const nlohmann::json& data,
                   const wxString& target)
{
    files.AddText(target, RenderTemplateFile(templateName, data));
}

// The test helper under the test-helper rule; `urlForLiteral` is the site
// URL escaped for the string literal the template's placeholder stands in.
void WriteTestHelper(SkeletonFiles& files, const wxString& templateName, const nlohmann::json& data,
                     const wxString& urlForLiteral, const wxString& target)
{
    // The rule keeps a rendering longer than 10 characters. Anything shorter is replaced by the
    // raw template with only its BASE_URL placeholder filled in. That path skips the escaped
    // values in `data`, which is why the escaped URL is handed over separately.
    files.AddText(target, ApplyTestHelperRule(RenderTemplateFile(templateName, data), templateName, urlForLiteral));
}

// A template read unrendered, with one placeholder replaced as plain text.
wxString ReadTemplate(const wxString& templateName, const wxString& placeholder = wxString(),
                      const wxString& value = wxString())
{
    // Nothing is rendered here, so template tags other than the given placeholder stay in the text
    // as they are.
    wxString text = ReadFileContent(GetTemplatePath(templateName));
    // wxString::Replace does not accept an empty search string, so a call without a placeholder
    // must not reach it.
    if (!placeholder.empty())
        text.Replace(placeholder, value);
    return text;
}

// For helpers written in Ruby: it's becomes it\'s, which can stand between single quotes.
wxString RubyLiteral(const wxString& value)
{
    return EscapeForRubySingleQuotedLiteral(value);
}

// For helpers written in JavaScript or Python: a double quote becomes \" and a line break becomes
// \n, without the surrounding quotes, which the template has to supply.
wxString JsonLiteral(const wxString& value)
{
    return EscapeForDoubleQuotedLiteral(value);
}

// The Readme of an API project; its lines end in CR LF.
wxString ApiReadmeText()
{
    // The literal pieces are joined into one string by the language, so each piece has to carry
    // its own line end. The last line has none.
    return "This test project contains structure of API Tests, including sample SOAP,  REST and GraphQL ones.\r\n"
           "\r\n"
           "For more, check out \r\n"
           "  * eBook: 'HTTP Semantics' (https://www.rfc-editor.org/rfc/rfc9110) \r\n"
           "  * Medium article 'Introduction to GraphQL' (https://graphql.org/learn/). \r\n"
           "\r\n"
           "The test project is already set up to run in the Kelvorant CT server.";
}

// `x` is the start of the template names: "selenium" picks selenium_mocha_spec.inja, "playwright"
// picks playwright_mocha_spec.inja. A new prefix therefore needs the complete set of templates
// used below. Rakefile.mocha and mocha_mocharc.inja are shared by both.
void ScaffoldMocha(SkeletonFiles& files, const wxString& x, const nlohmann::json& data, const wxString& projectDir,
                   const wxString& pagesDir, const wxString& siteUrl)
{
    const wxString spec = InFolder(projectDir, "spec");
    files.AddFolder(spec);
    // The helper is JavaScript, so the URL is escaped the JSON way. Ruby's escaping would leave
    // double quotes and line breaks untouched.
    WriteTestHelper(files, x + "_mocha_test_helper.inja", data, JsonLiteral(siteUrl), InFolder(projectDir,
                    "test_helper.js"));
    WriteRendered(files, x + "_mocha_spec.inja", data, InFolder(spec, "new_spec.js"));
    CopyTemplateFile(files, "Rakefile.mocha", InFolder(projectDir, "Rakefile"));
    // Copied byte for byte in spite of its .inja ending, so a placeholder put into this template
    // would reach the project unfilled.
    CopyTemplateFile(files, x + "_mocha_package_json.inja", InFolder(projectDir, "package.json"));
    WriteRendered(files, x + "_mocha_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.js"));
    // Mocha finds this file from any folder of the project and loads the
    // IDE's reporter through it during IDE runs.
    WriteRendered(files, "mocha_mocharc.inja", data, InFolder(projectDir, ".mocharc.js"));
}

// Works like ScaffoldMocha, with `x` as the start of the template names, but the tests go to
// "tests" and the files are Python. Rakefile.python and pytest_conftest.inja do not depend on the
// prefix.
void ScaffoldPytest(SkeletonFiles& files, const wxString& x, const nlohmann::json& data, const wxString& projectDir,
                    const wxString& pagesDir, const wxString& siteUrl)
{
    const wxString tests = InFolder(projectDir, "tests");
    files.AddFolder(tests);
    WriteRendered(files, x + "_pytest_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.py"));
    // The JSON escapes suit Python string literals too, so the same helper serves here as for
    // JavaScript.
    WriteTestHelper(files, x + "_pytest_test_helper.inja", data, JsonLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.py"));
    WriteRendered(files, x + "_pytest_test.inja", data, InFolder(tests, "new_test.py"));
    CopyTemplateFile(files, "Rakefile.python", InFolder(projectDir, "Rakefile"));
    // Loads the IDE's reporter during IDE runs.
    WriteRendered(files, "pytest_conftest.inja", data, InFolder(projectDir, "conftest.py"));
}

} // namespace

// Expects the caller to have added the pages and spec folders and the Rakefile;
// PlanNewProjectSkeleton does so for RSpec. With `loadTestingHelper` set, one more helper file is
// added and the sample spec comes from another template.
void ScaffoldSeleniumRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                           const wxString& pagesDir, const wxString& specDir, const wxString& siteUrl,
                           bool loadTestingHelper)
{
    // Holds the plain spec unless the load variant replaces it below. Only the final text joins
    // the file set.
    wxString newSpec = RenderTemplateFile("selenium_rspec_spec.inja", data);
    if (loadTestingHelper) {
        CopyTemplateFile(files, "load_test_helper.rb", InFolder(projectDir, "load_test_helper.rb"));
        newSpec = RenderTemplateFile("selenium_rspec_load_spec.inja", data);
    }
    WriteRendered(files, "selenium_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    WriteTestHelper(files, "selenium_rspec_test_helper.inja", data, RubyLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.rb"));
    // Both variants end up under the same name, so a project gets one sample spec whichever was
    // chosen.
    files.AddText(InFolder(specDir, "new_spec.rb"), newSpec);
}

// The Watir counterpart of ScaffoldSeleniumRSpec, with the same three targets but no load-testing
// variant.
void ScaffoldWatirRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                        const wxString& specDir, const wxString& siteUrl)
{
    WriteRendered(files, "watir_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    WriteTestHelper(files, "watir_rspec_test_helper.inja", data, RubyLiteral(siteUrl), InFolder(projectDir,
                    "test_helper.rb"));
    WriteRendered(files, "watir_rspec_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

// `app` takes the place the site URL has in the other scaffolds: PlanNewProjectSkeleton passes its
// `siteUrl` here. Its ending alone picks the template family.
void ScaffoldAppiumRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                         const wxString& pagesDir, const wxString& specDir, const wxString& app)
{
    // "shop.ipa" and "shop.app.zip" give "ios", hence appium_rspec_ios_spec.inja; any other value,
    // an empty one included, gives "macos". The comparison is case-sensitive.
    const wxString word = app.EndsWith(".app.zip") || app.EndsWith(".ipa") ? "ios" : "macos";
    const wxString prefix = "appium_rspec_" + word;
    // Added as read, without rendering, so template tags in this page would show up in the
    // project.
    files.AddText(InFolder(pagesDir, "abstract_page.rb"), ReadTemplate(prefix + "_abstract_page.inja"));
    // The placeholder stands inside a single-quoted Ruby string.
    const wxString helper = ReadTemplate(prefix + "_test_helper.inja", "{{ APP_ID }}", RubyLiteral(app));
    // The same limit of 10 characters as in ApplyTestHelperRule, but here it only prints a
    // warning: the short text is still added below.
    if (helper.length() <= 10)
        std::cout << kTestHelperWarning << std::endl;
    files.AddText(InFolder(projectDir, "test_helper.rb"), helper);
    WriteRendered(files, prefix + "_spec.inja", data, InFolder(specDir, "new_spec.rb"));
}

// Takes no pages folder, since API tests get no page class. Specs and test data each have a folder
// of their own.
void ScaffoldApiRSpec(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& siteUrl)
{
    const wxString spec = InFolder(projectDir, "spec");
    const wxString testData = InFolder(projectDir, "testdata");
    files.AddFolder(spec);
    files.AddFolder(testData);
    WriteTestHelper(files, "api_test_helper.inja", data, RubyLiteral(siteUrl), InFolder(projectDir, "test_helper.rb"));
    // The three target names must agree with the names put into the Rakefile below.
    CopyTemplateFile(files, "sample_api_soap_spec.rb", InFolder(spec, "sample_soap_spec.rb"));
    CopyTemplateFile(files, "sample_api_rest_spec.rb", InFolder(spec, "sample_rest_spec.rb"));
    CopyTemplateFile(files, "sample_api_graphql_spec.rb", InFolder(spec, "sample_graphql_spec.rb"));
    CopyTemplateFile(files, "api_test_data_c_to_f.xml.erb", InFolder(testData, "c_to_f.xml.erb"));
    // For RSpec, PlanNewProjectSkeleton has already added the unchanged Rakefile under this same
    // target, so the edited text comes as a later entry for that path. Keep this call after that
    // copy.
    wxString rakefile = ReadTemplate("Rakefile");
    // Plain text replacement: if the shipped Rakefile stops naming 01_login_spec.rb, nothing is
    // replaced and no error is raised. The same holds for the next two names.
    rakefile.Replace("01_login_spec.rb", "sample_soap_spec.rb");
    rakefile.Replace("02_flight_spec.rb", "sample_rest_spec.rb");
    rakefile.Replace("03_passenger_spec.rb", "sample_graphql_spec.rb");
    files.AddText(InFolder(projectDir, "Rakefile"), rakefile);
    files.AddText(InFolder(projectDir, "Readme.txt"), ApiReadmeText());
}

// Adds its own Rakefile-independent set: a features tree with its support files and one sample
// feature. It serves each test framework alike, because the framework is not passed in.
void ScaffoldCucumber(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir, const wxString& pagesDir,
                      const wxString& siteUrl)
{
    CopyTemplateFile(files, "brenmoor_utils.rb", InFolder(projectDir, "brenmoor_utils.rb"));
    const wxString features = InFolder(projectDir, "features");
    const wxString support = InFolder(features, "support");
    // The parent is added before the folders inside it.
    files.AddFolder(features);
    files.AddFolder(InFolder(features, "step_definitions"));
    files.AddFolder(support);
    WriteRendered(files, "cucumber_support_hooks.inja", data, InFolder(support, "hooks.rb"));
    // Read without rendering, unlike hooks.rb above, so its text reaches the project with nothing
    // filled in.
    files.AddText(InFolder(support, "step_helper.rb"), ReadTemplate("cucumber_support_step_helper.inja"));
    WriteRendered(files, "cucumber_solvanta_formatter_loader.inja", data, InFolder(support,
                  "solvanta_formatter_loader.rb"));
    // The placeholder stands inside a single-quoted Ruby string.
    files.AddText(InFolder(support, "env.rb"),
                      ReadTemplate("cucumber_support_env.inja", "{{ BASE_URL }}", RubyLiteral(siteUrl)));
    // The page base class is the one ScaffoldSeleniumRSpec uses, so a change to that template
    // affects both kinds of project.
    WriteRendered(files, "selenium_rspec_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.rb"));
    files.AddText(InFolder(features, "new.feature"), ReadTemplate("cucumber_sample_feature.inja"));
}

// Only fixes the template prefix; the work is done in ScaffoldMocha.
void ScaffoldSeleniumMocha(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                           const wxString& pagesDir, const wxString& siteUrl)
{
    ScaffoldMocha(files, "selenium", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldPlaywrightMocha(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                             const wxString& pagesDir, const wxString& siteUrl)
{
    ScaffoldMocha(files, "playwright", data, projectDir, pagesDir, siteUrl);
}

// Only fixes the template prefix; the work is done in ScaffoldPytest.
void ScaffoldSeleniumPytest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                            const wxString& pagesDir, const wxString& siteUrl)
{
    ScaffoldPytest(files, "selenium", data, projectDir, pagesDir, siteUrl);
}

void ScaffoldPlaywrightPytest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                              const wxString& pagesDir, const wxString& siteUrl)
{
    ScaffoldPytest(files, "playwright", data, projectDir, pagesDir, siteUrl);
}

// Does not go through ScaffoldMocha although the files are JavaScript too: specs live in "tests",
// and a fixtures file and a Playwright configuration are added.
void ScaffoldPlaywrightTest(SkeletonFiles& files, nlohmann::json data, const wxString& projectDir,
                            const wxString& pagesDir, const wxString& siteUrl)
{
    const wxString tests = InFolder(projectDir, "tests");
    files.AddFolder(tests);
    WriteRendered(files, "playwright_test_abstract_page.inja", data, InFolder(pagesDir, "abstract_page.js"));
    WriteTestHelper(files, "playwright_test_test_helper.inja", data, JsonLiteral(siteUrl),
                    InFolder(projectDir, "test_helper.js"));
    WriteRendered(files, "playwright_test_spec.inja", data, InFolder(tests, "new.spec.ts"));
    // The specs take `test` from here: it reports to the IDE during IDE runs.
    WriteRendered(files, "playwright_test_fixtures.inja", data, InFolder(projectDir, "fixtures.js"));
    // This and the next two files are copied unrendered; placeholders in them would stay.
    CopyTemplateFile(files, "playwright_test_package_json.inja", InFolder(projectDir, "package.json"));
    CopyTemplateFile(files, "playwright.config.ts", InFolder(projectDir, "playwright.config.ts"));
    CopyTemplateFile(files, "Rakefile", InFolder(projectDir, "Rakefile"));
}

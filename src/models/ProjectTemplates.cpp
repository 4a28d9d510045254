/*
 * Finds, renders and escapes the shipped templates, and uses them to create a new project.
 * Creation first chooses the spec and page templates, then plans the skeleton in memory as a
 * SkeletonFiles set, checks that set against the disk, saves the project file and only then writes
 * the set. The scaffold functions call back into the rendering, copying and escaping functions
 * here. The Project members at the end store the templates and fill in a page name.
 */
#include "models/ProjectTemplates.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectScaffolds.h"
#include "models/SkeletonFiles.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <iostream>
#include <sys/stat.h>

namespace {

const wxString kSep(wxFILE_SEP_PATH);

wxString InFolder(const wxString& folder, const wxString& name)
{
    return folder + kSep + name;
}

} // namespace

wxString GetTemplatesDir()
{
    return GetResourcesFolder() + kSep + "templates";
}

wxString GetTemplatePath(const wxString& name)
{
    return InFolder(GetTemplatesDir(), name);
}

// Blanks and line breaks at both ends of the template are dropped before rendering, so a
// template's final newline does not reach the result.
wxString RenderTemplateText(const wxString& text, nlohmann::json data)
{
    wxString trimmed = text;
    // wxString::Trim removes exactly blank, tab, line feed, carriage
    // return, vertical tab and form feed (the C isspace set).
    trimmed.Trim(true).Trim(false);
    return FromUtf8(RenderTemplateString(ToUtf8(trimmed), data));
}

// An unreadable template is logged, and rendering still goes on with whatever ReadFileContent
// returns.
wxString RenderTemplateFile(const wxString& name, nlohmann::json data)
{
    const wxString path = GetTemplatePath(name);
    if (!wxFileName::IsFileReadable(path))
        wxLogError("Cannot open the template file %s", path);
    return RenderTemplateText(ReadFileContent(path), std::move(data));
}

// Lets the JSON library do the escaping: say "hi" is dumped as "say \"hi\"" and the outer quotes
// are then cut off. Bytes that are not valid UTF-8 are replaced instead of throwing.
wxString EscapeForDoubleQuotedLiteral(const wxString& value)
{
    // JSON's string escapes are valid in JavaScript and Python literals alike.
    const std::string quoted =
        nlohmann::json(ToUtf8(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // A dumped string has at least its two quotes, so an empty value gives a length of 0 and not
    // an underflow.
    return FromUtf8(quoted.substr(1, quoted.size() - 2));
}

wxString EscapeForRubySingleQuotedLiteral(const wxString& value)
{
    // Only backslash and quote are special inside '...' in Ruby; a line
    // break stays part of the string.
    wxString escaped = value;
    // Backslashes must come first. The other way round, it's would become it\'s and then it\\'s,
    // where the quote ends the Ruby string early.
    escaped.Replace("\\", "\\\\");
    escaped.Replace("'", "\\'");
    return escaped;
}

// Each URL is offered raw, JSON-escaped and Ruby-escaped, and a template has to take the form that
// fits the literal around it. The same value appears under BASE_URL and APP_ID, because for mobile
// projects the site field holds the app.
nlohmann::json NewProjectTemplateData(const wxString& siteUrl)
{
    const std::string url = ToUtf8(siteUrl);
    const std::string urlJson = ToUtf8(EscapeForDoubleQuotedLiteral(siteUrl));
    const std::string urlRuby = ToUtf8(EscapeForRubySingleQuotedLiteral(siteUrl));
    return nlohmann::json{
        {"BASE_URL", url},
        {"APP_ID", url},
        {"SOLVANTA_RUNTIME_DIR", ToUtf8(GetRuntimeFolder())},
        {"TEST_SUITE", "Test Suite"},
        {"TEST_CASE", "Case Name"},
        {"TestSuite", "TestSuite"},
        {"test_case", "case_name"},
        {"BASE_URL_JSON", urlJson},
        {"APP_ID_JSON", urlJson},
        {"BASE_URL_RUBY", urlRuby},
        {"APP_ID_RUBY", urlRuby},
        {"SOLVANTA_RUNTIME_DIR_RUBY", ToUtf8(EscapeForRubySingleQuotedLiteral(GetRuntimeFolder()))},
        {"SOLVANTA_RUNTIME_DIR_JSON", ToUtf8(EscapeForDoubleQuotedLiteral(GetRuntimeFolder()))},
    };
}

// Exactly 10 characters still count as failed; 11 are kept. The fallback replaces BASE_URL alone,
// and only when it is spelled with one space inside each pair of braces.
wxString ApplyTestHelperRule(const wxString& rendered, const wxString& templateName,
                             const wxString& urlForLiteral)
{
    if (rendered.length() > 10)
        return rendered;
    std::cout << "[WARN] failed to generate inja template, use alternative ..." << std::endl;
    wxString text = ReadFileContent(GetTemplatePath(templateName));
    text.Replace("{{ BASE_URL }}", urlForLiteral);
    return text;
}

// Returns false and adds nothing if the source cannot be read in full. The target is not touched
// on disk; it is only the name in the set. Contents pass as raw bytes, so line ends and encoding
// stay as shipped.
bool CopyTemplateFile(SkeletonFiles& files, const wxString& name, const wxString& target)
{
    const wxString source = GetTemplatePath(name);
    wxFFile in;
    if (!wxFileName::FileExists(source) || !in.Open(source, "rb")) {
        wxLogError("Cannot copy %s to %s: the file cannot be read", source, target);
        return false;
    }
    std::string bytes;
    char buf[65536];
    size_t n;
    // Read returns 0 at the end of the file and on an error alike, so Error() has to be asked
    // after the loop.
    while ((n = in.Read(buf, sizeof buf)) > 0)
        bytes.append(buf, n);
    if (in.Error()) {
        wxLogError("Cannot copy %s to %s: the file cannot be read", source, target);
        return false;
    }
    // Keeps the permission bits, so an executable template stays executable: 0100755 masked with
    // 0777 gives 0755. If stat fails, 0666 is used.
    struct stat st;
    const int mode = stat(ToUtf8(source).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : 0666;
    files.AddBytes(target, std::move(bytes), mode);
    return true;
}

// Only composes names and does not check that the files exist. Selenium with RSpec gives
// selenium_rspec_macos_spec.inja and selenium_rspec_page.inja; Appium gives
// appium_rspec_ios_spec.inja. An unknown syntax framework sets no names, and CreateNewProject then
// skips reading them.
NewProjectTemplates ChooseNewProjectTemplates(const wxString& testFramework, const wxString& syntaxFramework,
                                              bool loadTestingHelper)
{
    const wxString f = testFramework.Lower();
    const wxString word = (testFramework == "Appium" || testFramework == "appium") ? "ios" : "macos";
    const wxString featureTmp = "features" + kSep + "tmp_syntax_check.feature";
    const bool playwright = testFramework == "Playwright";

    NewProjectTemplates t;
    if (syntaxFramework == "RSpec") {
        if (loadTestingHelper && testFramework == "Selenium")
            t.specTemplate = "selenium_rspec_load_spec.inja";
        else if (testFramework == "API")
            t.specTemplate = f + "_rspec_api_spec.inja";
        else
            t.specTemplate = f + "_rspec_" + word + "_spec.inja";
        t.pageTemplate = testFramework == "Selenium" ? f + "_rspec_page.inja" : f + "_rspec_" + word + "_page.inja";
        t.excludeFilesText = featureTmp;
    } else if (syntaxFramework == "Cucumber") {
        t.specTemplate = "cucumber_feature.inja";
        t.pageTemplate = f + "_rspec_page.inja";
        t.excludeFilesText = featureTmp;
    } else if (syntaxFramework == "Mocha") {
        t.specTemplate = playwright ? "playwright_mocha_spec.inja" : "selenium_mocha_spec.inja";
        t.pageTemplate = playwright ? "playwright_mocha_page.inja" : "selenium_mocha_page.inja";
        t.excludeFilesText = "port_number.txt";
    } else if (syntaxFramework == "Pytest" || syntaxFramework == "PyTest") {
        t.specTemplate = playwright ? "playwright_pytest_test.inja" : "selenium_pytest_test.inja";
        t.pageTemplate = playwright ? "playwright_pytest_page.inja" : "selenium_pytest_page.inja";
    } else if (syntaxFramework == "PlaywrightTest") {
        t.specTemplate = "playwright_test_spec.inja";
        t.pageTemplate = "playwright_test_page.inja";
        t.excludeFilesText = "tests/tmp.spec.js";
    }
    return t;
}

// The conditional binds last: "iOS" needs both Appium and one of the two endings, and anything
// else is "WebApp".
wxString NewProjectAppType(const wxString& testFramework, const wxString& app)
{
    return testFramework == "Appium" && (app.EndsWith(".app.zip") || app.EndsWith(".ipa")) ? "iOS" : "WebApp";
}

wxString NewProjectSite(const wxString& typed)
{
    const wxString site = wxString(typed).Trim(true).Trim(false);
    // The dialog offers a bare scheme to type after: left so, there is no site.
    const wxString lower = site.Lower();
    return lower == "http://" || lower == "https://" || lower == "http:" || lower == "https:" ? wxString() : site;
}

// Returns false with `error` filled, if given, when a path is taken, the save fails or the
// skeleton cannot be written. A `createSkeleton` of 0 creates only the project file.
bool CreateNewProject(const wxString& name, const wxString& projectFilePath, const wxString& testFramework,
                      const wxString& syntaxFramework, const wxString& typedSite, int createSkeleton,
                      bool loadTestingHelper, bool cucumberSkeleton, wxString* error)
{
    const wxString siteUrl = NewProjectSite(typedSite);
    // Defaults only: nothing is read from the path, no workspace, no repository.
    Project project;
    project.projectFilePath = projectFilePath;
    // Goes one level up from the project file to its folder. The trailing separator is then cut,
    // as InFolder adds its own; the length test keeps a lone root separator.
    project.projectDir = NormalizeFilePath(projectFilePath + kSep + ".." + kSep);
    if (project.projectDir.length() > 1 && project.projectDir.EndsWith(kSep))
        project.projectDir.RemoveLast();
    project.name = name;
    project.testFramework = testFramework;
    project.syntaxFramework = syntaxFramework;

    const NewProjectTemplates chosen = ChooseNewProjectTemplates(testFramework, syntaxFramework, loadTestingHelper);
    // A template that is not shipped would leave an empty template, and
    // later empty page files, without a word: say which file is missing.
    const auto readTemplate = [](const wxString& name) {
        const wxString path = GetTemplatePath(name);
        if (!wxFileName::IsFileReadable(path))
            wxLogWarning("Cannot open the template file %s", path);
        return ReadFileContent(path);
    };
    if (!chosen.specTemplate.empty())
        project.SetSpecTemplate(readTemplate(chosen.specTemplate));
    if (!chosen.pageTemplate.empty())
        project.SetPageTemplate(readTemplate(chosen.pageTemplate));
    project.excludeFilesText = chosen.excludeFilesText;
    project.UpdateExcludeFiles();

    ProjectEnvironment test;
    test.name = "Test";
    test.baseUrl = siteUrl;
    test.isDefault = false;
    // Must match the "pages" folder that PlanNewProjectSkeleton adds.
    test.pagesDir = "pages";
    project.environments = {test};
    project.appType = NewProjectAppType(testFramework, siteUrl);

    // The whole skeleton is rendered and checked before anything is
    // written: a template error or a file of the folder's own (hidden ones
    // included) leaves the disk as it was.
    SkeletonFiles skeleton;
    if (createSkeleton != 0) {
        skeleton = PlanNewProjectSkeleton(project.projectDir, testFramework, syntaxFramework, siteUrl,
                                          loadTestingHelper, cucumberSkeleton);
        if (!RefuseTakenSkeletonPath(skeleton, error))
            return false;
    }
    // Asked before Save, since afterwards the file exists in either case. Links are not followed,
    // so a link that leads nowhere also counts as present and is not removed on failure.
    const bool hadProjectFile = wxFileName::Exists(projectFilePath, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
    wxString why;
    if (!project.Save(&why)) {
        if (error)
            *error = why;
        return false;
    }
    if (createSkeleton != 0 && !skeleton.Write(&why)) {
        // No half-made project: the project file goes with the skeleton.
        if (!hadProjectFile)
            RemoveFileOrLink(projectFilePath);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

// Builds the set in memory and writes nothing. Folders are added ahead of the scaffold call that
// fills them, and the raw `siteUrl` goes along with `data` because the helper fallback and Appium
// need it.
SkeletonFiles PlanNewProjectSkeleton(const wxString& projectDir, const wxString& testFramework,
                                     const wxString& syntaxFramework, const wxString& siteUrl, bool loadTestingHelper,
                                     bool cucumberSkeleton)
{
    SkeletonFiles files;
    files.SetRoot(projectDir);
    const nlohmann::json data = NewProjectTemplateData(siteUrl);
    const wxString& p = projectDir;
    const wxString pages = InFolder(p, "pages");

    CopyTemplateFile(files, "kelvorant.rake", InFolder(p, "kelvorant.rake"));
    files.AddFolder(pages);

    const bool playwright = testFramework == "Playwright";
    if (syntaxFramework == "RSpec") {
        const wxString spec = InFolder(p, "spec");
        CopyTemplateFile(files, "kelvorant_rspec_formatter.rb", InFolder(p, "kelvorant_rspec_formatter.rb"));
        files.AddFolder(spec);
        CopyTemplateFile(files, "brenmoor_utils.rb", InFolder(p, "brenmoor_utils.rb"));
        CopyTemplateFile(files, "Rakefile", InFolder(p, "Rakefile"));
        // Any test framework other than the three named here gets the Selenium files.
        if (testFramework == "Watir")
            ScaffoldWatirRSpec(files, data, p, pages, spec, siteUrl);
        else if (testFramework == "Appium")
            ScaffoldAppiumRSpec(files, data, p, pages, spec, siteUrl);
        else if (testFramework == "API")
            ScaffoldApiRSpec(files, data, p, siteUrl);
        else
            ScaffoldSeleniumRSpec(files, data, p, pages, spec, siteUrl, loadTestingHelper);
        // .rspec loads the spec helper: only together with it.
        if (CopyTemplateFile(files, "spec_helper.rb", InFolder(spec, "spec_helper.rb")))
            CopyTemplateFile(files, ".rspec", InFolder(p, ".rspec"));
        // Looked at only for RSpec: it adds empty Cucumber folders, while a Cucumber project gets
        // filled ones from its own scaffold.
        if (cucumberSkeleton) {
            const wxString features = InFolder(p, "features");
            files.AddFolder(features);
            files.AddFolder(InFolder(features, "step_definitions"));
            files.AddFolder(InFolder(features, "support"));
        }
    } else if (syntaxFramework == "Cucumber") {
        ScaffoldCucumber(files, data, p, pages, siteUrl);
    } else if (syntaxFramework == "Mocha") {
        if (playwright)
            ScaffoldPlaywrightMocha(files, data, p, pages, siteUrl);
        else
            ScaffoldSeleniumMocha(files, data, p, pages, siteUrl);
    } else if (syntaxFramework == "PyTest" || syntaxFramework == "Pytest") {
        if (playwright)
            ScaffoldPlaywrightPytest(files, data, p, pages, siteUrl);
        else
            ScaffoldSeleniumPytest(files, data, p, pages, siteUrl);
    } else if (syntaxFramework == "PlaywrightTest") {
        ScaffoldPlaywrightTest(files, data, p, pages, siteUrl);
    } else {
        // The set returned still holds the rake file and the pages folder added above.
        std::cout << "Framework not supported: " << ToUtf8(syntaxFramework) << std::endl;
    }
    return files;
}

// True means that no path stands in the way and writing may go on. `error` may be null.
bool RefuseTakenSkeletonPath(const SkeletonFiles& skeleton, wxString* error)
{
    const wxString refusal = skeleton.Refusal();
    if (refusal.empty())
        return true;
    if (error)
        *error = refusal;
    return false;
}

// The same plan and check as in CreateNewProject, without a project file. The site is used as
// given, not passed through NewProjectSite, and a refusal stops before Write.
bool ScaffoldNewProject(const wxString& projectDir, const wxString& testFramework, const wxString& syntaxFramework,
                        const wxString& siteUrl, bool loadTestingHelper, bool cucumberSkeleton, wxString* error)
{
    const SkeletonFiles skeleton =
        PlanNewProjectSkeleton(projectDir, testFramework, syntaxFramework, siteUrl, loadTestingHelper,
                               cucumberSkeleton);
    return RefuseTakenSkeletonPath(skeleton, error) && skeleton.Write(error);
}

// --- Project members ---

wxString Project::RenderPageTemplate(const wxString& pageName) const
{
    // Works on copies, so the stored template can serve the next page. For "login_page.rb" the
    // extension is removed before ToCamelCase sees the name; the replacement is plain text, so
    // other tags stay.
    wxString page = pageTemplate;
    wxString base = pageName;
    base.Replace(".rb", "");
    base.Replace(".py", "");
    page.Replace("{{ PAGE_NAME }}", ToCamelCase(base));
    return page;
}

// Stores the text with LF line ends, whatever the template file used.
void Project::SetSpecTemplate(const wxString& text)
{
    specTemplate = text;
    specTemplate.Replace("\r\n", "\n");
}

// Line ends are unified as for the spec template, so pages made by RenderPageTemplate do not take
// CR LF from it.
void Project::SetPageTemplate(const wxString& text)
{
    pageTemplate = text;
    pageTemplate.Replace("\r\n", "\n");
}

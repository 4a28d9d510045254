/*
 * Takes a new file from a proposed place and name to its text on disk. GetNewFileTarget and
 * FreeNewFileName make the proposal, NewFilePathFor and NewFileNameRefusal check what was typed,
 * and BuildNewFileContent and WriteNewProjectFile produce and store the result. The functions
 * share no state: each works from its arguments, and refusals come back as text for the caller to
 * show.
 */
#include "models/NewFileContent.h"

#include "helpers/files/IOUtils.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "models/IdentifierRules.h"
#include "models/Project.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <vector>


namespace {

// Templates shorter than this are taken for left-over placeholders.
constexpr size_t kMinTemplateLength = 11;

wxString Join(const wxString& folder, const wxString& name)
{
    // A kind without a subfolder gets the folder itself, with no separator left at its end.
    return name.empty() ? folder : folder + wxFileName::GetPathSeparator() + name;
}

} // namespace

// "RSpec" with kind "Test" and project "/p" gives "/p/spec" and "_spec.rb". A framework that has
// no branch under "Test" leaves both subfolder and suffix empty, so the project folder itself is
// proposed.
NewFileTarget GetNewFileTarget(const wxString& kind, const wxString& syntaxFramework,
                               const wxString& projectDir, const wxString& givenFolder)
{
    const wxString framework = syntaxFramework.Lower();
    wxString subfolder;
    NewFileTarget target;
    if (kind == "Test") {
        if (framework == "rspec") {
            subfolder = "spec";
            target.suffix = "_spec.rb";
        } else if (framework == "pytest") {
            subfolder = "tests";
            target.suffix = "_test.py";
        } else if (framework == "mocha") {
            subfolder = "spec";
            target.suffix = "_test.js";
        }
    } else if (kind == "Page Class") {
        subfolder = "pages";
        if (framework == "rspec" || framework == "cucumber")
            target.suffix = "_page.rb";
        else if (framework == "pytest")
            target.suffix = "_page.py";
        else if (framework == "mocha")
            target.suffix = "_page.js";
    } else if (kind == "Cucumber Feature") {
        subfolder = "features";
        target.suffix = ".feature";
    } else {
        target.suffix = ".txt";
    }
    target.folder = givenFolder.empty() ? Join(projectDir, subfolder) : givenFolder;
    return target;
}

wxString FreeNewFileName(const wxString& folder, const wxString& base, const wxString& suffix)
{
    const auto taken = [&](const wxString& name) {
        return wxFileName::Exists(folder + wxFILE_SEP_PATH + name, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
    };
    wxString name = base + suffix;
    // With "new_spec.rb" and "new1_spec.rb" present the result is "new2_spec.rb". The bound ends
    // the search at number 9999, and that name is returned even if it is taken.
    for (int n = 1; taken(name) && n < 10000; ++n)
        name = base + wxString::Format("%d", n) + suffix;
    return name;
}

// Refusals that depend on the typed text alone come first, then the path is collapsed, and last
// its place is checked against the project folder.
wxString NewFilePathFor(const wxString& folder, const wxString& name, const wxString& projectDir, wxString* why)
{
    // Stores the reason if the caller wants one and yields the empty path, so each check can
    // return its result directly.
    auto refuse = [&](const wxString& reason) {
        if (why)
            *why = reason;
        return wxString();
    };
    if (name.empty())
        return refuse(_("Please enter a file name."));
    if (name.StartsWith("/"))
        return refuse(wxString::Format(_("The name '%s' is a path from the root; give a name inside the folder."),
                                       name));
    for (const wxUniChar c : name) {
        if (c < 0x20 || c == 0x7f)
            return refuse(wxString::Format(_("The name '%s' holds a control character."), name));
    }
    // This must look at the typed name: once the path is collapsed, "steps/.." is just the folder
    // and "steps/" looks like a file named "steps".
    if (name.EndsWith("/") || name.EndsWith("/.") || name.EndsWith("/..") || name == "." || name == "..")
        return refuse(wxString::Format(_("The name '%s' names a folder, not a file."), name));

    // The path as the user reads it: ".." takes back the folder before it.
    std::vector<wxString> parts;
    bool climbed = false;
    // The '\0' turns off wxSplit's escape character, so a backslash in a name stays an ordinary
    // character. Folder "/p/features" with name "../spec/a.rb" leaves the parts "p", "spec",
    // "a.rb", hence "/p/spec/a.rb".
    for (const wxString& piece : wxSplit(folder + "/" + name, '/', '\0')) {
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "..") {
            climbed = true;
            // At the root there is nothing left to take back, so further ".." pieces have no
            // effect.
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(piece);
    }
    wxString path;
    // The first part gets a leading "/" only when the folder had one, which keeps a relative
    // folder relative.
    for (const wxString& part : parts)
        path += (path.empty() && !folder.StartsWith("/") ? "" : "/") + part;
    if (projectDir.empty())
        return path;
    wxString outside;
    // The collapsed path is checked, and it is also the one returned, so the check and the later
    // write concern the same path.
    if (!IsInsideProject(path, projectDir, false, &outside)) {
        if (climbed)
            return refuse(wxString::Format(_("The name '%s' leads out of the project folder %s."), name,
                                           projectDir));
        return refuse(wxString::Format(_("The name '%s' cannot be used: "), name) + outside);
    }
    return path;
}

bool WriteNewProjectFile(const wxString& path, const wxString& text, const wxString& projectDir, wxString* error)
{
    UserFileWrite write;
    write.path = path;
    write.bytes = ToUtf8(text) + "\n";
    write.place = projectDir.empty() ? WritePlace::Chosen : WritePlace::InProject;
    write.root = projectDir;
    // An entry made since the name was proposed must lead to a refusal, not be replaced.
    write.onDisk = OnDisk::Absent;
    write.makeFolders = true;
    const UserFileWriteResult written = WriteUserFile(write);
    if (!written.Ok() && error)
        *error = written.reason;
    return written.Ok();
}

// "login_page.js" gives "login", "cart.feature" gives "cart", and "_spec.rb" gives "new". The
// underscore wins even after a dot: "a.b_c" keeps "a.b".
wxString GetNewFileBaseName(const wxString& fileName)
{
    wxString base;
    int underscore = fileName.Find('_');
    int dot = fileName.Find('.');
    if (underscore != wxNOT_FOUND)
        base = fileName.Left(underscore);
    else if (dot != wxNOT_FOUND)
        base = fileName.Left(dot);
    return base.empty() ? wxString("new") : base;
}

// The suffixes removed here must match those in BuildNewFileContent; otherwise the name checked
// would differ from the one written.
wxString NewFileNameRefusal(const Project& project, const wxString& kind, const wxString& fileName)
{
    wxString name = fileName;
    FunctionLanguage language = FunctionLanguageOf(fileName);
    wxString derived;
    if (kind == "Page Class") {
        // With so short a template BuildNewFileContent writes a fixed text that holds no class
        // name, so there is nothing to check.
        if (project.pageTemplate.length() < kMinTemplateLength)
            return wxString();
        name.Replace(".rb", "");
        name.Replace(".py", "");
        name.Replace(".js", "");
        derived = ToCamelCase(name);
    } else if (kind == "Test" && project.syntaxFramework.Lower() == "pytest") {
        name.Replace("_test.py", "");
        name.Replace("_spec.py", "");
        // A Pytest test is judged as Python whatever ending was typed.
        language = FunctionLanguage::Python;
        derived = "Test" + ToCamelCase(name);
    } else {
        return wxString();
    }
    const wxString why = CodeNameRefusal(language, NameUse::Class, derived);
    return why.empty() ? why : "the class name " + derived + " made from the file name cannot be used: " + why;
}

std::string BuildNewFileContent(const Project& project, const wxString& kind, const wxString& fileName,
                                const wxString& templatesFolder)
{
    nlohmann::json data = nlohmann::json::object();
    wxString text;
    if (kind == "Test") {
        if (project.specTemplate.length() >= kMinTemplateLength)
            text = project.specTemplate;
        else
            text = ReadFileContent(templatesFolder + "/selenium_rspec_spec.inja");
        wxString name = fileName;
        if (project.syntaxFramework.Lower() != "pytest") {
            name.Replace("_spec.rb", "");
            data["TEST_SUITE"] = ToUtf8(ToCamelCase(name));
            data["TEST_CASE"] = "Test Case Name";
        } else {
            name.Replace("_test.py", "");
            name.Replace("_spec.py", "");
            data["TEST_SUITE"] = ToUtf8(ToCamelCase(name));
            data["TEST_CASE"] = ToUtf8(ToSnakeCase(name));
            // The same suite name under a second key, so a template may use either spelling. The
            // two case keys differ: TEST_CASE comes from the file name, test_case is a fixed word.
            data["TestSuite"] = ToUtf8(ToCamelCase(name));
            data["test_case"] = "case_one";
        }
    } else if (kind == "Page Class") {
        if (project.pageTemplate.length() < kMinTemplateLength) {
            text = "TODO pages ";
        } else {
            wxString name = fileName;
            name.Replace(".rb", "");
            name.Replace(".py", "");
            name.Replace(".js", "");
            text = project.pageTemplate;
            // Filled by plain replacement before rendering, since data has no such key for this
            // kind. The placeholder must be spelled exactly so, with one blank inside each pair of
            // braces.
            text.Replace("{{ PAGE_NAME }}", ToCamelCase(name));
        }
    } else if (kind == "Cucumber Feature") {
        text = "Feature: FEATURE\n\n  Scenario: SCENARIO\n    When STEP_1\n    Then STEP_2";
    }

    // A template that cannot be rendered is the caller's to report: a file
    // half filled in from it would look like a success.
    return RenderTemplateString(ToUtf8(text), data);
}

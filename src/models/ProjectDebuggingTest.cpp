// The debugging test: selected steps of a test file wrapped into a small
// generated test that runs them in the browser a previous run left open.
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"

#include <wx/filefn.h>
#include <wx/log.h>

namespace {

enum class StepsLanguage { Ruby, Python, JavaScript };

struct DebuggingKind {
    wxString fileName;
    wxString templateName;
    StepsLanguage language;
};

// Python steps become the body of a function: one statement per line,
// indented by exactly four blanks, whatever their indentation was.
wxString PreparePythonSteps(const wxString& steps)
{
    wxString text = steps;
    text.Replace("cls.driver", "self.driver");
    wxString out;
    for (wxString line : SplitLines(text)) {
        line.Trim(false);
        out += "    " + line + "\n";
    }
    return out;
}

} // namespace

std::pair<wxString, wxString> Project::GenerateDebuggingTest(const wxString& testFilePath,
                                                             const wxString& steps) const
{
    DebuggingKind kind;
    if (IsRSpecFile(testFilePath))
        kind = {"debugging_spec.rb",
                testFramework == "Appium" ? "debugging_appium_ios_rspec.inja" : "debugging_rspec.inja",
                StepsLanguage::Ruby};
    else if (IsStepDefinitionFile(testFilePath))
        kind = {"debugging_step_spec.rb", "debugging_step_rspec.inja", StepsLanguage::Ruby};
    else if (IsPythonTestFile(testFilePath))
        kind = {"debugging_test.py", "debugging_pytest.inja", StepsLanguage::Python};
    else if (IsJavaScriptTestFile(testFilePath) || IsJavaScriptFile(testFilePath))
        kind = {"debugging_spec.js", "debugging_mocha.inja", StepsLanguage::JavaScript};
    else
        return {};

    const wxString sep(wxFILE_SEP_PATH);
    const wxString path = NormalizeFilePath(testFilePath + sep + ".." + sep + kind.fileName);
    wxLogMessage("%s", "[DEBUG] debugging file path: " + path);

    wxString prepared = steps;
    if (kind.language == StepsLanguage::JavaScript)
        prepared.Trim(false);
    else if (kind.language == StepsLanguage::Python)
        prepared = PreparePythonSteps(steps);

    return {path, RenderTemplateFile(kind.templateName, nlohmann::json{{"TEST_STEPS", ToUtf8(prepared)}})};
}

/*
 * Builds the rows behind the go-to selectors and the structure pop-up from project indexes, file
 * lists or editor text. The selector functions fill two parallel arrays, so a value and its text
 * must be added together or later rows would open the wrong place. BuildFileStructure needs no
 * project: it picks a model class by file kind, parses the given lines with a temporary model and
 * copies the resulting index into records.
 */
#include "models/GotoRows.h"

#include "helpers/files/FileKinds.h"
#include "models/CucumberFile.h"
#include "models/JavaScriptFile.h"
#include "models/MochaFile.h"
#include "models/ModelParsing.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/PytestFile.h"
#include "models/PythonFile.h"
#include "models/RSpecFile.h"
#include "models/RakeFile.h"
#include "models/RubyFile.h"

#include <wx/intl.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

GotoRows TestCaseRows(const Project& project)
{
    GotoRows rows;
    for (const auto& [name, location] : project.testCases) {
        rows.values.Add(location);
        rows.texts.Add(name);
    }
    return rows;
}

GotoRows PageClassRows(const Project& project)
{
    GotoRows rows;
    for (const auto& [name, at] : project.pageClasses) {
        // The index keeps path and line apart, so they are joined here into the one string that a
        // row's value holds.
        rows.values.Add(LineLocation(at.path, at.line));
        rows.texts.Add(name);
    }
    return rows;
}

GotoRows FileRows(const wxString& projectFolder, const wxArrayString& files)
{
    // One count per name, taken in one pass, so that a large project costs
    // a lookup per file rather than a comparison per pair.
    std::vector<wxString> names;
    names.reserve(files.size());
    // Keyed by std::wstring, for which the standard library supplies a hash. The comparison is
    // exact, so names that differ in letter case count as different.
    std::unordered_map<std::wstring, size_t> counts;
    counts.reserve(files.size());
    for (const wxString& path : files) {
        names.push_back(path.AfterLast('/'));
        ++counts[names.back().ToStdWstring()];
    }
    GotoRows rows;
    rows.values.reserve(files.size());
    rows.texts.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        wxString text = names[i];
        // With project folder /p, the files /p/a/x.rb and /p/b/x.rb both count 2 for x.rb and show
        // as "x.rb - /a" and "x.rb - /b". A name counted once is shown alone.
        if (counts[names[i].ToStdWstring()] > 1) {
            wxString folder = files[i].Find('/') == wxNOT_FOUND ? wxString() : files[i].BeforeLast('/');
            // An empty project folder gives Replace nothing to search for, so the folder is then
            // shown in full.
            if (!projectFolder.empty())
                folder.Replace(projectFolder, wxString());
            text << " - " << folder;
        }
        // The value keeps the full path whatever the text shows, so rows with equal names still
        // lead to different files.
        rows.values.Add(files[i]);
        rows.texts.Add(text);
    }
    return rows;
}

GotoRows FunctionRows(const Project& project, std::ostream& log)
{
    GotoRows rows;
    for (const ProjectFile* model : project.GetProjectFiles()) {
        log << model->m_path.utf8_string() << '\n';
        if (!model->m_functionIndex.empty())
            log << model->m_functionIndex.size() << '\n';
        for (const auto& [name, location] : model->m_functionIndex) {
            rows.values.Add(location);
            rows.texts.Add(name);
        }
    }
    // The lines above end in '\n', which does not ask for a flush, so the log is flushed once
    // after the loop and not for each model.
    log.flush();
    return rows;
}

namespace {

// A model of the path alone (no owning project, so no project index moves),
// parsed from the given lines rather than from the file.
template <class Model, class... Args>
std::unique_ptr<Model> ModelOfLines(const wxArrayString& lines, Args&&... args)
{
    // The arguments differ by model class: the Ruby-based ones take a null project before the
    // path, the others the path alone.
    auto model = std::make_unique<Model>(std::forward<Args>(args)...);
    model->SetContent(lines);
    return model;
}

// The entries come from a std::map, so records are appended in name order. Strings are copied into
// the record, which lets the caller drop the model afterwards.
void AddRecords(FileStructure& structure, const std::map<wxString, wxString>& entries, const wxString& kind)
{
    for (const auto& [name, location] : entries)
        structure.records.push_back({name, location, kind});
}

} // namespace

FileStructure BuildFileStructure(const wxString& path, const wxArrayString& lines)
{
    FileStructure structure;
    const wxString fileName = path.AfterLast('/');
    // The kinds are fixed tags and stay outside the translation macro, unlike the titles.
    const wxString file = "File";
    const wxString function = "Function";
    // The first matching test wins, so the test, rake and feature kinds are tried before plain
    // Ruby, Python and JavaScript. In the other order, a spec that also counts as a Ruby file
    // would lose its list of examples.
    if (IsRSpecFile(path)) {
        structure.title = _("Test Cases in ") + fileName;
        // One parse gives both the examples and the functions of the spec.
        const auto spec = ModelOfLines<RSpecFile>(lines, nullptr, path);
        AddRecords(structure, spec->m_testMap, file);
        AddRecords(structure, spec->m_functionIndex, function);
    } else if (IsPythonTestFile(path)) {
        structure.title = _("Test Cases in ") + fileName;
        // The temporary model lives until the end of the whole statement, so the reference to its
        // index stays valid while AddRecords copies from it.
        AddRecords(structure, ModelOfLines<PytestFile>(lines, path)->m_functionIndex, file);
    } else if (IsJavaScriptTestFile(path)) {
        structure.title = _("Test Cases in ") + fileName;
        AddRecords(structure, ModelOfLines<MochaFile>(lines, path)->m_testMap, file);
    } else if (IsFeatureFile(path)) {
        structure.title = _("Scenarios in ") + fileName;
        AddRecords(structure, ModelOfLines<CucumberFile>(lines, path)->GetScenarios(), file);
    } else if (IsRakeFile(path)) {
        structure.title = _("Tasks in ") + fileName;
        // Tasks and functions come from two different models, so the same lines are parsed twice.
        // The tasks go in first, ahead of the functions.
        AddRecords(structure, ModelOfLines<RakeFile>(lines, nullptr, path)->GetTasks(), file);
        AddRecords(structure, ModelOfLines<RubyFile>(lines, nullptr, path)->m_functionIndex, function);
    } else if (IsRubyFile(path)) {
        structure.title = _("Functions in ") + fileName;
        AddRecords(structure, ModelOfLines<RubyFile>(lines, nullptr, path)->m_functionIndex, file);
    } else if (IsPythonFile(path)) {
        structure.title = _("Functions in ") + fileName;
        AddRecords(structure, ModelOfLines<PythonFile>(lines, path)->m_functionIndex, file);
    } else if (IsJavaScriptFile(path)) {
        structure.title = _("Functions in ") + fileName;
        AddRecords(structure, ModelOfLines<JavaScriptFile>(lines, path)->m_functionIndex, file);
    } else {
        // A file kind without a branch still gets a title, and its records stay empty.
        structure.title = _("Popup Structure");
    }
    return structure;
}

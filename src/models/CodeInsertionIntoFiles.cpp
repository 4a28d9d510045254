#include "models/CodeInsertionIntoFiles.h"

#include "helpers/code/CodeInsertion.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/TextEditorTarget.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectFile.h"

#include <wx/log.h>

#include <memory>

void InsertFunctionIntoEditor(TextEditorTarget& editor, const wxString& kind, const wxString& functionText,
                              const wxString& functionName)
{
    const wxString path = editor.GetFilePath();
    const wxString marker = GetClosingMarker(path, kind);
    if (marker.empty()) {
        editor.DocumentEnd();
        editor.AddText("\n\n" + functionText + "\n");
        return;
    }
    editor.GotoLastLineMatching(marker);
    editor.AddText(functionText + "\n");
    const wxString exportLine = GetHelperExportLine(path, kind, functionName);
    if (!exportLine.empty()) {
        // The marker now follows the new function.
        editor.GotoLastLineMatching(marker);
        editor.AddText(exportLine + "\n\n");
    }
}

bool PlanFunctionInsertionIntoFile(Project& project, const wxString& kind, const wxString& functionText,
                                   const wxString& path, const wxString& functionName, PlannedInsertion& plan)
{
    plan = PlannedInsertion();
    plan.path = path;
    const wxString marker = GetClosingMarker(path, kind);
    // Rewriting decodes and re-encodes the whole file: a file that is not
    // UTF-8 would come back with other bytes, so it is left as it is.
    const bool read = ReadFileBytes(path, plan.before);
    // What was read: the file is rewritten only while it still holds it.
    plan.stamp = read ? DiskStamp::Of(path, plan.before) : DiskStamp();
    if (read && !IsValidUtf8(plan.before)) {
        wxLogWarning("%s", "Nothing was inserted: " + path + " is not UTF-8 text and is left unchanged.");
        return false;
    }
    std::unique_ptr<ProjectFile> temporary;
    ProjectFile* model = project.FindProjectFile(path);
    if (model) {
        project.ReloadProjectFile(*model);
    } else {
        temporary = std::make_unique<ProjectFile>(path);
        model = temporary.get();
    }
    if (model->m_lines.empty()) {
        wxLogWarning("%s", "Nothing was inserted: " + path + " could not be read as a text file.");
        return false;
    }

    // The model's last entry stands for the end of the file, not for a line:
    // leaving it out keeps repeated insertions from piling up empty lines.
    wxArrayString lines = model->m_lines;
    lines.RemoveAt(lines.size() - 1);
    int at = static_cast<int>(lines.size());
    if (!marker.empty()) {
        const int found = FindLastMarkerLine(lines, marker);
        if (found >= 0)
            at = found;
    }
    const std::vector<wxString> functionLines = SplitLines(functionText);
    lines.Insert("\n", at); // with the line ends around it: two empty lines
    for (size_t i = 0; i < functionLines.size(); ++i)
        lines.Insert(functionLines[i], at + 1 + i);

    wxString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += lines[i];
    }
    const wxString exportLine = GetHelperExportLine(path, kind, functionName);
    if (!exportLine.empty())
        text += "\n\n" + exportLine;
    // The file ends with one line feed.
    plan.after = ToUtf8(text) + "\n";
    return true;
}

bool WritePlannedInsertion(Project& project, const PlannedInsertion& plan, wxString* reason)
{
    const UserFileWriteResult written = WriteUserFile(
        InProjectWrite(plan.path, plan.after, project.GetProjectDir(), OnDisk::AsStamped, plan.stamp));
    if (ProjectFile* model = project.FindProjectFile(plan.path))
        project.ReloadProjectFile(*model);
    if (!written.Ok()) {
        const wxString why = "Nothing was inserted: " + written.reason;
        if (reason)
            *reason = why;
        else
            wxLogWarning("%s", why);
    }
    return written.Ok();
}

bool InsertFunctionIntoFile(Project& project, const wxString& kind, const wxString& functionText,
                            const wxString& path, const wxString& functionName)
{
    PlannedInsertion plan;
    return PlanFunctionInsertionIntoFile(project, kind, functionText, path, functionName, plan) &&
           WritePlannedInsertion(project, plan);
}

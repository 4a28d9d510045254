// The folder scan of a project: which folders and files make up the project.
#include "models/Project.h"

#include <vector>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/time.h>

#include "helpers/app/DebugLog.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "helpers/text/WildcardMatch.h"
#include "models/wxDirectoriesEnumerator.h"

// Rebuilds the three scanned lists from the disk: folders first, then the files of each kept
// folder, then the exclusions, and last the links among what remains. The lists are cleared at
// once, so an early return leaves them empty.
void Project::AnalyseProjectFiles()
{
    const wxLongLong start = wxGetLocalTimeMillis();
    scannedFiles.Clear();
    scannedDirs.Clear();
    scannedLinks.Clear();

    // A project folder that is unset or gone is replaced by the folder holding the project file.
    // If that is empty too, there is nothing to scan.
    wxString root = projectDir;
    if (root.empty() || !wxFileName::DirExists(root))
        root = wxFileName(projectFilePath).GetPath(wxPATH_GET_VOLUME);
    if (root.empty())
        return;

    wxDir rootDir;
    {
        wxLogNull quiet; // an unreadable root is reported by its empty lists
        rootDir.Open(root);
    }
    if (rootDir.IsOpened()) {
        wxDirectoriesEnumerator enumerator(scannedDirs, excludeDirs, root);
        rootDir.Traverse(enumerator, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);

        // `i` moves on only when the folder is kept. With folders a, b, c and b excluded at index
        // 1, c slides to index 1 and is looked at next; a plain counting loop would skip it.
        for (size_t i = 0; i < scannedDirs.size();) {
            const wxString dir = scannedDirs[i];
            if (wxFileName::DirExists(dir) && !IsExcludedDir(dir)) {
                wxLogNull quiet; // a folder that vanished meanwhile lists nothing
                // Without wxDIR_DIRS this lists only the folder's own files, and subfolders have
                // entries of their own in `scannedDirs`. Adding that flag would list files several
                // times.
                wxDir::GetAllFiles(dir, &scannedFiles, wxEmptyString, wxDIR_FILES);
                ++i;
                continue;
            }
            // The next folder now sits at index i: examine it too.
            scannedDirs.RemoveAt(i);
            ModelDebugPrint("Excluding project dir: " + ToUtf8(dir));
            wxLogMessage("%s", "[INFO] Exclude dir in project: " + dir);
        }
        wxLogNull quiet;
        // The root is not among the folders walked above, so its files are added here. Hidden ones
        // are included so that .gitignore can be found; IsExcludedFile drops the other dot files.
        wxDir::GetAllFiles(root, &scannedFiles, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    }

    // Decide for every file first, then remove.
    std::vector<bool> excluded(scannedFiles.size());
    for (size_t i = 0; i < scannedFiles.size(); ++i)
        excluded[i] = IsExcludedFile(scannedFiles[i]);
    wxArrayString kept;
    for (size_t i = 0; i < scannedFiles.size(); ++i)
        if (!excluded[i])
            kept.Add(scannedFiles[i]);
    scannedFiles = kept;

    scannedDirs.Sort();
    scannedFiles.Sort();
    // Links are read under their own names; their targets' changes reach
    // them through the project's record of them.
    for (const wxArrayString* paths : {&scannedDirs, &scannedFiles})
        for (const wxString& path : *paths)
            if (IsSymbolicLink(path))
                scannedLinks.Add(path);

    const wxString timing =
        wxString::Format("[BENCHMARK] Analyse Project time cost: %lld ms", (wxGetLocalTimeMillis() - start).GetValue());
    ModelDebugPrint(ToUtf8(timing));
    wxLogMessage("%s", timing);
}

// The name test sees only the last part of the path: "/p/lib/.cache" is excluded by it, while
// "/p/.cache/lib" is not.
bool Project::IsExcludedDir(const wxString& dir) const
{
    if (dir.empty())
        return true;
    if (dir.Find(projectDir) == wxNOT_FOUND)
        return true;
    if (wxDirectoriesEnumerator::IsAtOrBelowAny(dir, excludeDirs))
        return true;
    const wxString name = dir.AfterLast('/');
    return name == "__pycache__" || name.StartsWith(".") || name == "node_modules";
}

bool Project::IsExcludedFile(const wxString& file) const
{
    if (file.empty())
        return true;
    if (file.Find(projectDir) == wxNOT_FOUND)
        return true;
    // An exact, case-sensitive match of the whole path, tried before the patterns because it is
    // cheaper.
    if (excludeFiles.Index(file, true) != wxNOT_FOUND)
        return true;
    const std::string text = ToUtf8(file);
    for (const wxString& pattern : excludeFiles) {
        // Entries without a star were already settled by the exact match above.
        if (pattern.Find('*') == wxNOT_FOUND)
            continue;
        if (WildcardMatch(text, ToUtf8(pattern))) {
            ModelDebugPrint("Found exclude pattern: " + text + " of " + ToUtf8(pattern));
            return true;
        }
    }
    const wxString name = file.AfterLast('/');
    // ".rspec" is left out and ".gitignore" stays.
    return name.StartsWith(".") && name != ".gitignore";
}

// `whole` says that `found` covers the entire project: the old records are then dropped, so links
// no longer on disk vanish. Otherwise the links are added to those already known.
void Project::NoteScannedLinks(const wxArrayString& found, bool whole)
{
    if (whole)
        links.Clear();
    for (const wxString& link : found)
        links.Note(link);
}

// Returns the index of the path in `scannedFiles` and adds it only if missing. A new path goes to
// the end, so the sorted order of the scan is not kept; with 3 files present it gets index 3.
int Project::AddProjectFilePath(const wxString& path)
{
    const int index = scannedFiles.Index(path, true);
    if (index != wxNOT_FOUND)
        return index;
    scannedFiles.Add(path);
    return static_cast<int>(scannedFiles.size()) - 1;
}

// Reads the disk instead of the scanned lists, so the exclusions do not apply. Only files directly
// in the folder are returned, in the order the system lists them.
wxArrayString Project::GetStepDefinitionFiles()
{
    wxArrayString files;
    const wxString dir = GetProjectDir() + wxFILE_SEP_PATH + "features" + wxFILE_SEP_PATH + "step_definitions";
    // Many projects have no such folder; testing first avoids the error wxDir logs when opening
    // fails.
    if (!wxFileName::DirExists(dir))
        return files;
    wxDir folder(dir);
    if (!folder.IsOpened())
        return files;
    wxString name;
    for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = folder.GetNext(&name))
        files.Add(dir + wxFILE_SEP_PATH + name);
    return files;
}

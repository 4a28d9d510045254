#pragma once
// The open test project: its settings and environments read from the ".tpr"
// file, its workspace, its git repository handle, and the scanned lists and
// indexes that the folder scan and the file-model cache fill.
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "models/AutoCompleteItem.h"
#include "models/ProjectEnvironment.h"
#include "models/SourceLocation.h"

class ProjectFile;
class TestExecutor;
class Workspace;
struct git_repository;
namespace tinyxml2 {
class XMLDocument;
}

class Project {
public:
    // A temporary project: defaults only, nothing read.
    Project();
    // Reads the project file when it exists, then creates the workspace and
    // opens the git repository of the project folder (or of its parent).
    explicit Project(const wxString& projectFilePath);
    // Frees the repository handle and the workspace; writes nothing.
    ~Project();
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    void SetDefaults();
    // True when the file was read. On failure the settings keep their values
    // and *error (and GetLoadError) says why.
    bool LoadProjectFile(wxString* error = nullptr);
    // Writes the project file atomically; the issue-tracker password goes to
    // the per-user secret store, never into the file. False (and *error)
    // when anything could not be written.
    bool Save(wxString* error = nullptr);
    void UpdateExcludeDirs();
    void UpdateExcludeFiles();

    wxString GetProjectDir();
    wxString GetPagesDir(const ProjectEnvironment& env);
    // The helper file that generated functions go to; empty (after a
    // warning) for a syntax framework without one, meaning "change nothing".
    wxString DefaultHelperFile();
    // One of the shared executors; not owned by the caller.
    const TestExecutor& GetTestExecutor() const;

    Workspace* GetWorkspace() const { return m_workspace.get(); }
    git_repository* GetRepository() const { return m_repository; }
    const tinyxml2::XMLDocument& GetDocument() const { return *m_document; }
    // Why the last read of the project file failed; empty after a good read.
    const wxString& GetLoadError() const { return m_loadError; }

    // Settings: dialogs assign them directly, then call Save.
    wxString name;
    wxString projectDir;
    wxString projectFilePath;
    wxString appType;
    wxString testFramework;
    wxString syntaxFramework;
    wxString defaultBrowser;
    wxString excludeDirsText;   // ";"-separated, relative to the project folder
    wxString excludeFilesText;  // ";"-separated, "*" and "?" allowed
    wxString specTemplate;
    wxString pageTemplate;
    wxString jiraUrl;
    wxString jiraUsername;
    wxString jiraPassword;      // kept in memory and in the secret store only

    wxArrayString excludeDirs;   // absolute, from excludeDirsText
    wxArrayString excludeFiles;  // absolute paths or patterns, from excludeFilesText
    std::vector<ProjectEnvironment> environments;

    // Filled by the folder scan.
    wxArrayString scannedDirs;
    wxArrayString scannedFiles;

    // The file-model cache and the indexes built from it.
    std::vector<ProjectFile*> projectFiles;
    wxArrayString helperFiles;
    std::map<wxString, wxString> testCases;            // name -> "path:line"
    std::map<wxString, SourceLocation> pageClasses;
    std::vector<AutoCompleteItem> pageClassItems;
    std::vector<AutoCompleteItem> helperFunctions;
    std::map<wxString, SourceLocation> modelClasses;

    // --- Templates and generated tests (ProjectTemplates.cpp) ---
    // The page template with the class name of a new page filled in; the
    // name is in snake case, with or without ".rb" / ".py".
    wxString RenderPageTemplate(const wxString& pageName) const;
    // Store a template with its line ends made "\n".
    void SetSpecTemplate(const wxString& text);
    void SetPageTemplate(const wxString& text);
    // The debugging test of steps selected in a test file: the path of the
    // generated file beside that file and its rendered text, both empty for
    // a file of no supported kind. Writes nothing; template errors throw.
    std::pair<wxString, wxString> GenerateDebuggingTest(const wxString& testFilePath,
                                                        const wxString& steps) const;

    // ---- Folder scan (ProjectScan.cpp) ----
    // Rebuilds scannedDirs and scannedFiles from the project folder, leaving
    // out tool and hidden folders and the excluded folders and files.
    void AnalyseProjectFiles();
    // True when the folder does not belong to the scan.
    bool IsExcludedDir(const wxString& dir) const;
    // True when the file does not belong to the scan.
    bool IsExcludedFile(const wxString& file) const;
    // Index of `path` in scannedFiles; a new path is appended unsorted.
    int AddProjectFilePath(const wxString& path);
    // The files directly inside features/step_definitions.
    wxArrayString GetStepDefinitionFiles();
    // ---- end of folder scan ----

private:
    // The project folder, or the one the project file path gives when the
    // folder is not set yet (a project being created).
    wxString BaseDir();
    static void BuildExcludeList(const wxString& base, const wxString& text, wxArrayString& out);
    void OpenRepository();

    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    std::unique_ptr<Workspace> m_workspace;
    git_repository* m_repository = nullptr;
    wxString m_loadError;
    // The file on disk could not be read: the first save keeps a copy of it.
    bool m_unreadableFileOnDisk = false;
};

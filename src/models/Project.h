#pragma once
// The open test project: its settings and environments read from the ".tpr"
// file, its workspace, its git repository handle, and the scanned lists and
// indexes that the folder scan and the file-model cache fill.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/values/AutoCompleteItem.h"
#include "helpers/files/DiskStamp.h"
#include "helpers/values/ProjectEnvironment.h"
#include "helpers/values/SourceLocation.h"
#include "models/ProjectLinks.h"
#include "models/ProjectFileMerge.h"

struct UserFileWrite;

class CucumberStepFile;
class ProjectFile;

// What a look at the project file on disk found (Project::SyncWithDisk).
struct ProjectFileSync {
    enum class Outcome {
        Unchanged,  // the file holds what was last read or written
        Reloaded,   // changed outside and read again; edits not yet written kept their values
        Gone,       // deleted outside since it was read
        Unreadable, // there, but not a project file we can read (malformed XML, ...)
        Failed,     // cannot be looked at (a folder, no permission, ...)
        Conflict,   // changed outside in a setting also edited here: nothing read yet
    };
    Outcome outcome = Outcome::Unchanged;
    wxString reason; // for Gone, Unreadable and Failed: names the file and why
    // Reloaded: the settings whose value in memory changed (element names).
    std::vector<std::string> changedFields;
    std::vector<ProjectFieldConflict> conflicts; // Conflict: each setting changed on both sides
};

// What the user agreed to before a save.
enum class ProjectSaveMode {
    Normal,
    Recreate,          // write the project file again although it was deleted outside
    ReplaceUnreadable, // replace an unreadable file, keeping a copy of it beside
    KeepMine,          // a setting changed here and outside takes the value edited here
    KeepTheirs,        // ... takes the value in the file
};

struct ProjectSaveResult {
    enum class Outcome {
        Written,
        NothingToWrite, // no edit in memory: the file is left as it is
        Gone,           // see ProjectFileSync; ask, then save with Recreate
        Unreadable,     // ask, then save with ReplaceUnreadable
        Conflict,       // ask (see conflicts), then save with KeepMine or KeepTheirs
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    wxString reason;
    // The file had changed outside and was read first: the settings in
    // memory now hold those changes as well (refresh what shows them).
    bool reloaded = false;
    std::vector<std::string> changedFields;
    std::vector<ProjectFieldConflict> conflicts;
    wxString backup; // the copy kept by ReplaceUnreadable

    bool Ok() const { return outcome == Outcome::Written || outcome == Outcome::NothingToWrite; }
};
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
    // Writes the project file through the user-file road; the issue-tracker
    // password goes to the per-user secret store, never into the file.
    // The file is a user's file like any other: when it changed on disk
    // since it was read or written, it is read again first and the
    // settings edited in memory since then are merged with it (a setting
    // changed on both sides is a Conflict, asked about); with no edit
    // nothing is written at all. Only the elements whose values change are
    // written, into the file's own bytes: what the program does not know
    // stays. A file deleted outside or one that cannot be read is never
    // replaced unasked (see ProjectSaveMode).
    ProjectSaveResult SaveProjectFile(ProjectSaveMode mode = ProjectSaveMode::Normal);
    // SaveProjectFile in the normal mode: false (and *error) when the file
    // was not brought up to date with the settings.
    bool Save(wxString* error = nullptr);
    // When the file changed on disk since it was last read or written, reads
    // it again; the settings edited in memory since are merged with it.
    // A setting changed on both sides makes a Conflict (nothing changes)
    // unless `choice` settles it. Writes nothing.
    ProjectFileSync SyncWithDisk(ProjectConflictChoice choice = ProjectConflictChoice::Ask);
    // True when a setting in memory differs from the file as last read or
    // written.
    bool HasUnsavedSettings() const;
    void UpdateExcludeDirs();
    void UpdateExcludeFiles();

    wxString GetProjectDir();
    wxString GetPagesDir(const ProjectEnvironment& env);
    // The helper file that generated functions go to; empty (after a
    // warning) for a syntax framework without one, meaning "change nothing".
    wxString DefaultHelperFile();
    // The runner of this project's tests, by its syntax and test frameworks;
    // executors/TestExecutor.h maps it to its executor.
    enum class TestRunner { Rspec, Cucumber, Pytest, Mocha, PlaywrightTest };
    TestRunner GetTestRunner() const;
    // True when Playwright Test runs this project's tests (its ".js" specs too).
    bool IsPlaywrightTestProject() const;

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
    // The symbolic links among them (to files or folders), and those the
    // project follows changes through (ProjectLinks.h).
    wxArrayString scannedLinks;
    ProjectLinks links;
    // Takes the links of a scan of the project (`whole`) or of a folder in it.
    void NoteScannedLinks(const wxArrayString& found, bool whole);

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

    // ---- File-model cache and indexes (ProjectCache.cpp) ----
    // Full caching: clears the models and builds one per scanned file. It
    // builds the new set apart (BuildModelSet) and swaps it in at the end.
    void CacheProjectFiles();
    void RefreshProjectFiles();
    // Deletes every model; empties the test-case map, the page-class index,
    // the helper-function list and the helper files.
    void ClearProjectFiles();
    // The factory: builds and registers the model of one file, or nothing
    // for a file no rule takes. With `coreOnly`, only page and helper models.
    void CacheProjectFile(const wxString& path, bool coreOnly);
    // The page and helper refresh: rebuilds the page and helper models of
    // all three languages; the test-case map and other models stay.
    void CacheCoreProjectFiles();
    // The same for the given files alone, picked from the scan by
    // IsCoreFile (off the window's thread when the scan is large).
    void CacheCoreProjectFiles(const wxArrayString& coreFiles);
    // True for a page or helper file of any of the three languages.
    static bool IsCoreFile(const wxString& path);

    // For the caching worker: builds a complete model set for `files` in a
    // separate staging project, touching nothing of any other project, so
    // the GUI thread may keep reading this one's models meanwhile.
    static std::unique_ptr<Project> BuildModelSet(const wxArrayString& files);
    // On the GUI thread: replaces the models and the indexes by those of
    // the staging project (the model-class index is merged, the page-class
    // completion list kept) and deletes the old models.
    void InstallModelSet(Project& staged);

    // The first model of exactly that path (case-sensitive), or null.
    ProjectFile* FindProjectFile(const wxString& path);
    std::vector<ProjectFile*> GetProjectFiles() const { return projectFiles; }
    // Class name -> first model declaring it. The map is an index kept
    // until the model list changes; copy it to keep it longer.
    const std::map<wxString, ProjectFile*>& GetClassFileMap();
    // Filled from the page-class index on first demand; then unchanged
    // until the page and helper refresh empties it.
    const std::vector<AutoCompleteItem>& GetPageClassGroups();
    const AutoCompleteItem* FindHelperFunction(const wxString& name) const;
    ProjectFile* FindModelFile(const wxString& className);
    bool HasModelsFolder();
    wxString DetermineModelClassByObjectInContext(const wxString& objectName, const wxString& language) const;
    // The definition of the step on one feature-file line; empty path when
    // the line holds no step or no definition matches.
    SourceLocation FindStepDefinition(const wxString& line);
    // Code that changes the model list or a model's path or class name
    // outside the operations above calls this so the lookups see it.
    void ReindexProjectFiles() { ++m_cacheRevision; }
    // Reads one of this project's own models again from its file and lets
    // the lookups see what the new parse found (a model's own Load leaves
    // the project's indexes alone: a copy may outlive its project).
    void ReloadProjectFile(ProjectFile& model);
    // The same for new lines (an editor's text) given to one of its models.
    // Both also bring the helper-function list and the test-case map in step
    // with the new parse.
    void ReparseProjectFile(ProjectFile& model, const wxArrayString& lines);
    // A file of the project written, made or removed by another program (or
    // saved): its model follows the disk, so the test-case list, page
    // classes and helper functions name what the files now hold.
    void FollowFileOnDisk(const wxString& path);
    // The same for a file or folder this program moved, made or removed
    // itself (the project tree's commands, while the watches are held):
    // every model at or below `path` follows the disk, and files now below
    // a folder there are added.
    void FollowPathOnDisk(const wxString& path);
    // The same in two steps, for a folder whose files are parsed on the
    // caching worker: ForgetModelsAt drops every model at or below `path`
    // at once; FilesToFollowAt lists the files there now that have no
    // model; AdoptFollowedModels takes in the models the worker built for
    // them, dropping each whose file is gone meanwhile (moved again), lies
    // outside the project or has a model already.
    void ForgetModelsAt(const wxString& path);
    // The files a batch of outside changes found gone, their models and
    // Go to File's entries swept out at once; true when a page or helper
    // model went (the caller refreshes those).
    bool ForgetFilesGoneInBatch();
    // Drops the models of files Go to File no longer lists: a model set read
    // from an older list (the caching worker's) is taken in after the load
    // or the watcher took files out of it.
    void ForgetModelsNotListed();
    wxArrayString FilesToFollowAt(const wxString& path);
    void AdoptFollowedModels(Project& staged);
    // A test name several files hold (a link and its target, copies) is
    // listed at the holder a fresh open lists it at: the last by path.
    void SettleSharedTestNames(const std::set<wxString>& names);
    // The test names the model of `path` holds, if any.
    std::vector<wxString> TestNamesAt(const wxString& path);
    // Grows with every change the lookups must see.
    unsigned long GetCacheRevision() const { return m_cacheRevision; }
    // ---- end of file-model cache ----

    // The TODO page (ProjectTodoPage.cpp): every line of the cached models
    // holding FIXME, TODO, CHANGED or NOTE, by marker, as HTML whose links
    // open the file at the line. Line texts and paths are escaped.
    wxString BuildTodoListHtml() const;

private:
    // The project folder, or the one the project file path gives when the
    // folder is not set yet (a project being created).
    wxString BaseDir();
    static void BuildExcludeList(const wxString& base, const wxString& text, wxArrayString& out);
    void OpenRepository();

    // The settings the project file holds, by element name, as last read
    // from or written to it.
    using FileFields = ProjectFileFields;
    FileFields FieldsInMemory() const;
    void ApplyFields(const FileFields& fields);
    // Parses the bytes of a project file over `fields`; false with *why.
    bool ParseFields(const std::string& bytes, FileFields& fields, std::unique_ptr<tinyxml2::XMLDocument>& doc,
                     bool& hasJira, wxString& filePassword, wxString* why) const;
    void TakePassword(bool hasJira, const wxString& filePassword);
    // The bytes to write: the edited settings put into the file as read.
    bool FileBytes(std::string& bytes, wxString* why) const;

    std::unique_ptr<tinyxml2::XMLDocument> m_document;
    FileFields m_onDisk;
    std::string m_diskBytes; // the project file as last read or written
    DiskStamp m_fileStamp; // of the project file as last read or written
    // The file the project file led to when the user opened it, when that
    // lies outside the project folder (a link the user opened): the one
    // place outside the folder a save may write. Empty when inside.
    std::string m_openedOutside;
    // The write of the project file (or a file beside it): inside the
    // project folder, or exactly where the user opened it.
    void PlaceProjectFileWrite(UserFileWrite& write) const;
    std::unique_ptr<Workspace> m_workspace;
    git_repository* m_repository = nullptr;
    wxString m_loadError;
    // The file on disk could not be read: the first save keeps a copy of it.
    bool m_unreadableFileOnDisk = false;
    // What the secret store holds for this project as far as we know (empty:
    // nothing). Save touches the store only when this differs.
    wxString m_storedSecret;
    wxString CurrentSecret() const;
    static std::vector<wxString> TestNamesOf(ProjectFile& model);
    friend class CoreRefreshBatch; // restores the names its batch held back
    // Names just taken out of the test-case map that another model (not
    // `except`) still holds come back with that model's location; within
    // a batch of outside changes, once at its end.
    void RestoreTestNames(const std::vector<wxString>& names, const ProjectFile* except);
    // Drops the models and Go to File's entries whose path `gonePath`
    // names, in one sweep; true when a page or helper model went.
    bool ForgetModelsWhere(const std::function<bool(const wxString&)>& gonePath);
    std::set<wxString> m_goneInBatch; // files gone, swept at the batch's end
    void PublishModel(ProjectFile& model, const std::vector<wxString>& previousTests);

    // Lookup indexes of the file-model cache, rebuilt on demand when
    // m_cacheRevision moved past the revision they were built at.
    void RefreshCacheIndexes();
    // Moves the models and index entries of `later` behind this project's,
    // as if its files had been cached after these.
    void AppendModelSet(Project& later);
    unsigned long m_cacheRevision = 0;
    unsigned long m_indexRevision = ~0UL;
    size_t m_indexedCount = 0;
    std::map<wxString, size_t> m_fileIndex;          // path -> first position
    std::map<wxString, ProjectFile*> m_classIndex;   // class -> first model
    std::vector<CucumberStepFile*> m_stepFiles;      // step-definition models
};

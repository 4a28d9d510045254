#pragma once
// The IDE-wide settings of the user, kept in "solvanta-config.xml" in the user
// data folder. The main window owns one object for its whole life.
#include <string>
#include <vector>
#include <wx/string.h>

#include "Constants.h"

// One extra variable given to test processes.
struct EnvVarEntry {
    std::string name;
    std::string value;
    int position = 0; // index in the list; rewritten on every save
};

class AppConfig {
public:
    AppConfig() = default;
    virtual ~AppConfig() = default;

    // Reads the configuration file into this object; fields not read keep
    // their values. Writes a default file first when none exists.
    void Load();
    // Writes the object to the configuration file. False (and an error line)
    // when the file could not be written; the old file then stays intact.
    bool Save();
    // A new object (owned by the caller) with the defaults and a test
    // execution path built from the environment.
    static AppConfig* CreateDefault();
    // Moves or adds the project file to the front of the recent projects.
    void AddRecentProject(const wxString& projectFile);

    // general
    std::string theme = "Classic";
    bool confirmOnExit = false;
    bool showTipAtStartup = false;
    bool openLastProjectOnStartup = true;
    bool openRecentProjectFilesOnLoadingProject = true;
    bool checkUpdatesAtStartup = false;
    bool alwaysShowStartPage = true;
    bool refreshScmStatusOnLoadProject = true;
    bool verifyFrameworkOnLoadProject = false;

    // execution
    bool saveModifiedBeforeExecution = true;
    bool validateSyntaxBeforeExecution = true;
    bool traceExecution = true;
    bool killChromedriverBeforeExecution = false;
    bool highlightWebControl = false;
    bool browserHeadless = false;
    int operationDelay = 0; // tenths of a second
    // PATH given to test runs, version probes and syntax checks.
    wxString testExecutionPath;
    std::vector<EnvVarEntry> environmentVariables;

    // editor
    bool showLineNumbers = true;
    bool showIndentationGuides = false;
    bool wrapLines = false;
    bool editorUnixShortcut = false;
    bool autoCompleteWords = true;
    int fontSize = 13;          // 9 to 20
    int indentationSpaces = 2;  // 1 to 6

    // last_session
    wxString lastProject;
    wxString lastFile;
    int windowWidth = 0;
    int windowHeight = 0;
    int caretPosition = 0;
    int cursorX = 0;
    int cursorY = 0;

    // recent_projects, most recent first (UTF-8 paths)
    std::vector<std::string> recentProjects;

    // Whole address of the update document ("Check for updates"); an
    // in-memory default, never read from or written to the file.
    wxString updateServiceUrl = SOLVANTA_UPDATE_SERVICE_URL;

private:
    // The last load found a file it could not read; the next save keeps
    // that file as "<name>.bak" before replacing it.
    bool m_unreadableFileOnDisk = false;
};

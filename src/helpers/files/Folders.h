#pragma once
// Where the program keeps its per-user state and where it finds what ships
// beside it. The Linux mapping of every folder lives in Folders.cpp alone.
#include <wx/string.h>

// Resources shipped with the program: SOLVANTA_RESOURCES_DIR when set, else
// <folder of the executable>/../share/solvanta. No trailing separator.
wxString GetResourcesFolder();
// The resources folder joined with a relative name (not checked).
wxString GetResourcePath(const wxString& name);
// The parent of the resources folder, written as "<resources>/..".
wxString GetAppHomeFolder();
// "runtime" in the resources folder (scripts the test side loads).
wxString GetRuntimeFolder();
// Where the runner's pid and pause files go: "runtime/tmp" when it can be
// created and written and the resources folder is not a symbolic link (the
// build tree's link to the source checkout), else "runtime-tmp" in the user
// data folder.
wxString GetRuntimeTmpFolder();
// Where update packages are downloaded: "upgrade" in the resources folder
// by the same rule, else "upgrade" in the user data folder.
wxString GetUpgradeFolder();
// Where the start page's finished copy "index.html" goes: "start_page" in
// the resources folder by the same rule, else "start_page" in the user data
// folder.
wxString GetStartPageCopyFolder();

// The user's configuration folder plus "Brenmoor.Solvanta"; created (0700).
wxString GetUserDataFolder();
// Files of the running program that the user's other processes look up (the
// trace port file): "solvanta" in $XDG_RUNTIME_DIR when that names an
// absolute, writable folder, else the user data folder. Per user, never in
// the installation. Created (0700).
wxString GetUserRuntimeFolder();
// "tmp" in the user data folder; created (0700) whenever it is missing.
wxString GetAppTmpFolder();
wxString GetTempFolderPath();
wxString GetLocaleFilePath();
wxString GetDatabaseFilePath();
wxString GetConfigFilePath();
// "logs" beside the resources folder (the folder that holds it by name, so a
// linked resources folder keeps the logs in the build tree) when it can be
// created and written there, else "logs" in the user data folder. Created
// when missing.
wxString GetLogsFolder();

// True only when SOLVANTA_DEVELOPER_MODE is exactly "true".
bool IsDeveloperMode();

// Creates a folder and its missing parents with mode 0700. True when the
// folder exists afterwards; false for a relative path.
bool EnsureFolder(const wxString& path);

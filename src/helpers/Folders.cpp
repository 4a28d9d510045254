/*
 * Works out where the program finds its resources and where it may write. Paths hang off either
 * the resources folder or the user's configuration folder, and the runtime and log folders prefer
 * the first and fall back to the second. Nothing is cached: each call looks at the environment or
 * disk again, and several getters create the folder they return.
 */
#include "helpers/Folders.h"

#include "Constants.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wxString kSep = wxFileName::GetPathSeparator();

wxString Join(const wxString& folder, const wxString& name)
{
    return folder + kSep + name;
}

bool IsWritableFolder(const wxString& path)
{
    // Making a file in a folder takes both write and search permission on it.
    return wxFileName::DirExists(path) && access(path.utf8_str(), W_OK | X_OK) == 0;
}

// The user's configuration folder as the XDG layout names it:
// $XDG_CONFIG_HOME, else ~/.config.
wxString GetUserConfigFolder()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    // This changes the shared wxStandardPaths object, so the layout stays set for the whole
    // program.
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxString dir = paths.GetUserConfigDir();
    while (dir.length() > 1 && dir.EndsWith(kSep))
        dir.RemoveLast();
    return dir;
}

} // namespace

bool EnsureFolder(const wxString& path)
{
    if (path.empty())
        return false;
    if (wxFileName::DirExists(path))
        return true;
    // Create parent by parent so every folder we make is private (0700).
    wxString cur;
    // The pieces are joined from "/" down, so the path has to be absolute.
    const wxString abs = wxFileName(path).GetFullPath();
    // The '\0' switches off the escape character of wxSplit, which would otherwise swallow
    // backslashes in names.
    wxArrayString parts = wxSplit(abs, '/', '\0');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        cur += kSep + parts[i];
        // EEXIST is accepted because another process may create the folder between the test and
        // mkdir; the last check still refuses a plain file of that name.
        if (!wxFileName::DirExists(cur) && mkdir(cur.utf8_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return wxFileName::DirExists(path);
}

wxString GetResourcesFolder()
{
    wxString dir;
    if (wxGetEnv("SOLVANTA_RESOURCES_DIR", &dir) && !dir.empty()) {
        while (dir.length() > 1 && dir.EndsWith(kSep))
            dir.RemoveLast();
        return dir;
    }
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    // /usr/bin/app leads to /usr/share/solvanta. The empty file name makes all of it the folder
    // part, which GetPath returns whole.
    wxFileName res(exe.GetPath() + kSep + ".." + kSep + "share" + kSep + "solvanta", "");
    res.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxString out = res.GetPath();
    return out;
}

wxString GetResourcePath(const wxString& name)
{
    return Join(GetResourcesFolder(), name);
}

wxString GetAppHomeFolder()
{
    // The final ".." is the file-name part of the path, so normalising keeps it.
    return Join(GetResourcesFolder(), "..");
}

wxString GetRuntimeFolder()
{
    return Join(GetResourcesFolder(), "runtime");
}

wxString GetRuntimeTmpFolder()
{
    const wxString preferred = Join(GetRuntimeFolder(), "tmp");
    if (IsWritableFolder(preferred) || (IsWritableFolder(GetRuntimeFolder()) && EnsureFolder(preferred)))
        return preferred;
    const wxString fallback = Join(GetUserDataFolder(), "runtime-tmp");
    // The result is not checked, so the path is returned even when the folder could not be made.
    EnsureFolder(fallback);
    return fallback;
}

wxString GetUserDataFolder()
{
    const wxString dir = Join(GetUserConfigFolder(), SOLVANTA_VENDOR_FOLDER);
    if (!wxFileName::DirExists(dir))
        EnsureFolder(dir);
    return dir;
}

wxString GetAppTmpFolder()
{
    const wxString dir = Join(GetUserDataFolder(), "tmp");
    if (!wxFileName::DirExists(dir))
        EnsureFolder(dir);
    return dir;
}

wxString GetTempFolderPath()
{
    return GetAppTmpFolder();
}

// Asking for this path may create the user data folder, but not the file.
wxString GetLocaleFilePath()
{
    return Join(GetUserDataFolder(), "locale.txt");
}

wxString GetDatabaseFilePath()
{
    return Join(GetUserDataFolder(), "solvanta.db");
}

wxString GetConfigFilePath()
{
    return Join(GetUserDataFolder(), "solvanta-config.xml");
}

wxString GetLogsFolder()
{
    const wxString home = GetAppHomeFolder();
    const wxString preferred = Join(home, "logs");
    if (IsWritableFolder(preferred) || (IsWritableFolder(home) && EnsureFolder(preferred)))
        return preferred;
    const wxString fallback = Join(GetUserDataFolder(), "logs");
    EnsureFolder(fallback);
    return fallback;
}

bool IsDeveloperMode()
{
    wxString value;
    // Only the exact text "true" counts; "1" and "TRUE" do not.
    return wxGetEnv("SOLVANTA_DEVELOPER_MODE", &value) && value == "true";
}

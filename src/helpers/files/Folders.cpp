#include "helpers/files/Folders.h"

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
    return wxFileName::DirExists(path) && access(path.utf8_str(), W_OK | X_OK) == 0;
}

// The user's configuration folder as the XDG layout names it:
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (the XDG rule
// ignores a relative value).
wxString GetUserConfigFolder()
{
    wxString dir;
    if (!wxGetEnv("XDG_CONFIG_HOME", &dir) || !dir.StartsWith(kSep))
        dir = wxGetHomeDir() + kSep + ".config";
    while (dir.length() > 1 && dir.EndsWith(kSep))
        dir.RemoveLast();
    return dir;
}

// The build tree links its share/solvanta to the source checkout's
// resources: such a folder is read, never written into.
bool ResourcesAreBorrowed()
{
    struct stat st;
    return lstat(GetResourcesFolder().utf8_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The folder that holds the resources folder, taken from the path's text:
// through a linked resources folder ".." would lead into the link's target.
wxString ResourcesParentFolder()
{
    const wxString res = GetResourcesFolder();
    const int cut = res.Find('/', true);
    return cut <= 0 ? kSep : res.Left(static_cast<size_t>(cut));
}

} // namespace

bool EnsureFolder(const wxString& path)
{
    // A relative path would depend on the working folder of the moment.
    if (path.empty() || !path.StartsWith(kSep))
        return false;
    if (wxFileName::DirExists(path))
        return true;
    // Create parent by parent so every folder we make is private (0700).
    wxString cur;
    wxArrayString parts = wxSplit(path, '/', '\0');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        cur += kSep + parts[i];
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

// `name` inside `parent` (below the resources) when it can be created and
// written there and the resources are not borrowed, else `fallbackName` in
// the user data folder.
static wxString WritableResourcesSubfolder(const wxString& parent, const wxString& name,
                                           const wxString& fallbackName)
{
    const wxString preferred = Join(parent, name);
    if (!ResourcesAreBorrowed() && (IsWritableFolder(preferred) || (IsWritableFolder(parent) && EnsureFolder(preferred))))
        return preferred;
    const wxString fallback = Join(GetUserDataFolder(), fallbackName);
    EnsureFolder(fallback);
    return fallback;
}

wxString GetRuntimeTmpFolder()
{
    return WritableResourcesSubfolder(GetRuntimeFolder(), "tmp", "runtime-tmp");
}

wxString GetUpgradeFolder()
{
    return WritableResourcesSubfolder(GetResourcesFolder(), "upgrade", "upgrade");
}

wxString GetStartPageCopyFolder()
{
    return WritableResourcesSubfolder(GetResourcesFolder(), "start_page", "start_page");
}

wxString GetUserDataFolder()
{
    const wxString dir = Join(GetUserConfigFolder(), SOLVANTA_VENDOR_FOLDER);
    if (!wxFileName::DirExists(dir))
        EnsureFolder(dir);
    return dir;
}

wxString GetUserRuntimeFolder()
{
    wxString session;
    if (wxGetEnv("XDG_RUNTIME_DIR", &session) && session.StartsWith(kSep) && IsWritableFolder(session)) {
        while (session.length() > 1 && session.EndsWith(kSep))
            session.RemoveLast();
        const wxString dir = Join(session == kSep ? wxString() : session, "solvanta");
        if (EnsureFolder(dir))
            return dir;
    }
    return GetUserDataFolder();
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
    const wxString home = ResourcesParentFolder();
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
    return wxGetEnv("SOLVANTA_DEVELOPER_MODE", &value) && value == "true";
}

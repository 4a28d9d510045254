#pragma once
// Files and folders that commands create beside the user's own. Each is
// made by this run (O_EXCL for files, mkdir for folders), so neither an
// entry of the same name nor a symbolic link of that name is ever written
// through; the caller removes exactly the path it got back, and nothing
// else.
#include <string>
#include <wx/string.h>

// Creates `path` holding `bytes` with `mode` (before the umask); false when
// any entry (a link too) is already there or the write fails, and then
// *error holds the system's reason and no file is left behind.
bool CreateNewFile(const wxString& path, const std::string& bytes, int mode, wxString* error = nullptr);

// A new file "<folder>/<stem>XXXXXX<suffix>" (mode 0600) holding `bytes`;
// its path, or empty when it cannot be made (*error, when given, says why).
wxString WriteScratchFile(const wxString& folder, const wxString& stem, const wxString& suffix,
                          const std::string& bytes, wxString* error = nullptr);

// `plainName` in the folder when no entry of that name exists yet (the name
// a project's excluded files already hide), else a fresh
// "<stem>XXXXXX<suffix>" as WriteScratchFile makes it.
wxString WriteScratchFilePreferring(const wxString& folder, const wxString& plainName, const wxString& stem,
                                    const wxString& suffix, const std::string& bytes, wxString* error = nullptr);

// A folder (mode 0700) made by this call in `parent`: `name` when no entry of
// that name exists or it is an empty folder, else the first free
// "<name>-2", "<name>-3", ... Empty when none can be made (*error says why).
wxString CreateFreshFolder(const wxString& parent, const wxString& name, wxString* error = nullptr);

#pragma once
// Per-project editor state kept between runs: the files open in editor tabs
// and the recently opened files, in an XML file beside the project file.
#include "helpers/files/DiskStamp.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class Workspace {
public:
    // Stores the path and reads the file when it exists.
    explicit Workspace(const wxString& path);

    // Reads the file; a missing or malformed file leaves the lists unchanged.
    void Load();
    // Writes the file through the user-file road, only inside the project
    // folder: a workspace path that is a link out of it is neither read nor
    // written, and the refusal names it. When another program (a
    // second window, git) changed it since it was read or written, its
    // recent files are kept behind ours; a file that cannot be read then is
    // not replaced. False (and *error) when nothing was written; the old
    // file is then intact.
    bool Save(wxString* error = nullptr);
    // Moves the path to the front of the recent files.
    void AddRecentFile(const wxString& path);
    void SetOpenedFiles(const wxArrayString& files);

    const wxString& GetPath() const { return m_path; }

    wxArrayString openedFiles;  // in tab order
    wxArrayString recentFiles;  // most recent first, no limit

private:
    // The folder of the project file, which the workspace sits beside: its
    // reads and writes stay inside it.
    wxString ProjectFolder() const;
    wxString m_path;
    DiskStamp m_stamp; // of the file as last read or written
};

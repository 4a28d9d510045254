/*
 * Publishes the trace server's port in a per-user file and removes that file again; both
 * operations take the path from GetPortFilePath, so they act on the same file.
 */
#include "executors/TracePortFile.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

wxString GetPortFilePath()
{
    return GetUserRuntimeFolder() + wxFileName::GetPathSeparator() + "solvanta.port";
}

bool WritePortFile(int port)
{
    const wxString path = GetPortFilePath();
    std::cout << "Writing the solvnata.port file: " << ToUtf8(path) << "\n\n";
    wxString error;
    // Mode 0600 lets only the owning user read or write the file.
    if (WriteFileAtomically(path, std::to_string(port), 0600, &error))
        return true;
    wxLogError("%s", "Cannot write the port file: " + error);
    return false;
}

void RemovePortFile()
{
    const std::string path = ToUtf8(GetPortFilePath());
    // ENOENT means there was no file to remove, which is the wanted state and not logged.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        wxLogError("%s", "Cannot remove the port file " + FromUtf8(path) + ": " + wxString::FromUTF8(std::strerror(errno)));
}

/*
 * Chooses the program's name from the environment, afresh on each call.
 */
#include "helpers/app/AppInfo.h"

#include <wx/utils.h>

wxString GetAppName()
{
    wxString mode;
    wxGetEnv("SOLVANTA_MODE", &mode);
    return mode == "DEV" ? "Brenmoor" : "Solvanta";
}

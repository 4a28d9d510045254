#pragma once
// Room helpers/app: the program's own name, logs, crash log and interface language.
#include <wx/string.h>

// "Brenmoor" when SOLVANTA_MODE is exactly "DEV", otherwise "Solvanta".
wxString GetAppName();

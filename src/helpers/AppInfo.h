#pragma once
#include <wx/string.h>

// "Brenmoor" when SOLVANTA_MODE is exactly "DEV", otherwise "Solvanta".
wxString GetAppName();

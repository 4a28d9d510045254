#pragma once
// The IDE configuration owned by the main window. Only the values that the
// code so far reads are here; loading and saving come with the settings.
#include <wx/string.h>

#include "Constants.h"

class AppConfig {
public:
    virtual ~AppConfig() = default;

    // PATH given to test runs ("test execution path" in the settings).
    wxString testExecutionPath;
    // Run browsers without a window.
    bool browserHeadless = false;
    // Whole address of the update document ("Check for updates").
    wxString updateServiceUrl = SOLVANTA_UPDATE_SERVICE_URL;
};

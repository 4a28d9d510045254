#pragma once
// Values shown to the user or shared by several parts of the program.

#define SOLVANTA_VERSION "7.0.7"
#define SOLVANTA_VENDOR_FOLDER "Brenmoor.Solvanta"
#define SOLVANTA_UPDATE_PLATFORM_KEY "solvanta7-linux-x86_64"
// Default address of the update document; the configuration may replace it.
#define SOLVANTA_UPDATE_SERVICE_URL "https://updates.brenmoor.com/api/version"

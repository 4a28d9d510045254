#pragma once
// Values shown to the user or shared by several parts of the program.

#define SOLVANTA_VERSION "7.0.7"
#define SOLVANTA_VENDOR_FOLDER "Brenmoor.Solvanta"
#define SOLVANTA_UPDATE_PLATFORM_KEY "solvanta7-linux-x86_64"
// Default address of the update document; the configuration may replace it.
#define SOLVANTA_UPDATE_SERVICE_URL "https://updates.brenmoor.com/api/version"
// The online user guide (Help > User Guide).
#define SOLVANTA_USER_GUIDE_URL "https://brenmoor.com/solvanta/guide"
// The product's web page (About box and update window) and the host that
// serves the tutorial videos.
#define SOLVANTA_PRODUCT_PAGE_URL "https://brenmoor.com/solvanta"
#define SOLVANTA_SITE_TEXT "brenmoor.com"
#define SOLVANTA_VIDEO_SITE_URL "https://videos.brenmoor.com"

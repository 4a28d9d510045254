/*
 * wxWidgets supplies the entry point here and creates the SolvantaApp object.
 */
#include "SolvantaApp.h"

wxIMPLEMENT_APP(SolvantaApp);

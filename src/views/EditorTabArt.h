#pragma once
// The look of the editor tabs.
#include <wx/font.h>

// The font of an editor tab's label: bold for the selected tab.
wxFont EditorTabFont(bool selected);

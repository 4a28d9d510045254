#pragma once
#include <wx/bitmap.h>
#include <wx/string.h>

// A PNG from the resources folder, read anew on every call; an invalid
// bitmap when the file is missing or unreadable.
wxBitmap LoadResourceBitmap(const wxString& name);

// The same for a GIF file.
wxBitmap LoadResourceGifBitmap(const wxString& name);

// The default image of editor tabs and the status bar's idle image
// ("idle-mac.png", alpha channel kept).
wxBitmap GetIdleBitmap();

#include "helpers/ui/ResourceBitmap.h"

#include "helpers/files/Folders.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {

// Decoded as the given type through wxImage, whatever the bytes look like;
// an invalid bitmap when the file is missing or does not decode.
wxBitmap LoadResourceImage(const wxString& name, wxBitmapType type, wxImageHandler* (*makeHandler)())
{
    const wxString path = GetResourcePath(name);
    if (!wxFileName::FileExists(path))
        return wxBitmap();
    if (!wxImage::FindHandler(type))
        wxImage::AddHandler(makeHandler());
    wxLogNull quiet; // a broken image is reported by the invalid result
    const wxImage image(path, type);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

} // namespace

wxBitmap LoadResourceBitmap(const wxString& name)
{
    return LoadResourceImage(name, wxBITMAP_TYPE_PNG, [] { return static_cast<wxImageHandler*>(new wxPNGHandler); });
}

wxBitmap LoadResourceGifBitmap(const wxString& name)
{
    return LoadResourceImage(name, wxBITMAP_TYPE_GIF, [] { return static_cast<wxImageHandler*>(new wxGIFHandler); });
}

wxBitmap GetIdleBitmap()
{
    wxBitmap bitmap = LoadResourceBitmap("idle-mac.png");
    if (bitmap.IsOk() && bitmap.HasAlpha())
        bitmap.UseAlpha();
    return bitmap;
}

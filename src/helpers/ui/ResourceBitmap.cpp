#include "helpers/ui/ResourceBitmap.h"

#include "helpers/Folders.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

wxBitmap LoadResourceBitmap(const wxString& name)
{
    const wxString path = GetResourcePath(name);
    if (!wxFileName::FileExists(path))
        return wxBitmap();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet; // a broken image is reported by the invalid result
    return wxBitmap(path, wxBITMAP_TYPE_PNG);
}

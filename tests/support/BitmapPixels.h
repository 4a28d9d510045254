#pragma once
// A bitmap's size, pixels and alpha as bytes, for comparing pictures by
// what they show (a toolkit bitmap changes object when set again).
#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

namespace testsupport {

inline std::string BitmapPixels(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return std::string();
    const wxImage image = bitmap.ConvertToImage();
    const size_t count = static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight());
    std::string bytes = std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) + ":";
    bytes.append(reinterpret_cast<const char*>(image.GetData()), count * 3);
    if (image.HasAlpha())
        bytes.append(reinterpret_cast<const char*>(image.GetAlpha()), count);
    return bytes;
}

} // namespace testsupport

/*
 * Turns the code stored in the locale file into a wxWidgets language. Codes are matched exactly,
 * case included; an unlisted code, an empty text or a missing file gives English.
 */
#include "helpers/app/UiLanguage.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"

#include <wx/filename.h>

wxLanguage UiLanguageFromText(wxString text)
{
    text.Trim(true); // trailing only: " zh_CN" stays unknown
    if (text == "zh_TW")
        return wxLANGUAGE_CHINESE_TAIWAN;
    if (text == "zh_CN")
        return wxLANGUAGE_CHINESE_CHINA;
    if (text == "jp" || text == "ja_JP")
        return wxLANGUAGE_JAPANESE;
    return wxLANGUAGE_ENGLISH;
}

wxLanguage ReadUiLanguage()
{
    const wxString path = GetLocaleFilePath();
    if (!wxFileName::FileExists(path))
        return wxLANGUAGE_ENGLISH;
    return UiLanguageFromText(ReadFileContent(path));
}

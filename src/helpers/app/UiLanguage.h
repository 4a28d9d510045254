#pragma once
// The user-interface language, chosen at start-up from "locale.txt" in the
// user data folder (Tools > Language writes it; it counts from the next start).
#include <wx/language.h>
#include <wx/string.h>

// The language of the file's text: trailing white space is dropped; exactly
// "zh_TW", "zh_CN", "jp" or "ja_JP" pick a translation, anything else English.
wxLanguage UiLanguageFromText(wxString text);
// The language of "locale.txt"; English when the file is missing or unreadable.
wxLanguage ReadUiLanguage();

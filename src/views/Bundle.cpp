/*
 * Reads a language's syntax file and puts its lexer, keyword lists and styles onto a styled-text
 * control. A bundle is created on the first request for its name, loads its XML in the constructor
 * and stays in a static map until all are released together. The lexer is chosen from the bundle's
 * name alone. Styles are merged with a theme each time they are applied, on copies, so one bundle
 * can serve several controls and themes.
 */
#include "views/Bundle.h"

#include "helpers/Folders.h"
#include "helpers/Utf8.h"
#include "settings/Theme.h"

#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/stc/stc.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

namespace {

std::map<wxString, std::unique_ptr<Bundle>>& BundleRegistry()
{
    static std::map<wxString, std::unique_ptr<Bundle>> registry;
    return registry;
}

wxString Attribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? FromUtf8(value) : wxString();
}

// Any non-empty text sets the flag and the text itself is not looked at, so bold="0" counts as
// bold.
bool FlagAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value && *value;
}

// The style number; false for a missing or non-numeric id, which skips the
// style instead of giving it a made-up number.
bool ReadStyleNumber(const tinyxml2::XMLElement* element, int* number)
{
    const char* text = element->Attribute("id");
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    // strtol stops at the first character it cannot use, so "12px" leaves end at the p and is
    // refused, as are 256 and -1. The caller's number is written only on success.
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || value < 0 || value > 255)
        return false;
    *number = static_cast<int>(value);
    return true;
}

std::string Setting(const std::map<std::string, std::string>& settings, const char* key)
{
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

} // namespace

// Names are matched exactly, letter case included. JavaScript shares the C++ lexer, and RSpec and
// Cucumber share Ruby's.
int GetLexer(const wxString& name)
{
    if (name == "HTML") return wxSTC_LEX_HTML;
    if (name == "XML") return wxSTC_LEX_XML;
    if (name == "Ruby" || name == "RSpec") return wxSTC_LEX_RUBY;
    if (name == "Python") return wxSTC_LEX_PYTHON;
    if (name == "JavaScript") return wxSTC_LEX_CPP;
    if (name == "JSON") return wxSTC_LEX_JSON;
    if (name == "YAML") return wxSTC_LEX_YAML;
    if (name == "SQL") return wxSTC_LEX_SQL;
    if (name == "Cucumber") {
        std::cout << "GetLexer() = |" << ToUtf8(name) << "|" << std::endl;
        return wxSTC_LEX_RUBY;
    }
    if (name == "Diff") return wxSTC_LEX_DIFF;
    return wxSTC_LEX_AUTOMATIC;
}

Bundle* Bundle::GetBundle(const wxString& name)
{
    std::unique_ptr<Bundle>& entry = BundleRegistry()[name];
    // The constructor is private, so std::make_unique could not call it; a plain new works inside
    // the class.
    if (!entry)
        entry.reset(new Bundle(name));
    return entry.get();
}

void Bundle::ReleaseAll()
{
    // Destroys the objects behind the pointers GetBundle has returned, so none of them may be used
    // afterwards. A later request loads its bundle afresh.
    BundleRegistry().clear();
}

Bundle::Bundle(const wxString& name) : m_name(name)
{
    LoadSyntax();
}

void Bundle::LoadSyntax()
{
    wxString folder = m_name;
    // Only the folder name loses its spaces; m_name keeps them, as GetLexer and the registry go by
    // the full name.
    folder.Replace(" ", "");
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString path = GetResourcesFolder() + sep + "Bundles" + sep + folder + sep + "syntax.xml";
    std::cout << "Parsing Bundle " << ToUtf8(folder) << " Config: " << ToUtf8(path) << std::endl;

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.LoadFile(ToUtf8(path).c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
        return;
    // Emptied only once the file has been parsed, so a failed reload keeps the earlier styles and
    // keywords.
    m_styles.clear();
    m_keywords.clear();

    const tinyxml2::XMLElement* root = doc.RootElement();
    if (const tinyxml2::XMLElement* styles = root->FirstChildElement("styles")) {
        for (const auto* e = styles->FirstChildElement("style"); e; e = e->NextSiblingElement("style")) {
            BundleStyle style;
            if (!ReadStyleNumber(e, &style.number))
                continue;
            style.name = Attribute(e, "name");
            if (!Attribute(e, "background").empty())
                style.background = Attribute(e, "background");
            if (!Attribute(e, "foreground").empty())
                style.foreground = Attribute(e, "foreground");
            style.bold = FlagAttribute(e, "bold");
            style.italic = FlagAttribute(e, "italic");
            style.underline = FlagAttribute(e, "underline");
            style.eolFilled = FlagAttribute(e, "eolfilled");
            // Read after bold so that it wins when a style carries both.
            if (FlagAttribute(e, "notbold"))
                style.bold = false;
            m_styles.push_back(style);
        }
    }
    if (const tinyxml2::XMLElement* keywords = root->FirstChildElement("keywords")) {
        // An empty element is kept as an empty string, because the position counts: ApplyStyles
        // gives the text at index i to keyword set i.
        for (const auto* e = keywords->FirstChildElement("keyword"); e; e = e->NextSiblingElement("keyword"))
            m_keywords.push_back(e->GetText() ? FromUtf8(e->GetText()) : wxString());
    }
    if (const tinyxml2::XMLElement* comment = root->FirstChildElement("comment")) {
        m_blockCommentStart = Attribute(comment, "block_start");
        m_blockCommentEnd = Attribute(comment, "block_end");
        m_lineComment = Attribute(comment, "line");
    }
    std::cout << "Total Bundle Styles count: " << m_styles.size()
              << ", Keywords count: " << m_keywords.size() << std::endl;
}

void Bundle::ApplyLexer(wxStyledTextCtrl* control) const
{
    if (!control)
        return;
    const int lexer = GetLexer(m_name);
    if (lexer > 0) {
        control->SetLexer(lexer);
        // Styles the text already in the control, from its first position to its end, with the
        // lexer just set.
        control->Colourise(0, control->GetTextLength());
    }
    control->StyleSetHotSpot(8, true);
}

void Bundle::ApplyStyles(wxStyledTextCtrl* control, const Theme* theme) const
{
    if (!control)
        return;
    for (size_t i = 0; i < m_keywords.size(); ++i)
        control->SetKeyWords(static_cast<int>(i), m_keywords[i]);

    std::map<std::string, std::string> global;
    if (theme) {
        global = theme->GetGlobalSettings();
        // A missing key gives no colour: the control keeps its own.
        const auto colour = [&](const char* key) { return wxColour(FromUtf8(Setting(global, key))); };
        // The same test also drops text that wxColour cannot read as a colour.
        if (colour("caret").IsOk())
            control->SetCaretForeground(colour("caret"));
        if (colour("selection").IsOk())
            control->SetSelBackground(true, colour("selection"));
        if (colour("lineHighlight").IsOk())
            control->SetCaretLineBackground(colour("lineHighlight"));
        if (colour("background").IsOk())
            control->StyleSetBackground(wxSTC_STYLE_DEFAULT, colour("background"));
        if (colour("foreground").IsOk())
            control->StyleSetForeground(wxSTC_STYLE_DEFAULT, colour("foreground"));
    }

    for (const BundleStyle& style : m_styles) {
        // Without a named theme, or for a style with no name to look up as a scope, the bundle's
        // own colours are used unchanged.
        if (!theme || theme->GetName().empty() || style.name.empty()) {
            ApplyStyle(style, control);
            continue;
        }
        const auto scope = theme->GetScopeSettings(ToUtf8(style.name));
        // The background comes from the scope, then the bundle, then the global settings; the
        // foreground skips the bundle. A style with background #111111 and foreground #222222, no
        // matching scope and a global foreground of #EEEEEE ends as #EEEEEE on #111111.
        BundleStyle themed = style;
        const std::string scopeBackground = Setting(scope, "background");
        const std::string scopeForeground = Setting(scope, "foreground");
        if (!scopeBackground.empty())
            themed.background = FromUtf8(scopeBackground);
        else if (style.background.empty())
            themed.background = FromUtf8(Setting(global, "background"));
        themed.foreground = FromUtf8(!scopeForeground.empty() ? scopeForeground : Setting(global, "foreground"));
        // A negative size makes ApplyStyle use 13.
        themed.fontSize = -1;
        ApplyStyle(themed, control);
    }
}

void Bundle::ApplyStyle(const BundleStyle& style, wxStyledTextCtrl* control)
{
    // An empty colour leaves what the control already has for that style number.
    if (!style.foreground.empty())
        control->StyleSetForeground(style.number, wxColour(style.foreground));
    if (!style.background.empty())
        control->StyleSetBackground(style.number, wxColour(style.background));
    control->StyleSetFontAttr(style.number, style.fontSize < 0 ? 13 : style.fontSize, style.fontFace,
                              style.bold, style.italic, style.underline, wxFONTENCODING_DEFAULT);
    control->StyleSetEOLFilled(style.number, style.eolFilled);
}

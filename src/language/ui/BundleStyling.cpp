// The members of Bundle that set up a styled-text control: they need the
// control's library, so they live apart from reading and indentation.
#include "language/Bundle.h"

#include "helpers/text/Utf8.h"
#include "settings/Theme.h"

#include <wx/stc/stc.h>

namespace {

// A missing key and an empty value look the same to the callers.
std::string Setting(const std::map<std::string, std::string>& settings, const char* key)
{
    const auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

// A colour from a bundle or theme text; an empty or unknown text gives an
// invalid colour, which leaves the control's own colour in place.
wxColour ColourOf(const wxString& text)
{
    return text.empty() ? wxColour() : wxColour(text);
}

} // namespace

void Bundle::ApplyLexer(wxStyledTextCtrl* control) const
{
    if (!control)
        return;
    const int lexer = GetLexer(m_name);
    // Without a positive lexer number the control keeps the lexer it has; otherwise the text
    // already loaded is restyled at once.
    if (lexer > 0) {
        control->SetLexer(lexer);
        control->Colourise(0, control->GetTextLength());
    }
    control->StyleSetHotSpot(8, true);
}

void Bundle::Prepare() const
{
}

// The theme's colours for the default style come first, then the bundle's styles one by one.
// Setting the default style does not reach the other styles without StyleClearAll, so the loop
// hands each style the theme's global colours itself.
void Bundle::ApplyStyles(wxStyledTextCtrl* control, const Theme* theme) const
{
    if (!control)
        return;
    // The position in the list is the number of the lexer's keyword set, so reordering the list
    // changes the meaning of the words.
    for (size_t i = 0; i < m_keywords.size(); ++i)
        control->SetKeyWords(static_cast<int>(i), m_keywords[i]);

    std::map<std::string, std::string> global;
    if (theme) {
        global = theme->GetGlobalSettings();
        const auto colour = [&](const char* key) { return ColourOf(FromUtf8(Setting(global, key))); };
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
        // With no named theme, or no style name to look up, the style is applied as the bundle has
        // it, font size included.
        if (!theme || theme->GetName().empty() || style.name.empty()) {
            ApplyStyle(style, control);
            continue;
        }
        const auto scope = theme->GetScopeSettings(ToUtf8(style.name));
        // Changed in a copy, so m_styles keeps the bundle's own values for the next theme.
        BundleStyle themed = style;
        const std::string scopeBackground = Setting(scope, "background");
        const std::string scopeForeground = Setting(scope, "foreground");
        // The theme's scope wins, then the style's own background, then the theme's global one.
        if (!scopeBackground.empty())
            themed.background = FromUtf8(scopeBackground);
        else if (style.background.empty())
            themed.background = FromUtf8(Setting(global, "background"));
        // With a theme the style's own foreground gives way to the theme's.
        themed.foreground = FromUtf8(!scopeForeground.empty() ? scopeForeground : Setting(global, "foreground"));
        // ApplyStyle turns this into 13, so a themed style does not use its own size.
        themed.fontSize = -1;
        ApplyStyle(themed, control);
    }
}

void Bundle::ApplyStyle(const BundleStyle& style, wxStyledTextCtrl* control)
{
    if (!control)
        return;
    // A colour that is empty or unknown skips its setter, and what was set before stays.
    const wxColour foreground = ColourOf(style.foreground);
    if (foreground.IsOk())
        control->StyleSetForeground(style.number, foreground);
    const wxColour background = ColourOf(style.background);
    if (background.IsOk())
        control->StyleSetBackground(style.number, background);
    // Only a negative size counts as unset: -1 becomes 13, but 0 is passed on as 0.
    control->StyleSetFontAttr(style.number, style.fontSize < 0 ? 13 : style.fontSize, style.fontFace, style.bold,
                              style.italic, style.underline, wxFONTENCODING_DEFAULT);
    control->StyleSetEOLFilled(style.number, style.eolFilled);
}

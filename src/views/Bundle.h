#pragma once
// A language bundle: the lexer, keyword lists and styles one language gets in
// a styled-text control. Bundles are read from "Bundles/<name>/syntax.xml" of
// the resources once and kept for the whole run.
#include <string>
#include <vector>
#include <wx/string.h>

class Theme;
class wxStyledTextCtrl;

struct BundleStyle {
    int number = 0;
    wxString name;
    wxString foreground;
    wxString background;
    int fontSize = -1;
    wxString fontFace = "Monospace";
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool eolFilled = false;
};

// The lexer id of a bundle name (wxSTC_LEX_AUTOMATIC for unknown names).
int GetLexer(const wxString& bundleName);

class Bundle {
public:
    static Bundle* GetBundle(const wxString& name);
    // Deletes every registered bundle (the main window's teardown).
    static void ReleaseAll();

    void LoadSyntax();
    void ApplyLexer(wxStyledTextCtrl* control) const;
    void Prepare() const {}
    void ApplyStyles(wxStyledTextCtrl* control, const Theme* theme) const;
    static void ApplyStyle(const BundleStyle& style, wxStyledTextCtrl* control);

    const wxString& GetName() const { return m_name; }
    const std::vector<BundleStyle>& GetStyles() const { return m_styles; }
    const std::vector<wxString>& GetKeywords() const { return m_keywords; }

private:
    explicit Bundle(const wxString& name);

    wxString m_name;
    std::vector<BundleStyle> m_styles;
    std::vector<wxString> m_keywords;
    wxString m_blockCommentStart;
    wxString m_blockCommentEnd;
    wxString m_lineComment;
};

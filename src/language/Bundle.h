#pragma once
// A language bundle: how one language is treated in a styled-text control
// (lexer, keyword lists, styles), its comment markers, indentation rules and
// snippets. Bundles are read from "Bundles/<name without blanks>/syntax.xml"
// of the resources once and kept for the whole run. Reading and indentation
// live here; the members that touch a control are built in the GUI library.
#include "language/Snippet.h"

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include <wx/string.h>

class Theme;
class wxStyledTextCtrl;

struct BundleStyle {
    int number = 0;
    wxString name; // also the scope looked up in a colour theme
    wxString foreground;
    wxString background;
    int fontSize = -1; // a negative size is applied as 13
    wxString fontFace = "Monospace";
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool eolFilled = false;
};

// The lexer id of a bundle name: the toolkit's lexer numbers, 1000 (the
// automatic lexer) for names without a lexer, so "Plain Text".
int GetLexer(const wxString& bundleName);

// Comment markers and indent expressions given as texts by key.
struct CommentIndentSettings {
    explicit CommentIndentSettings(const std::map<wxString, wxString>& values);

    wxString lineComment;
    wxString blockCommentStart;
    wxString blockCommentEnd;
    wxString indentRegexps;
    wxString outdentRegexps;
    std::map<wxString, wxString> extra;
};

class Bundle {
public:
    // The registry's bundle of that name, created and loaded on first request.
    static Bundle* GetBundle(const wxString& name);
    // Frees every bundle, retired ones included; only the main window's
    // teardown calls it.
    static void ReleaseAll();

    // Reads syntax.xml. Never throws: a missing or broken file leaves the
    // bundle as it was, a style without a usable id and an expression that
    // does not compile are skipped.
    void LoadSyntax();
    void LoadBundleSnippets();

    void ApplyLexer(wxStyledTextCtrl* control) const;
    // An empty step every styling sequence calls between lexer and styles.
    void Prepare() const;
    void ApplyStyles(wxStyledTextCtrl* control, const Theme* theme) const;
    static void ApplyStyle(const BundleStyle& style, wxStyledTextCtrl* control);

    // The first snippet whose prefix equals the text exactly; null when none.
    const Snippet* FindSnippet(const wxString& prefix) const;
    bool HasSnippet(const wxString& prefix) const { return FindSnippet(prefix) != nullptr; }

    // 2 when the trimmed line matches an indent expression, else 0.
    int GetIndentStep(const wxString& line) const;
    // -2 when the trimmed line matches an outdent expression, else 0.
    int GetOutdentStep(const wxString& line) const;
    // Every line trimmed and indented by `base` blanks plus the nesting the
    // lines above it give, at most 48 blanks.
    std::vector<wxString> Reindent(const std::vector<wxString>& lines, int base) const;

    const wxString& GetName() const { return m_name; }
    const std::vector<BundleStyle>& GetStyles() const { return m_styles; }
    const std::vector<wxString>& GetKeywords() const { return m_keywords; }
    const std::vector<Snippet>& GetSnippets() const { return m_snippets; }
    size_t GetIndentRegexCount() const { return m_indentRegexps.size(); }
    size_t GetOutdentRegexCount() const { return m_outdentRegexps.size(); }
    bool GetReformat() const { return m_reformat; }
    bool GetValidate() const { return m_validate; }
    bool GetRun() const { return m_run; }
    const wxString& GetBlockCommentStart() const { return m_blockCommentStart; }
    const wxString& GetBlockCommentEnd() const { return m_blockCommentEnd; }
    const wxString& GetLineComment() const { return m_lineComment; }

private:
    friend class BundleRegistry;
    explicit Bundle(const wxString& name);

    wxString m_name;
    std::vector<BundleStyle> m_styles;
    std::vector<wxString> m_keywords;
    std::vector<Snippet> m_snippets;
    std::vector<std::regex> m_indentRegexps;
    std::vector<std::regex> m_outdentRegexps;
    bool m_reformat = false;
    bool m_validate = false;
    bool m_run = false;
    wxString m_blockCommentStart;
    wxString m_blockCommentEnd;
    wxString m_lineComment;
};

// The process-wide bundles by exact, case-sensitive name. Entries are added
// on first request; Retire empties the map so that each is read anew, and
// every bundle object lives until Clear at teardown.
class BundleRegistry {
public:
    static Bundle* Get(const wxString& name);
    static bool Contains(const wxString& name);
    // Open editors and dialogs keep raw pointers to their bundles, so the
    // replaced ones stay alive on a retired list.
    static void Retire();
    static void Clear();

private:
    static std::map<wxString, std::unique_ptr<Bundle>>& Entries();
    static std::vector<std::unique_ptr<Bundle>>& Retired();
};

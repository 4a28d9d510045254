#pragma once
// A snippet: the template behind a prefix, and after Snippet::Expand its
// expanded text cut into plain chunks and tab stops.
#include "language/TabStop.h"
#include "language/TabStopNavigator.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

class SnippetEditor;

struct SnippetChunk {
    std::string tag;           // empty for plain text, "TabStop" for a stop
    std::string text;          // the plain text, or the stop's number
    TabStop* tabStop = nullptr; // owned by the snippet
};

class Snippet {
public:
    // From the compact JSON text of one entry; throws the JSON library's
    // errors for malformed text or members of the wrong type.
    explicit Snippet(const wxString& json);
    Snippet(const wxString& prefix, const wxString& body, const wxString& description,
            const wxString& scope, const wxString& afterExpand);
    Snippet(const Snippet& other);
    Snippet& operator=(const Snippet& other);
    Snippet(Snippet&& other) noexcept;
    Snippet& operator=(Snippet&& other) noexcept;
    ~Snippet();

    // Substitutes the variables, indents the lines after the first by
    // `column` blanks, turns tabs into the editor's unit and parses the stops.
    // Without an editor the unit is two blanks.
    void Expand(const std::map<wxString, wxString>& variables, const SnippetEditor* editor, int column);
    void ParseTabStops();
    static std::vector<SnippetChunk> SplitByPattern(const std::string& text, const std::string& pattern);

    // Turns a stand-in character of the expanded text (in its plain chunks)
    // back into the text it stands for, so that stop offsets count the real
    // bytes.
    void RestorePlainText(const wxString& standIn, const wxString& original);
    // The expanded text with each stop's current text in its place.
    wxString GetText() const;
    TabStopNavigator* GetNavigator();
    void Dump() const;

    const wxString& GetSource() const { return m_source; }
    const wxString& GetPrefix() const { return m_prefix; }
    const wxString& GetBody() const { return m_body; }
    const wxString& GetDescription() const { return m_description; }
    const wxString& GetScope() const { return m_scope; }
    const wxString& GetAfterExpand() const { return m_afterExpand; }
    const wxString& GetExpandedText() const { return m_expandedText; }
    const std::vector<SnippetChunk>& GetChunks() const { return m_chunks; }
    const std::vector<TabStop*>& GetStopOrder() const { return m_stopOrder; }
    const std::map<int, TabStop*>& GetStopsByNumber() const { return m_stopsByNumber; }

private:
    void CopyFrom(const Snippet& other);
    // Makes a stop of a split piece ("$1", "${1}" or "${1:text}") and
    // appends its chunk; a piece that gives no usable stop stays plain text.
    void AppendStop(const std::string& piece);

    wxString m_source;
    wxString m_prefix;
    wxString m_body;
    wxString m_description;
    wxString m_scope;
    wxString m_afterExpand;
    wxString m_expandedText;
    std::unique_ptr<TabStopNavigator> m_navigator;
    std::vector<std::unique_ptr<TabStop>> m_stops;
    std::vector<SnippetChunk> m_chunks;
    std::vector<TabStop*> m_stopOrder;
    std::map<int, TabStop*> m_stopsByNumber;
};

/*
 * Holds a snippet's template and turns it into text with tab stops. Expand substitutes variables,
 * indents the lines and stores the result, then ParseTabStops cuts that result into chunks, and
 * GetText joins the chunks again with the current text of each stop. The stops are owned by one
 * list, while the chunks, the visiting order and the number map hold raw pointers into it. Copying
 * therefore has to redirect those pointers, and both copying and moving have to point the
 * navigator at its new snippet. Until Expand has run there is no expanded text, so a new snippet
 * has no chunks or stops.
 */
#include "language/Snippet.h"

#include "helpers/app/DebugLog.h"
#include "helpers/text/Utf8.h"
#include "language/SnippetEditor.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>

#include <iostream>

namespace {

// The two stop forms the body is split by, plain ones first. They are
// scanned by hand, not by std::regex, which recurses per character: a stop
// on a line of any length is a stop.
const char* const kPlainStopPattern = "$N";
const char* const kBracedStopPattern = "${N:text}";
const char* const kStopTag = "TabStop";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character a default text of the braced form may hold: ASCII letters and
// digits, "_", "|", "." and blanks other than a line feed.
bool IsDefaultTextChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '|' || c == '.' ||
           c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Counts the digits in a row from `at`; 0 when there are none or when `at` is the end of the text.
size_t DigitsFrom(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - at;
}

// The length of "$<digits>" at `at`, or 0.
size_t PlainStopLength(const std::string& text, size_t at)
{
    if (text[at] != '$')
        return 0;
    const size_t digits = DigitsFrom(text, at + 1);
    return digits ? digits + 1 : 0;
}

// The length of "${<digits>}" or "${<digits>:<default text>}" at `at`, or 0.
size_t BracedStopLength(const std::string& text, size_t at)
{
    if (text.compare(at, 2, "${") != 0)
        return 0;
    // For "${1:ab}" at 0 there is one digit, so `end` starts at 3, on the colon. The default text
    // runs from 4 to 6, where the brace closes the form, and the length is 7.
    const size_t digits = DigitsFrom(text, at + 2);
    if (!digits)
        return 0;
    size_t end = at + 2 + digits;
    if (end < text.size() && text[end] == ':') {
        const size_t from = end + 1;
        end = from;
        while (end < text.size() && IsDefaultTextChar(text[end]))
            ++end;
        // A colon needs at least one character of default text after it, so "${1:}" is no stop and
        // stays literal.
        if (end == from)
            return 0;
    }
    return end < text.size() && text[end] == '}' ? end + 1 - at : 0;
}

// A missing member gives an empty string, but one that is present and not a string throws the JSON
// library's type error.
wxString OptionalString(const nlohmann::json& entry, const char* key)
{
    const auto it = entry.find(key);
    return it == entry.end() ? wxString() : FromUtf8(it->get<std::string>());
}

// Accepts the body as one string or as an array of lines. A missing body or one of another kind
// gives an empty text, while an array element that is not a string throws.
wxString ReadBody(const nlohmann::json& entry)
{
    const auto it = entry.find("body");
    if (it == entry.end())
        return wxString();
    if (it->is_string())
        return FromUtf8(it->get<std::string>());
    if (!it->is_array())
        return wxString();
    // Every line gets a line feed, the last one too; Expand strips that one again with the other
    // trailing white space.
    std::string body;
    for (const auto& line : *it)
        body += line.get<std::string>() + "\n";
    return FromUtf8(body);
}

wxString StripTrailingWhiteSpace(const wxString& text)
{
    size_t end = text.length();
    while (end > 0 && wxString(" \t\n\r\v\f").Find(text[end - 1]) != wxNOT_FOUND)
        --end;
    return text.Left(end);
}

} // namespace

Snippet::Snippet(const wxString& json)
{
    const nlohmann::json entry = nlohmann::json::parse(ToUtf8(json));
    m_source = json;
    // The prefix is the one required member: at() throws when it is missing.
    m_prefix = FromUtf8(entry.at("prefix").get<std::string>());
    m_body = ReadBody(entry);
    m_description = OptionalString(entry, "description");
    m_scope = OptionalString(entry, "scope");
    m_afterExpand = OptionalString(entry, "after_expand");
    ParseTabStops();
}

Snippet::Snippet(const wxString& prefix, const wxString& body, const wxString& description,
                 const wxString& scope, const wxString& afterExpand)
    : m_prefix(prefix), m_body(body), m_description(description), m_scope(scope), m_afterExpand(afterExpand)
{
    ParseTabStops();
}

Snippet::Snippet(const Snippet& other)
{
    CopyFrom(other);
}

Snippet& Snippet::operator=(const Snippet& other)
{
    // The guard is needed because CopyFrom clears the stops before it reads those of the other
    // snippet.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Moving the list of owners leaves the stops at their addresses, so the raw pointers in the
// chunks, the order and the map stay valid. Only the navigator has to learn the snippet's new
// address.
Snippet::Snippet(Snippet&& other) noexcept
    : m_source(std::move(other.m_source)), m_prefix(std::move(other.m_prefix)), m_body(std::move(other.m_body)),
      m_description(std::move(other.m_description)), m_scope(std::move(other.m_scope)),
      m_afterExpand(std::move(other.m_afterExpand)), m_expandedText(std::move(other.m_expandedText)),
      m_navigator(std::move(other.m_navigator)), m_stops(std::move(other.m_stops)),
      m_chunks(std::move(other.m_chunks)), m_stopOrder(std::move(other.m_stopOrder)),
      m_stopsByNumber(std::move(other.m_stopsByNumber))
{
    if (m_navigator)
        m_navigator->SetSnippet(this);
}

Snippet& Snippet::operator=(Snippet&& other) noexcept
{
    if (this == &other)
        return *this;
    m_source = std::move(other.m_source);
    m_prefix = std::move(other.m_prefix);
    m_body = std::move(other.m_body);
    m_description = std::move(other.m_description);
    m_scope = std::move(other.m_scope);
    m_afterExpand = std::move(other.m_afterExpand);
    m_expandedText = std::move(other.m_expandedText);
    m_navigator = std::move(other.m_navigator);
    m_stops = std::move(other.m_stops);
    m_chunks = std::move(other.m_chunks);
    m_stopOrder = std::move(other.m_stopOrder);
    m_stopsByNumber = std::move(other.m_stopsByNumber);
    if (m_navigator)
        m_navigator->SetSnippet(this);
    return *this;
}

Snippet::~Snippet() = default;

void Snippet::CopyFrom(const Snippet& other)
{
    m_source = other.m_source;
    m_prefix = other.m_prefix;
    m_body = other.m_body;
    m_description = other.m_description;
    m_scope = other.m_scope;
    m_afterExpand = other.m_afterExpand;
    m_expandedText = other.m_expandedText;

    // The copy owns copies of the stops; every reference is moved over to them.
    std::map<const TabStop*, TabStop*> copies;
    m_stops.clear();
    for (const auto& stop : other.m_stops) {
        m_stops.push_back(stop->Clone());
        copies[stop.get()] = m_stops.back().get();
    }
    // Null stays null, as in plain chunks. A pointer to a stop the other snippet does not own
    // would make at() throw.
    const auto copyOf = [&](const TabStop* stop) { return stop ? copies.at(stop) : nullptr; };
    m_chunks = other.m_chunks;
    for (SnippetChunk& chunk : m_chunks)
        chunk.tabStop = copyOf(chunk.tabStop);
    m_stopOrder.clear();
    for (const TabStop* stop : other.m_stopOrder)
        m_stopOrder.push_back(copyOf(stop));
    m_stopsByNumber.clear();
    for (const auto& [number, stop] : other.m_stopsByNumber)
        m_stopsByNumber[number] = copyOf(stop);
    m_navigator.reset();
    // The copied navigator must be pointed at this snippet, or it would go on working on the other
    // one.
    if (other.m_navigator) {
        m_navigator = std::make_unique<TabStopNavigator>(*other.m_navigator);
        m_navigator->SetSnippet(this);
    }
}

void Snippet::Expand(const std::map<wxString, wxString>& variables, const SnippetEditor* editor, int column)
{
    // Parsing below destroys the stops, so the old navigator goes first; GetNavigator makes a new
    // one when asked.
    m_navigator.reset();
    wxString text = m_body;
    // Without "$TM_" somewhere in the body no variable is substituted, whatever its name.
    if (text.Contains("$TM_") && !variables.empty()) {
        for (const auto& [name, value] : variables) {
            if (name.empty() || !text.Contains(name))
                continue;
            // A backquote for each dollar: the value must not form tab stops.
            wxString safe = value;
            safe.Replace("$", "`");
            text.Replace(name, safe);
        }
    }
    text = StripTrailingWhiteSpace(text);

    const wxString indentation(' ', column > 0 ? column : 0);
    const wxString unit = editor ? editor->GetIndentString() : wxString("  ");
    // A line feed right after a backslash does not split, so the text behind it gets no
    // indentation. An empty text gives no lines at all, hence the check below.
    const wxArrayString lines = wxSplit(text, '\n', '\\');
    if (lines.size() < 2) {
        text = lines.empty() ? wxString() : lines[0];
        text.Replace("\t", unit);
    } else {
        // The first line continues the line the caret is on and gets no indentation. With column 4
        // and no editor, a second line of a tab and "x" becomes six blanks and "x".
        text = lines[0];
        for (size_t i = 1; i < lines.size(); ++i) {
            wxString line = lines[i];
            line.Replace("\t", unit);
            text << '\n' << indentation << line;
        }
    }
    m_expandedText = text;
    ParseTabStops();
}

void Snippet::ParseTabStops()
{
    // The raw pointers are cleared before the list that owns the stops.
    m_chunks.clear();
    m_stopOrder.clear();
    m_stopsByNumber.clear();
    m_stops.clear();
    // The stop markers are ASCII, so cutting the UTF-8 bytes at them never splits a character.
    const std::string bytes = ToUtf8(m_expandedText);

    // "f(${1:a}, $2)$0" is first cut at $2 and $0, then the text before $2 is cut at ${1:a}, which
    // gives six chunks and the order 1, 2, 0. As plain stops go first, a "$2" inside braces
    // becomes a stop of its own and the braces around it stay literal.
    for (const SnippetChunk& chunk : SplitByPattern(bytes, kPlainStopPattern)) {
        if (chunk.tag == kStopTag) {
            AppendStop(chunk.text);
            continue;
        }
        for (const SnippetChunk& piece : SplitByPattern(chunk.text, kBracedStopPattern)) {
            if (piece.tag != kStopTag) {
                m_chunks.push_back(piece);
                continue;
            }
            AppendStop(piece.text);
        }
    }

    // Visiting order: ascending numbers, the terminal stop 0 last.
    for (const auto& [number, stop] : m_stopsByNumber)
        if (number != 0)
            m_stopOrder.push_back(stop);
    const auto terminal = m_stopsByNumber.find(0);
    if (terminal != m_stopsByNumber.end())
        m_stopOrder.push_back(terminal->second);
}

void Snippet::AppendStop(const std::string& piece)
{
    std::unique_ptr<TabStop> stop;
    try {
        // Only the braced form with a default text can contain a colon, so it decides the class.
        if (piece.find(':') != std::string::npos)
            stop = std::make_unique<TabStopWithDefault>(piece);
        else
            stop = std::make_unique<TabStopBasic>(piece);
    } catch (const std::exception& e) {
        std::cerr << "ERROR on parsing tabstop: " << e.what() << std::endl;
    }
    // A number too large, or a default text the stop cannot hold (a line
    // break), keeps the form as literal text rather than losing it.
    if (!stop || stop->GetIndex() < 0) {
        m_chunks.push_back({std::string(), piece, nullptr});
        return;
    }
    // The pointer is taken before the move and stays valid when the list grows, because the stop
    // itself does not move.
    TabStop* raw = stop.get();
    m_stops.push_back(std::move(stop));
    // A repeated number keeps a chunk and a stop for each occurrence, but the map, and with it the
    // visiting order, holds the last one.
    m_stopsByNumber[raw->GetIndex()] = raw;
    m_chunks.push_back({kStopTag, std::to_string(raw->GetIndex()), raw});
}

std::vector<SnippetChunk> Snippet::SplitByPattern(const std::string& text, const std::string& pattern)
{
    // `pattern` names the form: kPlainStopPattern or kBracedStopPattern.
    const bool plainForm = pattern == kPlainStopPattern;
    // An unknown pattern splits nothing: the text comes back as one plain chunk, or none when
    // empty.
    if (!plainForm && pattern != kBracedStopPattern)
        return text.empty() ? std::vector<SnippetChunk>{} : std::vector<SnippetChunk>{{std::string(), text, nullptr}};
    std::vector<SnippetChunk> chunks;
    std::string plain;
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = plainForm ? PlainStopLength(text, at) : BracedStopLength(text, at);
        if (!length) {
            plain += text[at++];
            continue;
        }
        if (!plain.empty())
            chunks.push_back({std::string(), plain, nullptr});
        plain.clear();
        // The chunk holds the form as written and no stop yet; AppendStop makes the stop from it.
        chunks.push_back({kStopTag, text.substr(at, length), nullptr});
        at += length;
    }
    if (!plain.empty())
        chunks.push_back({std::string(), plain, nullptr});
    return chunks;
}

void Snippet::RestorePlainText(const wxString& standIn, const wxString& original)
{
    if (standIn.empty())
        return;
    m_expandedText.Replace(standIn, original);
    const std::string from = ToUtf8(standIn);
    const std::string to = ToUtf8(original);
    for (SnippetChunk& chunk : m_chunks) {
        if (chunk.tabStop)
            continue;
        for (size_t at = chunk.text.find(from); at != std::string::npos; at = chunk.text.find(from, at + to.size())) {
            chunk.text.replace(at, from.size(), to);
        }
    }
}

wxString Snippet::GetText() const
{
    std::string text;
    for (const SnippetChunk& chunk : m_chunks)
        text += chunk.tabStop ? chunk.tabStop->GetText() : chunk.text;
    return FromUtf8(text);
}

// Created on first use and owned by the snippet; the pointer must not be kept across Expand or an
// assignment, which replace the navigator.
TabStopNavigator* Snippet::GetNavigator()
{
    if (!m_navigator)
        m_navigator = std::make_unique<TabStopNavigator>(this);
    return m_navigator.get();
}

void Snippet::Dump() const
{
    ModelDebugPrint("Sinppet[" + ToUtf8(m_prefix) + "]: " + ToUtf8(m_source));
    for (size_t i = 0; i < m_chunks.size(); ++i)
        ModelDebugPrint("  chunk[" + std::to_string(i) + "] " + (m_chunks[i].tag.empty() ? "text" : m_chunks[i].tag) +
                        ": " + m_chunks[i].text);
    for (const TabStop* stop : m_stopOrder)
        stop->Dump();
}

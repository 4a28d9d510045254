/*
 * Applies code insertions to a string in place of an editor. The caret is a byte offset that the
 * moves set and each insertion advances, so calls must come in the order the editor would get
 * them.
 */
#include "helpers/code/StringTextTarget.h"

#include "helpers/code/CodeInsertion.h"
#include "helpers/text/Utf8.h"

#include <algorithm>

// A caret past the end is clamped to it, which keeps the insert position valid.
StringTextTarget::StringTextTarget(const wxString& path, std::string bytes, size_t caret)
    : m_path(path), m_bytes(std::move(bytes)), m_caret(std::min(caret, m_bytes.size()))
{
}

void StringTextTarget::AddText(const wxString& text)
{
    const std::string added = ToUtf8(text);
    m_bytes.insert(m_caret, added);
    // Leaving the caret after the new text makes successive calls append in order.
    m_caret += added.size();
}

void StringTextTarget::GotoLastLineMatching(const wxString& marker)
{
    if (marker.empty())
        return;
    // Lines as the editor counts them: "\r\n", "\r" and "\n" each end one.
    std::vector<size_t> starts{0};
    // "\r\n" is stepped over as one: "a\r\nb" gives the starts 0 and 3.
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (m_bytes[i] == '\r' && i + 1 < m_bytes.size() && m_bytes[i + 1] == '\n')
            ++i;
        if (m_bytes[i] == '\n' || m_bytes[i] == '\r')
            starts.push_back(i + 1);
    }
    // Searches from the bottom up; with no match the caret stays put.
    for (size_t n = starts.size(); n-- > 0;) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] : m_bytes.size();
        while (end > starts[n] && (m_bytes[end - 1] == '\n' || m_bytes[end - 1] == '\r'))
            --end;
        if (IsClosingMarkerLine(FromUtf8(m_bytes.substr(starts[n], end - starts[n])), marker)) {
            m_caret = starts[n];
            return;
        }
    }
}

/*
 * Copies a page through while splitting the long <pre> blocks into <font> groups. The main loop
 * finds a block's opening and closing tags, copies both as written, and hands the content between
 * them to AppendGrouped. That makes two passes with the same line-end scan: one to decide whether
 * grouping is needed, one to insert the breaks.
 */
#include "helpers/formats/PreformattedGroups.h"

#include <cwctype>
#include <string>

namespace {

const wchar_t kGroupOpening[] = L"<font>";
const wchar_t kGroupBreak[] = L"</font><font>";
const wchar_t kGroupClosing[] = L"</font>";

// `word` must be in lower case, since only the page's character is lowered.
bool StartsWithNoCase(const wchar_t* at, const wchar_t* end, const wchar_t* word)
{
    for (; *word; ++word, ++at) {
        if (at == end || std::towlower(static_cast<wint_t>(*at)) != static_cast<wint_t>(*word))
            return false;
    }
    return true;
}

// The next "<pre" opening a tag (followed by '>' or a blank) at or after `at`.
const wchar_t* FindPreOpening(const wchar_t* at, const wchar_t* end)
{
    // Stopping four short of the end keeps at[4], the character after "<pre", inside the text.
    for (; at + 4 < end; ++at) {
        if (*at == L'<' && StartsWithNoCase(at, end, L"<pre") && (at[4] == L'>' || std::iswspace(static_cast<wint_t>(at[4]))))
            return at;
    }
    return end;
}

const wchar_t* FindPreClosing(const wchar_t* at, const wchar_t* end)
{
    for (; at < end; ++at) {
        if (*at == L'<' && StartsWithNoCase(at, end, L"</pre>"))
            return at;
    }
    return end;
}

// Calls `lineEnd` with each line end outside a tag; stops when it says no.
template <typename LineEnd>
void ForEachLineEnd(const wchar_t* begin, const wchar_t* end, LineEnd lineEnd)
{
    bool inTag = false;
    for (const wchar_t* at = begin; at < end; ++at) {
        if (*at == L'<')
            inTag = true;
        else if (*at == L'>')
            inTag = false;
        else if (*at == L'\n' && !inTag && !lineEnd(at))
            return;
    }
}

void AppendGrouped(std::wstring& out, const wchar_t* begin, const wchar_t* end, size_t linesPerGroup)
{
    size_t lines = 0;
    // Counting stops at the first line end over the limit, so a huge block is not scanned in full
    // just to learn that it is long.
    ForEachLineEnd(begin, end, [&](const wchar_t*) { return ++lines <= linesPerGroup; });
    if (lines <= linesPerGroup) {
        out.append(begin, end);
        return;
    }
    out += kGroupOpening;
    const wchar_t* copied = begin;
    size_t inGroup = 0;
    ForEachLineEnd(begin, end, [&](const wchar_t* lineEnd) {
        // A line end that closes the block starts no new group, which would be empty. With 2 lines
        // per group, "a\nb\nc\nd\n" becomes "<font>a\nb\n</font><font>c\nd\n</font>".
        if (++inGroup == linesPerGroup && lineEnd + 1 < end) {
            out.append(copied, lineEnd + 1);
            out += kGroupBreak;
            copied = lineEnd + 1;
            inGroup = 0;
        }
        return true;
    });
    out.append(copied, end);
    out += kGroupClosing;
}

} // namespace

wxString GroupPreformattedLines(const wxString& html, size_t linesPerGroup)
{
    if (linesPerGroup == 0)
        return html;
    const wchar_t* at = html.wc_str();
    const wchar_t* const end = at + html.length();
    std::wstring out;
    out.reserve(html.length() + html.length() / 64);
    while (at < end) {
        const wchar_t* opening = FindPreOpening(at, end);
        const wchar_t* openingEnd = opening;
        while (openingEnd < end && *openingEnd != L'>')
            ++openingEnd;
        // Reached both when no further <pre> exists and when its tag never ends: the rest is
        // copied unchanged.
        if (openingEnd == end) {
            out.append(at, end);
            break;
        }
        out.append(at, openingEnd + 1);
        // Without a closing tag this is `end`, so the rest of the page is grouped as the block's
        // content.
        const wchar_t* closing = FindPreClosing(openingEnd + 1, end);
        AppendGrouped(out, openingEnd + 1, closing, linesPerGroup);
        at = closing;
        if (closing < end) {
            // 6 is the length of "</pre>"; copying from the page keeps the tag's own letter case.
            out.append(closing, closing + 6);
            at = closing + 6;
        }
    }
    return wxString(out);
}

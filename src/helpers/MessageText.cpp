/*
 * Shortens long quoted values first and only then breaks the long runs that are left, since a
 * shortened value can still be longer than one line. Both steps copy the text from left to right
 * into a new string.
 */
#include "helpers/MessageText.h"

namespace {

const wxUniChar kEllipsis(0x2026);

wxString ShortenedValue(const wxString& value)
{
    if (value.length() <= kLongestQuotedValue)
        return value;
    // Well under the limit, so the line breaks added later never make the
    // value count as long again.
    const size_t keep = kLongestQuotedValue * 2 / 5;
    // With a limit of 200, keep is 80: a value of 3,000 letters becomes 80 + 1 + 80 = 161
    // characters.
    return value.Left(keep) + kEllipsis + value.Right(keep);
}

// Quoted values are found pairwise: an apostrophe inside a word ("don't")
// is not an opening quote.
wxString ShortenQuotedValues(const wxString& text)
{
    wxString out;
    size_t i = 0;
    while (i < text.length()) {
        const wxUniChar c = text[i];
        const bool opens = (c == '\'' || c == '"') && (i == 0 || !wxIsalnum(text[i - 1]));
        // A quote without a partner finds no close and is copied like any other character.
        const size_t close = opens ? text.find(c, i + 1) : wxString::npos;
        if (close == wxString::npos) {
            out += c;
            ++i;
            continue;
        }
        out += c;
        out += ShortenedValue(text.Mid(i + 1, close - i - 1));
        out += c;
        i = close + 1;
    }
    return out;
}

bool IsBreak(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

wxString BreakLongRun(const wxString& run)
{
    wxString out;
    wxString rest = run;
    while (rest.length() > kLongestUnbrokenRun) {
        size_t cut = kLongestUnbrokenRun;
        const size_t slash = rest.Left(kLongestUnbrokenRun).find_last_of('/');
        // A slash at index 59 cuts after 60 characters; one at index 10 would leave a very short
        // line, so the cut stays at 80.
        if (slash != wxString::npos && slash + 1 > kLongestUnbrokenRun / 2)
            cut = slash + 1;
        out += rest.Left(cut) + "\n";
        rest = rest.Mid(cut);
    }
    return out + rest;
}

} // namespace

wxString ReadableMessageText(const wxString& message)
{
    const wxString text = ShortenQuotedValues(message);
    wxString out;
    wxString run;
    for (const wxUniChar c : text) {
        if (!IsBreak(c)) {
            run += c;
            continue;
        }
        out += BreakLongRun(run);
        run.clear();
        out += c;
    }
    // The last run has no blank after it to flush it in the loop.
    return out + BreakLongRun(run);
}

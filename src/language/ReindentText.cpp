#include "language/ReindentText.h"

#include "language/Bundle.h"

#include <vector>

namespace {

struct Piece {
    wxString body;     // without its line end
    bool cr = false;   // the line ended "\r\n"
    bool blank = true; // nothing but white space
};

size_t LeadingWhiteSpace(const wxString& text)
{
    size_t count = 0;
    while (count < text.length() && (text[count] == ' ' || text[count] == '\t'))
        ++count;
    return count;
}

} // namespace

wxString ReindentText(const Bundle& bundle, const wxString& text)
{
    // Splitting at every "\n" keeps empty lines, and a final line end shows
    // as a last, empty piece.
    std::vector<Piece> pieces;
    std::vector<wxString> lines;
    int base = -1;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        Piece piece;
        piece.body = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
        if (end != wxString::npos && piece.body.EndsWith("\r")) {
            piece.cr = true;
            piece.body.RemoveLast();
        }
        wxString trimmed = piece.body;
        piece.blank = trimmed.Trim(true).Trim(false).empty();
        if (!piece.blank) {
            if (base < 0)
                base = static_cast<int>(LeadingWhiteSpace(piece.body));
            lines.push_back(piece.body);
        }
        pieces.push_back(piece);
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    if (lines.empty())
        return text;

    const std::vector<wxString> reindented = bundle.Reindent(lines, base);
    wxString result;
    size_t next = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.blank) {
            result << piece.body;
        } else {
            // Only the run of blanks and tabs that starts the line is its
            // indentation: a form feed, vertical tab or carriage return after
            // it, and everything else, is the user's text and stays.
            const wxString& indented = reindented[next++];
            result << indented.Left(LeadingWhiteSpace(indented)) << piece.body.substr(LeadingWhiteSpace(piece.body));
        }
        if (i + 1 < pieces.size())
            result << (piece.cr ? "\r\n" : "\n");
    }
    return result;
}

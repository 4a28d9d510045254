#pragma once
// How typing indents: the indentation of a new line, the re-indentation of
// the line just finished and the outdent of a closing line on Enter, from
// the language bundle's indent and outdent tests. Steps are two blanks.
#include <wx/string.h>

class Bundle;

// The leading blanks and tabs of the text.
wxString LeadingWhitespace(const wxString& text);

// Ruby's block comment lines ("=begin", "=end" exactly) stay at column 0.
bool IsRubyBlockCommentLine(const wxString& text);

// What goes at the start of a new line under `above`; both texts are whole
// lines, line ends included. Only blanks and tabs of `above`'s indentation
// (and two more blanks) are ever given.
wxString NewLineIndentation(const Bundle* bundle, const wxString& above, const wxString& line);

// The indentation in columns of the finished line `line`, whose nearest
// non-blank line above is indented by `anchorColumns` and reads `anchorText`.
int ReindentedColumns(const Bundle* bundle, int anchorColumns, const wxString& anchorText, const wxString& line);

// Enter on a line that closes a block, indented as deep as the line above
// it (the nearest non-blank one) and starting with two white-space
// characters, moves it two columns left first. Never in Python, nor on
// Ruby's block comment lines.
bool OutdentsOnEnter(const Bundle* bundle, const wxString& line, int lineColumns, int aboveColumns);

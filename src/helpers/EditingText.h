#pragma once
// The text side of the editor's small editing commands: case and underscore
// conversions and comment markers, over plain strings so that they are
// tested without a window.
#include <wx/string.h>

// login_page -> loginPage: each "_" goes and the character after it is
// upper-cased (bytes, C locale, so other letters stay as they are); a final
// "_" goes; the first character is kept as it is.
wxString SnakeToCamelCase(const wxString& text);

// loginPage -> login_page for text in the editor: letters lower-cased and
// "_" put before an upper-case letter that follows a letter or digit. Unlike
// ToSnakeCase (made for class names), digits, blanks and punctuation stay.
wxString ToSnakeCaseInText(const wxString& text);

// Change Underscore on a word: snake case words become camel case, others
// snake case.
wxString ToggleUnderscoreWord(const wxString& word);

// Change Cases on a word: an all-lower-case word goes upper case, any other
// lower case.
wxString ToggleCaseWord(const wxString& word);

// One line (no line end) with its line comment toggled by the marker M:
// a commented line loses its first M (the indentation before it and any
// blank after it stay); another gets M before its first non-blank when it
// is indented with blanks, in its first column otherwise. Blank lines and
// an empty marker leave the line as it is.
wxString ToggleLineCommentText(const wxString& line, const wxString& marker);

// Whole lines (the last with its line end) wrapped in, or unwrapped from,
// the block markers B and E. Text that, without its trailing blanks and
// line ends, starts with B and ends with E loses them and their lines;
// other text gets B and a line end before and E and a line end after.
wxString ToggleBlockCommentText(const wxString& lines, const wxString& start, const wxString& end);

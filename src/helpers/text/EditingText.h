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

// Whole lines wrapped in, or unwrapped from, the block markers B and E.
// Only the form this function writes is unwrapped: a first line that is B
// alone and a last line that is not blank that is E alone (blanks around
// either allowed); the lines between come back as they were, and blank
// lines after E stay. Other text gets a line of B before it and a line of E
// after it; with `indentMarkers` (Python, where the markers are a
// statement) both take the indentation of the first line that is not
// blank. Lines without a final line end give an E line without one, so
// wrapping then unwrapping gives back the same text. Lines that hold E (at
// a line start for a marker that must start its line, such as "=end"), or
// "--" for XML markers, cannot be wrapped: they come back unchanged and
// `refusal` says why. So do lines that Python's triple-quote markers would
// turn into a string they cannot be: "\x", "\u" or "\U" without their hex
// digits, and any "\N" escape.
//
// Also refused: unwrapping lines that hold more than one block comment (the
// outer markers are no pair), wrapping lines that hold a comment start (its
// comment would be closed early), and, with `indentMarkers` and triple
// quotes, lines inside brackets or after a backslash continuation of
// `before` (the text above the lines), lines whose brackets do not balance,
// and lines that are all comments. The markers take the indentation of the
// first line of code, not of a comment.
wxString ToggleBlockCommentText(const wxString& lines, const wxString& start, const wxString& end,
                                bool indentMarkers = false, wxString* refusal = nullptr,
                                const wxString& before = wxString());

#pragma once
// The text of a message box made readable whatever it quotes: a box grows as
// wide as its longest unbroken run of characters, so a pasted 3,000-letter
// name or path would push the reason off the screen.
#include <wx/string.h>

// Longest quoted value kept whole; a longer one keeps its start and its end
// around an ellipsis.
constexpr size_t kLongestQuotedValue = 200;
// Longest run without a blank that stays on one line.
constexpr size_t kLongestUnbrokenRun = 80;
// Longest run without a blank kept whole (then broken into lines); a longer
// one, quoted or not (an apostrophe inside a word opens no quote), keeps its
// start and its end around an ellipsis.
constexpr size_t kLongestRun = 5 * kLongestUnbrokenRun;
// Most lines a box shows, a line counting as the lines it wraps into at
// kWrapWidth characters: past them the middle lines give way to one "…",
// so the box, its reason and its buttons fit the screen. A line longer than
// kLongestLine keeps its start and its end.
constexpr size_t kMostLines = 30;
constexpr size_t kWrapWidth = 50;
constexpr size_t kLongestLine = 600;

// Every value between single or double quotes that is longer than
// kLongestQuotedValue is shortened in the middle with "…"; then every run of
// characters without a blank or line break that is longer than
// kLongestUnbrokenRun is broken into lines (after a "/" where one falls in
// the second half of a line); a run longer than kLongestRun is first
// shortened in the middle, and a text of more than kMostLines lines keeps its
// first and last lines. Applying it twice gives the same text.
wxString ReadableMessageText(const wxString& message);

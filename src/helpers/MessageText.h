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

// Every value between single or double quotes that is longer than
// kLongestQuotedValue is shortened in the middle with "…"; then every run of
// characters without a blank or line break that is longer than
// kLongestUnbrokenRun is broken into lines (after a "/" where one falls in
// the second half of a line). Applying it twice gives the same text.
wxString ReadableMessageText(const wxString& message);

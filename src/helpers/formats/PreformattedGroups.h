#pragma once
// The HTML view turns every line end of a preformatted block into a tag of
// its own, all siblings at the top of the block, and finds the last sibling
// by walking all of them for each new one: a block of N lines costs N² steps
// (a run's 10 MiB of output took minutes). Wrapping every few lines of a long
// block in a <font> element without attributes, which the view draws as
// nothing, keeps the siblings few; the page's text and look stay the same.
#include <wx/string.h>

#include <cstddef>

constexpr size_t kPreformattedLinesPerGroup = 200;

// The page with the lines of each <pre> block longer than `linesPerGroup`
// lines grouped as above; other pages unchanged. Line ends inside a tag are
// not counted and never split.
wxString GroupPreformattedLines(const wxString& html, size_t linesPerGroup = kPreformattedLinesPerGroup);

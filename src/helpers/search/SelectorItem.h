#pragma once
// What a narrowing selector holds and decides, apart from its window: the
// items, the rows a filter leaves, and what a choice yields.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/text/TextMatch.h"

#include <array>
#include <string>
#include <vector>

// One entry of a selector.
struct SelectorItem {
    wxString value; // what choosing the row yields: a path, or a path, ":" and a line
    wxString text;  // what the row shows and what the filter searches
    wxString kind;  // "Function", "File" or empty; decides the row's icon
};

// Splits "<path>:<line>" at the last colon that only digits follow; false
// when there is no such colon or nothing before it. The line is clamped to
// the int range.
bool SplitLineLocation(const wxString& text, wxString* path, int* line);

// The row icon of an item: "function.png" for the kind "Function", else the
// icon of the file kind of the value's path part (empty when the icon map
// has none for it).
wxString SelectorItemIcon(const SelectorItem& item);

// The items of a selector with what the filter needs of each, worked out
// once when they are set, so a keystroke only compares texts.
class SelectorList {
public:
    // values[n] and texts[n] make item n, of no kind; missing texts are empty.
    void SetItems(const wxArrayString& values, const wxArrayString& texts);
    // Each entry is {display text, location, kind}; the kind becomes
    // "Function" when it is exactly that, else "File".
    void SetStructureItems(const std::vector<std::array<wxString, 3>>& entries);

    const std::vector<SelectorItem>& Items() const { return m_items; }
    const wxString& Icon(size_t index) const { return m_icons[index]; }

    // The rows left by a search term: the indexes of the items whose text
    // contains it with case ignored (the searches' one rule,
    // TextMatch.h), in item order (an empty term keeps
    // every item), with their texts and icons.
    struct Rows {
        std::vector<int> items;
        std::vector<wxString> texts;
        std::vector<wxString> icons;
    };
    Rows Filter(const wxString& term) const;

private:
    void Prepare();

    std::vector<SelectorItem> m_items;
    std::vector<wxString> m_icons;
    std::vector<FoldedText> m_foldedTexts;
};

// What choosing a row with a filter text yields.
struct SelectorChoice {
    bool chosen = false; // false: the dialog stays open
    wxString item;
    bool hasLocation = false; // the file and line below were worked out
    wxString file;
    int line = 0;
    bool fromValue = false; // the row's own value was a location
};

// `value` is the value of the selected row, empty when no row is selected.
// A typed ":<line>" goes with an existing file's plain path; a value that
// is itself a location keeps its own line.
SelectorChoice ChooseSelectorValue(const wxString& filter, const wxString& value);

// Rows of a file list: each path's file name, or the whole path when an
// earlier row already shows that name.
wxArrayString FileNamesOrPaths(const wxArrayString& paths);

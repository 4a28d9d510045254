/*
 * Turns the entries of a narrowing list into rows to filter, and a picked row into a file and
 * line. Both setters end in Prepare, which fills the icons and folded texts under the same indexes
 * as the items; Filter and Icon rely on that match. A choice is worked out apart from the list,
 * from the typed filter and the row's value, with SplitLineLocation reading both.
 */
#include "helpers/search/SelectorItem.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/SubstringScan.h"

#include <wx/filename.h>

#include <climits>
#include <map>
#include <set>

// Both outputs are written only on success, which IconOf relies on. lib/a.rb:12 gives lib/a.rb and
// 12, while :12 and lib/a.rb: are refused.
bool SplitLineLocation(const wxString& text, wxString* path, int* line)
{
    const size_t colon = text.find_last_of(':');
    if (colon == wxString::npos || colon == 0 || colon + 1 >= text.length())
        return false;
    long long value = 0;
    for (size_t i = colon + 1; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c.GetValue() - '0');
        // Clamped at every digit, so the next multiplication by ten stays within long long however
        // many digits follow.
        if (value > INT_MAX)
            value = INT_MAX;
    }
    *path = text.Left(colon);
    *line = static_cast<int>(value);
    return true;
}

namespace {

wxString IconOfPath(const wxString& path, const std::map<std::string, std::string>& icons)
{
    const auto found = icons.find(GetFileKind(path).ToStdString(wxConvUTF8));
    return found == icons.end() ? wxString() : wxString::FromUTF8(found->second);
}

wxString IconOf(const SelectorItem& item, const std::map<std::string, std::string>& icons)
{
    if (item.kind == "Function")
        return "function.png";
    wxString path = item.value;
    int line = 0;
    // The result is not needed: without a line part, path still holds the whole value set above.
    SplitLineLocation(item.value, &path, &line);
    return IconOfPath(path, icons);
}

} // namespace

wxString SelectorItemIcon(const SelectorItem& item)
{
    return IconOf(item, GetFileIconMap());
}

void SelectorList::SetItems(const wxArrayString& values, const wxArrayString& texts)
{
    m_items.clear();
    m_items.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        m_items.push_back({values[i], i < texts.size() ? texts[i] : wxString(), wxString()});
    Prepare();
}

void SelectorList::SetStructureItems(const std::vector<std::array<wxString, 3>>& entries)
{
    m_items.clear();
    m_items.reserve(entries.size());
    for (const auto& entry : entries)
        m_items.push_back({entry[1], entry[0], entry[2] == "Function" ? "Function" : "File"});
    Prepare();
}

void SelectorList::Prepare()
{
    // The map is fetched once for the whole list rather than once per item.
    const auto icons = GetFileIconMap();
    m_icons.clear();
    m_foldedTexts.clear();
    m_icons.reserve(m_items.size());
    m_foldedTexts.reserve(m_items.size());
    for (const SelectorItem& item : m_items) {
        m_icons.push_back(IconOf(item, icons));
        m_foldedTexts.push_back(FoldForSearch(item.text));
    }
}

SelectorList::Rows SelectorList::Filter(const wxString& term) const
{
    const FoldedText folded = FoldForSearch(term);
    Rows rows;
    // Room for every item up front: growing would copy the texts again.
    rows.items.reserve(m_items.size());
    rows.texts.reserve(m_items.size());
    rows.icons.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!FoldedContains(m_foldedTexts[i], folded))
            continue;
        // The index refers to Items(), not to the filtered row, so a caller can get back to the
        // value.
        rows.items.push_back(static_cast<int>(i));
        rows.texts.push_back(m_items[i].text);
        rows.icons.push_back(m_icons[i]);
    }
    return rows;
}

SelectorChoice ChooseSelectorValue(const wxString& filter, const wxString& value)
{
    SelectorChoice choice;
    if (filter.empty() && value.empty())
        return choice;
    // Typed text without a selected row still counts as a choice, with an empty item.
    choice.chosen = true;
    choice.item = value;
    wxString typedName;
    int typedLine = 0;
    if (!value.empty() && SplitLineLocation(filter, &typedName, &typedLine) && wxFileName::FileExists(value)) {
        choice.hasLocation = true;
        choice.file = value;
        choice.line = typedLine;
        return choice;
    }
    if (!value.empty() && SplitLineLocation(value, &choice.file, &choice.line)) {
        choice.hasLocation = true;
        choice.fromValue = true;
    }
    return choice;
}

wxArrayString FileNamesOrPaths(const wxArrayString& paths)
{
    wxArrayString texts;
    std::set<wxString> shown;
    for (const wxString& path : paths) {
        const wxString name = wxFileName(path).GetFullName();
        // The paths a/x.rb and b/x.rb show as x.rb and b/x.rb.
        const wxString text = shown.count(name) ? path : name;
        shown.insert(text);
        texts.Add(text);
    }
    return texts;
}

#include "helpers/code/EditorRunTargets.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"

#include <regex>
#include <string>

namespace {

constexpr size_t kMaxNameBytes = 4096;

// The pattern engine's "\w" and "\s" over bytes in the classic locale.
bool IsWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t SkipSpaces(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpaceByte(text[at]))
        ++at;
    return at;
}

// "^\s*(\w+)_page\.\w+" scanned by hand: the first word of the script ends
// with "_page" (a dot is no word byte, so the word run must end there) and
// is followed by a dot and a word byte.
std::string LeadingPageCall(const std::string& script)
{
    static const std::string kSuffix = "_page";
    const size_t start = SkipSpaces(script, 0);
    size_t end = start;
    while (end < script.size() && IsWordByte(script[end]))
        ++end;
    if (end - start <= kSuffix.size() || script.compare(end - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return std::string();
    if (end + 1 >= script.size() || script[end] != '.' || !IsWordByte(script[end + 1]))
        return std::string();
    return script.substr(start, end - start - kSuffix.size());
}

// A one-line script that is a try_for block around a page call. Only a
// single bounded line goes to the pattern engine.
std::string TryForPageCall(const std::string& script)
{
    if (script.find('\n') != std::string::npos || !LineStartsWithAny(script, {"try_for"}))
        return std::string();
    static const std::regex pattern("^\\s*try_for.*\\{\\s*(\\w+)_page\\..+\\s*\\}\\s*$");
    std::smatch match;
    return SearchLine(script, pattern, match) ? match[1].str() : std::string();
}

} // namespace

wxString FindStepsPageVariable(const wxString& script)
{
    const std::string bytes = ToUtf8(script);
    std::string name = LeadingPageCall(bytes);
    if (name.empty())
        name = TryForPageCall(bytes);
    return name.empty() ? wxString() : FromUtf8(name + "_page");
}

wxString AddPageCreationLine(const wxString& script, const wxString& testFramework)
{
    const wxString variable = FindStepsPageVariable(script);
    if (variable.empty())
        return script;
    const wxString creation =
        variable + " = " + ToCamelCase(variable) + (testFramework == "Watir" ? ".new(browser)" : ".new(driver)");
    if (script.Find(creation) != wxNOT_FOUND)
        return script;
    return "  " + creation + "\n" + script;
}

std::vector<wxString> ParseIssueKeys(const wxString& testCaseName)
{
    std::vector<wxString> keys;
    const std::string name = ToUtf8(testCaseName);
    if (name.size() > kMaxNameBytes)
        return keys;
    const size_t open = SkipSpaces(name, 0);
    if (open >= name.size() || name[open] != '[')
        return keys;
    // The list runs to the last "]" before the line ends, as a greedy ".*"
    // that stops at a line terminator would take it.
    const size_t lineEnd = name.find_first_of("\r\n", open + 1);
    const size_t close = name.rfind(']', lineEnd == std::string::npos ? std::string::npos : lineEnd - 1);
    if (close == std::string::npos || close <= open)
        return keys;
    const std::string list = name.substr(open + 1, close - open - 1);
    size_t from = 0;
    while (from < list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        keys.push_back(FromUtf8(list.substr(from, comma - from)).Trim(true).Trim(false));
        from = comma + 1;
    }
    return keys;
}

#include "helpers/LineRegex.h"

#include "helpers/Utf8.h"

bool SearchLine(const std::string& line, const std::regex& re, std::smatch& match)
{
    if (line.size() > kMaxRegexLineBytes)
        return false;
    return std::regex_search(line, match, re);
}

bool SearchLine(const std::string& line, const std::regex& re)
{
    std::smatch match;
    return SearchLine(line, re, match);
}

bool MatchLine(const wxRegEx& re, const wxString& line)
{
    // Cheap bound first: a UTF-8 encoding is never shorter than the count of
    // characters.
    if (line.length() > kMaxRegexLineBytes || ToUtf8(line).size() > kMaxRegexLineBytes)
        return false;
    return re.IsValid() && re.Matches(line);
}

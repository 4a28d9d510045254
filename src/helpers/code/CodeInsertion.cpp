/*
 * Supports placing generated functions in page and helper files. A call's text is cut into
 * arguments, which can then be trimmed and numbered as a parameter list. The file's path and kind
 * choose the closing marker line, and the search for that marker runs from the bottom of the file
 * upwards.
 */
#include "helpers/code/CodeInsertion.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

std::vector<std::string> ParseCallArguments(const std::string& call)
{
    std::string inner;
    const size_t open = call.find('(');
    if (open != std::string::npos) {
        inner = call.substr(open + 1);
        const size_t close = inner.rfind(')');
        inner = close == std::string::npos ? std::string() : inner.substr(0, close);
    }
    std::vector<std::string> args;
    // Commas count only while this is false: f("a,b", 2) gives "a,b" with its quotes, then 2 with
    // its leading blank.
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"')
            quoted = !quoted;
        else if (inner[i] == ',' && !quoted) {
            args.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    args.push_back(inner.substr(start));
    return args;
}

std::string BuildParameterList(const std::vector<std::string>& arguments)
{
    std::string out = "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += "arg" + std::to_string(i + 1) + "=" + TrimCopy(arguments[i]);
    }
    return out + ")";
}

std::string ToCamelCaseStd(const std::string& name)
{
    return ToUtf8(ToCamelCase(FromUtf8(name)));
}

std::string TrimCopy(const std::string& text)
{
    static const char* const blanks = " \t\n\v\f\r";
    const size_t b = text.find_first_not_of(blanks);
    if (b == std::string::npos)
        return std::string();
    // The first search found a non-blank, so the backward search must find one too and cannot
    // return npos.
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

wxString GetClosingMarker(const wxString& path, const wxString& kind)
{
    if (IsPythonFile(path))
        return wxString();
    if (IsJavaScriptFile(path) || IsTypeScriptFile(path))
        return kind == "helper" ? "// END: user functions" : "};";
    return "end";
}

bool IsClosingMarkerLine(const wxString& line, const wxString& marker)
{
    // Trim changes the string it is called on, so it works on a copy of the caller's line.
    return wxString(line).Trim(true) == marker;
}

int FindLastMarkerLine(const wxArrayString& lines, const wxString& marker)
{
    // The test comes before the decrement, so the unsigned index stops after 0 without wrapping;
    // an empty array goes straight to -1.
    for (size_t i = lines.size(); i-- > 0;)
        if (IsClosingMarkerLine(lines[i], marker))
            return static_cast<int>(i);
    return -1;
}

wxString GetHelperExportLine(const wxString& path, const wxString& kind, const wxString& functionName)
{
    // TypeScript helpers export with their declaration.
    if (kind != "helper" || !IsJavaScriptFile(path) || functionName.empty())
        return wxString();
    return "module.exports." + functionName + " = " + functionName + ";";
}

/*
 * Reads Ruby source line by line with patterns, not a full grammar, and fills the function index,
 * function list, members and class name inherited from ProjectFile. Parse decides from the path
 * whether attributes count, and ParseRuby makes the single pass. The lists are emptied first, so a
 * parse can be repeated after the lines change.
 */
#include "models/RubyFile.h"

#include <regex>

#include "helpers/files/FileKinds.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

namespace {

const std::regex& DefinitionPattern()
{
    static const std::regex re(R"(^\s*def\s+(.+)\s*$)");
    return re;
}

const std::regex& ModulePattern()
{
    // No leading blanks are allowed for, since the caller passes trimmed text. "module A::B" does
    // not match and leaves the class name as it was.
    static const std::regex re(R"(^module\s+(\w+)\s*$)");
    return re;
}

const std::regex& AttributePattern()
{
    static const std::regex re(R"(^\s*(attr_accessor|attr_reader|attr_writer)\s+:(\w+)\s*$)");
    return re;
}

const std::regex& AliasPattern()
{
    static const std::regex re(R"(^\s*alias_attribute\s+:(\w+)\s*,\s*:\w+\s*$)");
    return re;
}

// The function-list entry of a definition key such as "login(user, pw)".
AutoCompleteItem MakeFunctionItem(const std::string& key, const wxString& path, int line, const wxString& lineText)
{
    // For "login(user, pw)" open is 5 and close is 14, so the name is "login" and the parameters
    // are the 8 characters "user, pw". Without a parenthesis the whole key becomes the name.
    const size_t open = key.find('(');
    const std::string name = key.substr(0, open);
    const size_t close = key.rfind(')');
    std::string params;
    if (open != std::string::npos && close != std::string::npos && close > open)
        params = key.substr(open + 1, close - open - 1);
    AutoCompleteItem item(name, name, params, std::string());
    item.owner = ToUtf8(path);
    item.line = line;
    item.extraText = ToUtf8(lineText);
    return item;
}

bool IsConstructor(const std::string& key)
{
    // The 11 characters include the parenthesis, so "initialize_copy" still counts as an ordinary
    // function.
    return key == "initialize" || key.compare(0, 11, "initialize(") == 0;
}

} // namespace

RubyFile::RubyFile(Project* project, const wxString& path) : ProjectFile(project, path)
{
    RubyFile::Parse();
}

// Leaves the lists empty: a subclass that picks this constructor has to call its own Parse.
RubyFile::RubyFile(Project* project, const wxString& path, SubclassParses) : ProjectFile(project, path) {}

RubyFile::~RubyFile() = default;

void RubyFile::Parse()
{
    ParseRuby(!IsRSpecFile(m_path) && !IsRubyPageFile(m_path) && !IsRubyHelperFile(m_path));
}

void RubyFile::ParseRuby(bool collectAttributes)
{
    // The class name survives a parse that finds no module line.
    m_functionIndex.clear();
    m_functions.clear();
    m_members.clear();

    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Only lines that begin with these words can declare anything.
        if (!LineStartsWithAny(m_lines[i], {"def", "module", "attr", "alias"}))
            continue;
        // Trim changes the string it is called on, so copies are trimmed and m_lines keeps its
        // indentation.
        const wxString s = wxString(m_lines[i]).Trim(false);
        const std::string t = ToUtf8(wxString(s).Trim(true));
        std::smatch m;
        const int line = static_cast<int>(i);
        if (s.StartsWith(wxS("def"))) {
            if (SearchLine(t, DefinitionPattern(), m) && !IsConstructor(m[1].str())) {
                const std::string key = m[1].str();
                m_functionIndex[FromUtf8(key)] = LineLocation(m_path, line + 1);
                // The item takes the 0-based line, while the index entry above is 1-based. A key
                // defined twice appears twice in this list but once in the index, with its last
                // line.
                m_functions.push_back(MakeFunctionItem(key, m_path, line, m_lines[i]));
            }
            continue;
        }
        if (s.StartsWith(wxS("module"))) {
            if (SearchLine(t, ModulePattern(), m))
                m_className = FromUtf8(m[1].str());
            continue;
        }
        if (!collectAttributes || !(s.StartsWith(wxS("attr")) || s.StartsWith(wxS("alias"))))
            continue;
        std::string name;
        if (SearchLine(t, AttributePattern(), m))
            name = m[2].str();
        else if (SearchLine(t, AliasPattern(), m))
            name = m[1].str();
        if (name.empty())
            continue;
        ModelMember member(name);
        member.source = ToUtf8(m_path);
        member.line = line;
        m_members.push_back(member);
    }
}

/*
 * Reads a language's syntax.xml into a Bundle, keeps the bundles in a process-wide registry and
 * derives indentation from their expressions. GetBundle asks the registry, which constructs a
 * bundle it does not hold yet, and the constructor loads syntax and snippets. Retire moves bundles
 * to a second list instead of freeing them, so pointers already handed out stay valid until Clear.
 * Indentation queries trim the line first and then try the expressions in file order.
 */
#include "language/Bundle.h"

#include "helpers/app/DebugLog.h"
#include "helpers/files/Folders.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "language/SnippetCache.h"

#include <tinyxml2.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace {

// The toolkit's lexer numbers; the core cannot include the control's header.
constexpr int kLexerPython = 2;
constexpr int kLexerCpp = 3;
constexpr int kLexerHtml = 4;
constexpr int kLexerXml = 5;
constexpr int kLexerSql = 7;
constexpr int kLexerDiff = 16;
constexpr int kLexerRuby = 22;
constexpr int kLexerYaml = 48;
constexpr int kLexerJson = 120;
constexpr int kLexerAutomatic = 1000;

// The highest style number the control has.
constexpr long kMaxStyleNumber = 255;
// Caps both the nesting level and the written width in Reindent, so unbalanced input cannot push
// lines ever further right.
constexpr int kMaxIndent = 48;

// A missing attribute and an empty one both read as empty, so callers cannot tell them apart.
wxString Attribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? FromUtf8(value) : wxString();
}

// Any non-empty value sets the flag, even "false" or "0"; TrueAttribute accepts only the exact
// text "true".
bool FlagAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value && *value;
}

bool TrueAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value && std::string(value) == "true";
}

// The style number; false for a missing, non-decimal or out-of-range id.
bool ReadStyleNumber(const tinyxml2::XMLElement* element, int* number)
{
    const char* text = element->Attribute("id");
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so end must have reached the terminator:
    // "12" passes, "12a" and "256" do not.
    if (*end != '\0' || errno != 0 || value < 0 || value > kMaxStyleNumber)
        return false;
    *number = static_cast<int>(value);
    return true;
}

void ReadExpressions(const wxString& bundle, const tinyxml2::XMLElement* list, std::vector<std::regex>& out)
{
    if (!list)
        return;
    for (const auto* e = list->FirstChildElement("entry"); e; e = e->NextSiblingElement("entry")) {
        // GetText returns null for an element without text, and a std::string must not be built
        // from null.
        const std::string text = e->GetText() ? e->GetText() : "";
        // The regex constructor throws on a bad pattern. Catching it per entry lets the remaining
        // expressions still load.
        try {
            out.emplace_back(text);
        } catch (const std::regex_error& error) {
            std::cerr << "Bundle " << ToUtf8(bundle) << ": skipped expression \"" << text << "\": " << error.what()
                      << std::endl;
        }
    }
}

int StepOf(const std::vector<std::regex>& expressions, const wxString& line, int step)
{
    if (line.empty() || expressions.empty())
        return 0;
    wxString stripped = line;
    stripped.Trim(false).Trim(true);
    const std::string bytes = ToUtf8(stripped);
    // The first match decides, so a line that fits several expressions still moves by one step.
    for (const std::regex& re : expressions)
        if (SearchLine(bytes, re))
            return step;
    return 0;
}

} // namespace

// Names are compared exactly, so "ruby" in lower case falls through to the automatic lexer.
int GetLexer(const wxString& name)
{
    if (name == "HTML") return kLexerHtml;
    if (name == "XML") return kLexerXml;
    if (name == "Ruby" || name == "RSpec") return kLexerRuby;
    if (name == "Python") return kLexerPython;
    if (name == "JavaScript") return kLexerCpp;
    if (name == "JSON") return kLexerJson;
    if (name == "YAML") return kLexerYaml;
    if (name == "SQL") return kLexerSql;
    if (name == "Cucumber") {
        ModelDebugPrint("GetLexer() = |" + ToUtf8(name) + "|");
        return kLexerRuby;
    }
    if (name == "Diff") return kLexerDiff;
    return kLexerAutomatic;
}

CommentIndentSettings::CommentIndentSettings(const std::map<wxString, wxString>& values)
{
    // Keys that are not given read as empty text, and keys other than the five below are ignored;
    // extra stays empty.
    const auto value = [&](const char* key) {
        const auto it = values.find(key);
        return it == values.end() ? wxString() : it->second;
    };
    lineComment = value("comment_line");
    blockCommentStart = value("comment_block_start");
    blockCommentEnd = value("comment_block_end");
    indentRegexps = value("indent_regexps");
    outdentRegexps = value("outdent_regexps");
}

std::map<wxString, std::unique_ptr<Bundle>>& BundleRegistry::Entries()
{
    // A local static is built on first use, so a call during the start-up of other statics still
    // finds a constructed map.
    static std::map<wxString, std::unique_ptr<Bundle>> entries;
    return entries;
}

Bundle* BundleRegistry::Get(const wxString& name)
{
    // The index operator inserts a null entry before the bundle is built. If construction throws,
    // that null stays and the next request tries again, which is also why Retire tests each
    // pointer. Map references stay valid when other names are added.
    std::unique_ptr<Bundle>& entry = Entries()[name];
    if (!entry)
        entry.reset(new Bundle(name));
    return entry.get();
}

std::vector<std::unique_ptr<Bundle>>& BundleRegistry::Retired()
{
    static std::vector<std::unique_ptr<Bundle>> retired;
    return retired;
}

void BundleRegistry::Retire()
{
    for (auto& entry : Entries())
        if (entry.second)
            Retired().push_back(std::move(entry.second));
    // The entries hold only null pointers by now; removing them makes the next Get build and load
    // a new bundle.
    Entries().clear();
}

// Every pointer obtained from Get or GetBundle dangles after this, including those to retired
// bundles.
void BundleRegistry::Clear()
{
    Entries().clear();
    Retired().clear();
}

void Bundle::ReleaseAll()
{
    BundleRegistry::Clear();
}

bool BundleRegistry::Contains(const wxString& name)
{
    return Entries().count(name) > 0;
}

Bundle* Bundle::GetBundle(const wxString& name)
{
    return BundleRegistry::Get(name);
}

// The name is set first because both loaders use it. A name without a syntax file still yields a
// bundle, with the default flags and empty lists.
Bundle::Bundle(const wxString& name) : m_name(name)
{
    LoadSyntax();
    LoadBundleSnippets();
}

void Bundle::LoadSyntax()
{
    wxString folder = m_name;
    // Folder names carry no blanks: "Plain Text" is read from "PlainText".
    folder.Replace(" ", "");
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString path = GetResourcesFolder() + sep + "Bundles" + sep + folder + sep + "syntax.xml";
    ModelDebugPrint("Parsing Bundle " + ToUtf8(folder) + " Config: " + ToUtf8(path));

    // Whitespace is preserved because blanks at the ends of an expression or keyword are part of
    // it.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError loaded = doc.LoadFile(ToUtf8(path).c_str());
    if (loaded != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        // A missing file is a name without a bundle; a broken one is worth a line.
        if (loaded != tinyxml2::XML_ERROR_FILE_NOT_FOUND)
            std::cerr << "Bundle " << ToUtf8(m_name) << ": " << ToUtf8(path) << " is not readable: " << doc.ErrorStr()
                      << std::endl;
        return;
    }
    // The old lists are dropped only once the file has parsed, so a failed reload keeps the
    // earlier ones, and a successful one does not append to them.
    m_styles.clear();
    m_keywords.clear();
    m_indentRegexps.clear();
    m_outdentRegexps.clear();

    const tinyxml2::XMLElement* root = doc.RootElement();
    m_reformat = TrueAttribute(root, "reformat");
    m_validate = TrueAttribute(root, "validate");
    m_run = TrueAttribute(root, "run");

    if (const tinyxml2::XMLElement* styles = root->FirstChildElement("styles")) {
        for (const auto* e = styles->FirstChildElement("style"); e; e = e->NextSiblingElement("style")) {
            BundleStyle style;
            if (!ReadStyleNumber(e, &style.number)) {
                std::cerr << "Bundle " << ToUtf8(m_name) << ": skipped style \"" << (e->Attribute("name") ? e->Attribute("name") : "")
                          << "\" without a style number from 0 to " << kMaxStyleNumber << std::endl;
                continue;
            }
            style.name = Attribute(e, "name");
            if (!Attribute(e, "background").empty())
                style.background = Attribute(e, "background");
            if (!Attribute(e, "foreground").empty())
                style.foreground = Attribute(e, "foreground");
            style.bold = FlagAttribute(e, "bold");
            style.italic = FlagAttribute(e, "italic");
            style.underline = FlagAttribute(e, "underline");
            style.eolFilled = FlagAttribute(e, "eolfilled");
            // Read after "bold", so "notbold" wins when a style carries both.
            if (FlagAttribute(e, "notbold"))
                style.bold = false;
            m_styles.push_back(style);
        }
    }
    if (const tinyxml2::XMLElement* keywords = root->FirstChildElement("keywords")) {
        // An empty element still takes a slot, so the keyword lists after it keep their positions.
        for (const auto* e = keywords->FirstChildElement("keyword"); e; e = e->NextSiblingElement("keyword"))
            m_keywords.push_back(e->GetText() ? FromUtf8(e->GetText()) : wxString());
    }
    if (const tinyxml2::XMLElement* comment = root->FirstChildElement("comment")) {
        m_blockCommentStart = Attribute(comment, "block_start");
        m_blockCommentEnd = Attribute(comment, "block_end");
        m_lineComment = Attribute(comment, "line");
    }
    if (const tinyxml2::XMLElement* indent = root->FirstChildElement("indent")) {
        ReadExpressions(m_name, indent->FirstChildElement("indent_regexps"), m_indentRegexps);
        ReadExpressions(m_name, indent->FirstChildElement("outdent_regexps"), m_outdentRegexps);
    }
    ModelDebugPrint("Total Bundle Styles count: " + std::to_string(m_styles.size()) +
                    ", Keywords count: " + std::to_string(m_keywords.size()));
}

void Bundle::LoadBundleSnippets()
{
    m_snippets = LoadSnippets(m_name, wxString());
}

// A linear search in load order. The pointer refers into m_snippets and is valid only until
// LoadBundleSnippets replaces that list.
const Snippet* Bundle::FindSnippet(const wxString& prefix) const
{
    for (const Snippet& snippet : m_snippets)
        if (snippet.GetPrefix() == prefix)
            return &snippet;
    return nullptr;
}

int Bundle::GetIndentStep(const wxString& line) const
{
    return StepOf(m_indentRegexps, line, 2);
}

int Bundle::GetOutdentStep(const wxString& line) const
{
    return StepOf(m_outdentRegexps, line, -2);
}

// Walks the lines once, carrying the nesting level from line to line; base is added only to the
// written width and never enters the level. With base 0, an opening line, a plain line and a
// closing line get 0, 2 and 0 blanks.
std::vector<wxString> Bundle::Reindent(const std::vector<wxString>& lines, int base) const
{
    std::vector<wxString> result;
    result.reserve(lines.size());
    int level = 0;
    for (const wxString& line : lines) {
        wxString stripped = line;
        stripped.Trim(false).Trim(true);
        // A line may match both kinds, as a middle branch of a block can: at level 2 it is written
        // at 0 and leaves the level at 2 for its body.
        const int outdent = GetOutdentStep(stripped);
        const int indent = GetIndentStep(stripped);
        // The sum is made in long long so that an extreme base cannot overflow int before the
        // clamp brings it into 0 to 48.
        const int width = static_cast<int>(std::clamp<long long>(0LL + level + base + outdent, 0, kMaxIndent));
        result.push_back(wxString(' ', width) + stripped);
        // A closing line brings the lines after it back to the outer block.
        level = std::clamp(level + indent + outdent, 0, kMaxIndent);
    }
    return result;
}

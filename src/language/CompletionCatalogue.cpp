/*
 * Loads completion groups from an XML file and finds the entries that fit an object expression.
 * LoadCompletionCatalogue fills the catalogue, compiling each group's regex once through SetRegex.
 * FindFrameworkCompletions then picks a framework by key and gathers the entries of its matching
 * groups in file order. Messages go to the stream the caller passes in.
 */
#include "language/CompletionCatalogue.h"

#include "helpers/text/Utf8.h"

#include <tinyxml2.h>

#include <iostream>

bool CompletionGroup::SetRegex(const std::string& pattern)
{
    regex = pattern;
    // Dropped before compiling, so a rejected pattern cannot leave the previous expression in
    // force. An empty pattern is valid and has no compiled form, which Matches treats as its own
    // case.
    m_compiled.reset();
    m_valid = true;
    if (pattern.empty())
        return true;
    try {
        m_compiled = std::make_shared<const std::regex>(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        m_valid = false;
    }
    return m_valid;
}

bool CompletionGroup::Matches(const std::string& expression) const
{
    // The length is checked before matching because std::regex implementations may recurse with
    // the length of the text and exhaust the stack, which no catch would stop.
    if (!m_valid || expression.size() > kMaxCompletionExpressionBytes)
        return false;
    // A group without a pattern answers only an empty expression.
    if (!m_compiled)
        return expression.empty();
    try {
        // The whole expression must match, not a part of it: "a+" fits "aa" but not "aab".
        return std::regex_match(expression, *m_compiled);
    } catch (const std::regex_error&) {
        return false; // the engine's own limits (complexity, stack)
    }
}

std::vector<AutoCompleteItem> CompletionFramework::GetMatchingItems(const std::string& object, std::ostream& out) const
{
    std::vector<AutoCompleteItem> items;
    for (const CompletionGroup& group : groups) {
        if (!group.Matches(object))
            continue;
        out << "string object matched for " << group.regex << "\n";
        // Entries of several matching groups are appended in group order, and duplicates are kept.
        items.insert(items.end(), group.entries.begin(), group.entries.end());
    }
    return items;
}

std::vector<AutoCompleteItem> CompletionFramework::GetMatchingItems(const std::string& object) const
{
    return GetMatchingItems(object, std::cout);
}

namespace {

std::string Attribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

} // namespace

void LoadCompletionCatalogue(const wxString& path, CompletionCatalogue& catalogue, std::ostream& out)
{
    out << "[INFO] Load code-completion file: " << ToUtf8(path) << "\n";
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Read through a FILE* opened from the UTF-8 path: the name may hold any character.
    FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
    // Any failure to open is reported as "file not found". LoadFile does not close a FILE* it is
    // given, so it is closed here, before the early return.
    const tinyxml2::XMLError error = file ? document.LoadFile(file) : tinyxml2::XML_ERROR_FILE_NOT_FOUND;
    if (file)
        std::fclose(file);
    const tinyxml2::XMLElement* root = document.RootElement();
    if (error != tinyxml2::XML_SUCCESS || !root) {
        out << "falied to load code-completion.xml: " << static_cast<int>(error) << std::endl;
        return;
    }
    for (const tinyxml2::XMLElement* node = root->FirstChildElement("framework"); node;
         node = node->NextSiblingElement("framework")) {
        // Tested on the raw attributes because the helper turns a missing one into empty text; an
        // empty name or language passes.
        if (!node->Attribute("name") || !node->Attribute("language")) {
            out << "[WARN] code-completion.xml: skipped a framework without name or language at line "
                << node->GetLineNum() << " (name \"" << Attribute(node, "name") << "\", language \""
                << Attribute(node, "language") << "\")\n";
            continue;
        }
        auto framework = std::make_shared<CompletionFramework>(Attribute(node, "name"), Attribute(node, "language"));
        for (const tinyxml2::XMLElement* groupNode = node->FirstChildElement(); groupNode;
             groupNode = groupNode->NextSiblingElement()) {
            // The tag name itself becomes the group's name, so every child element counts as a
            // group whatever it is called. Entries below take their first value from the tag in
            // the same way.
            CompletionGroup group(groupNode->Name());
            group.id = Attribute(groupNode, "id");
            if (!group.SetRegex(Attribute(groupNode, "regex"))) {
                out << "[WARN] code-completion.xml: skipped group \"" << group.name << "\" of framework \""
                    << framework->name << "\": its regex does not compile: " << group.regex << "\n";
                // Only this group is lost; the framework keeps its other groups.
                continue;
            }
            for (const tinyxml2::XMLElement* entry = groupNode->FirstChildElement(); entry;
                 entry = entry->NextSiblingElement())
                group.entries.emplace_back(entry->Name(), Attribute(entry, "display"), Attribute(entry, "args"),
                                           Attribute(entry, "returns"));
            framework->groups.push_back(std::move(group));
        }
        catalogue.emplace(FromUtf8(framework->name), framework); // a repeated name keeps the first
    }
}

std::vector<AutoCompleteItem> FindFrameworkCompletions(const CompletionCatalogue& catalogue,
                                                       const wxString& framework, const wxString& language,
                                                       const wxString& object, std::ostream& out)
{
    // "Appium" and "Ruby" give the key "appium-ruby".
    const wxString key = framework.Lower() + "-" + language.Lower();
    const auto found = catalogue.find(key);
    if (found == catalogue.end() || !found->second)
        return {};
    const std::string expression = ToUtf8(object);
    std::vector<AutoCompleteItem> items = found->second->GetMatchingItems(expression, out);
    // The fallback serves these two keys only, and only when their own groups gave nothing. A
    // framework absent from the catalogue has already returned empty above, so it never gets here.
    if (items.empty() && (key == "selenium-webdriver-ruby" || key == "appium-ruby")) {
        const auto fallback = catalogue.find("ruby-activesupport");
        if (fallback != catalogue.end() && fallback->second)
            items = fallback->second->GetMatchingItems(expression, out);
    }
    return items;
}

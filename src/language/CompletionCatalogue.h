#pragma once
// The code-completion catalogue: members of the objects test code talks to
// (a browser driver, an element, a string), grouped by the object
// expressions they apply to. Read once from code-completion.xml in the
// resources; texts are UTF-8 byte strings.
#include "helpers/values/AutoCompleteItem.h"

#include <wx/string.h>

#include <iosfwd>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// The longest object expression a group regex is tried on: std::regex
// recurses per character and would overflow the stack on long input.
constexpr size_t kMaxCompletionExpressionBytes = 4096;

class CompletionGroup {
public:
    explicit CompletionGroup(const std::string& groupName) : name(groupName) {}

    // True when the regex matches the whole expression (an empty regex
    // matches only an empty expression). A regex that does not compile, or
    // an expression over the cap, matches nothing.
    bool Matches(const std::string& expression) const;
    // Compiles `pattern` as the group's regex; false (the group keeps no
    // regex) when it is not a valid ECMAScript expression.
    bool SetRegex(const std::string& pattern);

    std::string id;
    std::string name; // the element's tag
    std::string regex;
    std::vector<AutoCompleteItem> entries;

private:
    std::shared_ptr<const std::regex> m_compiled; // shared by copies of the group
    bool m_valid = true;
};

class CompletionFramework {
public:
    CompletionFramework(const std::string& frameworkName, const std::string& frameworkLanguage)
        : name(frameworkName), language(frameworkLanguage)
    {
    }

    // Copies of the entries of every group whose regex matches the whole
    // expression, group after group; each match prints "string object
    // matched for " and the regex on `out`.
    std::vector<AutoCompleteItem> GetMatchingItems(const std::string& object, std::ostream& out) const;
    std::vector<AutoCompleteItem> GetMatchingItems(const std::string& object) const;

    std::string name;
    std::string language;
    std::vector<CompletionGroup> groups;
};

using CompletionCatalogue = std::map<wxString, std::shared_ptr<CompletionFramework>>;

// Reads the catalogue file into `catalogue` (a name seen before keeps its
// first framework). Never throws: a file that cannot be parsed prints
// "falied to load code-completion.xml: " and the XML error number and adds
// nothing; a framework without name or language, and a group whose regex
// does not compile, are skipped with one line naming them. Diagnostics go
// to `out`.
void LoadCompletionCatalogue(const wxString& path, CompletionCatalogue& catalogue, std::ostream& out);

// The catalogue's entries for the object expression under the key
// "<framework>-<language>" (both lower-cased); Selenium and Appium for Ruby
// fall back on "ruby-activesupport" when none of their groups match.
std::vector<AutoCompleteItem> FindFrameworkCompletions(const CompletionCatalogue& catalogue,
                                                       const wxString& framework, const wxString& language,
                                                       const wxString& object, std::ostream& out);

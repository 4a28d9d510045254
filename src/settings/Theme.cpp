/*
 * Turns JSON theme files into lists of rules and hands out one shared object per requested name. A
 * request looks in a static map first; a new name builds a theme, whose constructor reads the file
 * at once. A document that fails to parse or has the wrong shape is reported on standard output
 * and leaves a theme without rules, so callers get empty settings rather than an error.
 */
#include "settings/Theme.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include <iostream>
#include <memory>

namespace {

std::map<wxString, std::unique_ptr<Theme>>& ThemeRegistry()
{
    static std::map<wxString, std::unique_ptr<Theme>> registry;
    return registry;
}

// A member that must be a string; anything else is a malformed document.
std::string StringMember(const nlohmann::json& object, const char* key)
{
    // Both at and get throw types derived from nlohmann::json::exception, which the handler in
    // Load catches.
    return object.at(key).get<std::string>();
}

} // namespace

Theme::Theme(const wxString& name) : m_name(name)
{
    Load();
}

void Theme::Load()
{
    const wxString path = GetThemesFolder() + wxFileName::GetPathSeparator() + m_name + ".json";
    std::cout << "Parsing Themes " << ToUtf8(path) << std::endl;
    const std::string bytes = ToUtf8(ReadFileContent(path));
    m_rules.clear();
    if (bytes.size() <= 20)
        return;

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& e) {
        std::cout << "\n\nTheme[" << ToUtf8(m_name) << "] Parse Error: " << e.what() << std::endl;
        return;
    }
    // A document of the wrong shape is reported like a syntax error and
    // leaves the theme without rules rather than half-read.
    try {
        const wxString docName = FromUtf8(StringMember(doc, "name"));
        std::vector<ThemeRule> rules;
        const auto settings = doc.find("settings");
        if (settings != doc.end() && !settings->is_null()) {
            for (const auto& entry : *settings) {
                ThemeRule rule;
                const auto ruleName = entry.find("name");
                // A missing or null name makes a global rule whose scope is not read; a named rule
                // without a scope rejects the whole document.
                if (ruleName != entry.end() && !ruleName->is_null()) {
                    rule.name = ruleName->get<std::string>();
                    rule.scope = StringMember(entry, "scope");
                }
                for (const auto& [key, value] : entry.at("settings").items())
                    rule.settings[key] = value.get<std::string>();
                rules.push_back(std::move(rule));
            }
        }
        // The name in the document replaces the requested one, so a further Load would look for a
        // file called after it. The registry key stays as requested.
        m_name = docName;
        m_rules = std::move(rules);
    } catch (const nlohmann::json::exception& e) {
        std::cout << "\n\nTheme[" << ToUtf8(m_name) << "] Parse Error: " << e.what() << std::endl;
        m_rules.clear();
    }
}

std::map<std::string, std::string> Theme::GetGlobalSettings() const
{
    for (const ThemeRule& rule : m_rules)
        if (rule.name.empty())
            return rule.settings;
    if (!m_rules.empty())
        return m_rules.front().settings;
    return {};
}

std::map<std::string, std::string> Theme::GetScopeSettings(const std::string& scope) const
{
    // An empty scope can match an unnamed rule, because that rule's scope is left empty.
    for (const ThemeRule& rule : m_rules)
        if (rule.scope == scope)
            return rule.settings;
    return {};
}

wxString GetThemesFolder()
{
    return GetResourcesFolder() + wxFileName::GetPathSeparator() + "themes";
}

Theme* GetTheme(const wxString& name)
{
    // operator[] adds an empty entry for a new name, and the reference fills it in place. A theme
    // that ended up without rules is registered too, so later requests do not read its file again.
    std::unique_ptr<Theme>& entry = ThemeRegistry()[name];
    if (!entry)
        entry = std::make_unique<Theme>(name);
    return entry.get();
}

const std::vector<wxString>& GetBuiltinThemeNames()
{
    static const std::vector<wxString> names = {"Classic", "Ashgrove", "Railscasts"};
    return names;
}

Theme* GetCurrentTheme(const MainFrameServices* mainFrame)
{
    return GetTheme(mainFrame ? mainFrame->GetThemeName() : wxString("Classic"));
}

#pragma once
// Editor colour themes: JSON files in the "themes" folder of the resources,
// read once per run and kept in a process-wide registry.
#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

struct ThemeRule {
    std::string name;  // empty for the global rule
    std::string scope; // empty when the name is empty
    std::map<std::string, std::string> settings;
};

class Theme {
public:
    explicit Theme(const wxString& name);

    void Load();
    const wxString& GetName() const { return m_name; }
    const std::vector<ThemeRule>& GetRules() const { return m_rules; }
    // Settings of the first unnamed rule (else the first rule); empty map
    // for a theme without rules.
    std::map<std::string, std::string> GetGlobalSettings() const;
    // Settings of the first rule with exactly this scope, or an empty map.
    std::map<std::string, std::string> GetScopeSettings(const std::string& scope) const;

private:
    wxString m_name;
    std::vector<ThemeRule> m_rules;
};

wxString GetThemesFolder();
// The registered theme of that name, loaded on first request; never null.
Theme* GetTheme(const wxString& name);

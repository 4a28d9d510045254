#pragma once
// Editor colour themes: JSON files in the "themes" folder of the resources,
// read once per run and kept in a process-wide registry.
#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

class MainFrameServices;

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

// The "themes" folder of the resources.
wxString GetThemesFolder();
// The registered theme of that name, loaded on first request; never null.
// The name is matched exactly: other letter case is another theme file.
Theme* GetTheme(const wxString& name);
// "Classic", "Ashgrove" and "Railscasts", in that order. Start-up reads each
// before the main window is shown.
const std::vector<wxString>& GetBuiltinThemeNames();
// The theme every styled view uses: the one the main window names, or
// "Classic" while there is no main window.
Theme* GetCurrentTheme(const MainFrameServices* mainFrame);

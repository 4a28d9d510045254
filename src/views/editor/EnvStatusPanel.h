#pragma once
// The status-bar panel naming the environment that test runs target: a
// server icon and "<name>: <base URL>" coloured by the kind of environment.
#include <wx/panel.h>

class wxStaticBitmap;
class wxStaticText;

class EnvStatusPanel : public wxPanel {
public:
    explicit EnvStatusPanel(wxWindow* parent);

    // Two empty texts (a closed project) empty the text only.
    void SetEnvironment(const wxString& name, const wxString& url);

    wxStaticText* GetTextControl() const { return m_text; }
    wxStaticBitmap* GetIconControl() const { return m_icon; }
    // The resource file the icon was last loaded from.
    const wxString& GetIconFileName() const { return m_iconFile; }

    // "server_<name>.png" when the lower-cased name is a plain file-name word
    // and the resources hold that file, else "server_1.png".
    static wxString ChooseIconFileName(const wxString& name);

private:
    void ShowIcon(const wxString& file);

    wxStaticBitmap* m_icon = nullptr;
    wxStaticText* m_text = nullptr;
    wxString m_iconFile;
};

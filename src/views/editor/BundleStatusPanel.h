#pragma once
// The status-bar field naming the current editor's language bundle; a click
// offers every language, and the choice restyles the open editor.
#include <wx/menu.h>
#include <wx/panel.h>

class MainFrameServices;
class wxStaticBitmap;
class wxStaticText;

class BundleStatusPanel : public wxPanel {
public:
    static constexpr int kFirstMenuId = 10342;

    BundleStatusPanel(wxWindow* parent, MainFrameServices* mainFrame);

    // Shows the name while an editor is open, else nothing.
    void SetBundleName(const wxString& name);
    wxString GetBundleName() const;

    wxMenu& GetMenu() { return m_menu; }
    wxStaticText* GetNameLabel() const { return m_name; }

    // Checks the label's language, the only checked one, before the menu pops up.
    void CheckCurrentBundle();

private:
    void OnClick(wxMouseEvent& event);
    void OnBundleChosen(wxCommandEvent& event);

    MainFrameServices* m_mainFrame;
    wxStaticText* m_name = nullptr;
    wxStaticBitmap* m_arrow = nullptr;
    wxMenu m_menu;
};

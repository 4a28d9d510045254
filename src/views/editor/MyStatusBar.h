#pragma once
// The main window's status bar: status text, caret position, syntax mark,
// language bundle, target environment, overwrite and read-only indicators.
#include <wx/statusbr.h>

class BundleStatusPanel;
class EnvStatusPanel;
class MainFrameServices;
class wxStaticBitmap;
class wxStaticText;

class MyStatusBar : public wxStatusBar {
public:
    static constexpr int kFieldCount = 8;

    MyStatusBar(wxWindow* frame, MainFrameServices* mainFrame);

    void RepositionFields();
    // A negative line or column leaves the text as it is.
    void SetLineColumn(int line, int column);
    void SetOverwriteMode(bool overwrite);
    void SetReadOnly(bool readOnly);
    void ShowSyntaxError();
    void ClearSyntaxError();
    void SetEnvironment(const wxString& name, const wxString& baseUrl);
    void ClearEnvironment();
    void ClearEditorInfo();
    void Clear();
    // Shows the editor's bundle, caret position and read-only state; null does nothing.
    void UpdateFromEditor(wxWindow* editor);

    // The control shown in a field 1..7.
    wxWindow* GetFieldControl(int field) const;
    wxStaticText* GetLineColumnText() const { return m_lineColumn; }
    wxStaticBitmap* GetSyntaxMark() const { return m_syntaxMark; }
    BundleStatusPanel* GetBundlePanel() const { return m_bundlePanel; }
    EnvStatusPanel* GetEnvironmentPanel() const { return m_environmentPanel; }
    wxStaticText* GetOverwriteText() const { return m_overwrite; }
    wxStaticText* GetReadOnlyText() const { return m_readOnly; }
    bool IsShowingSyntaxError() const { return m_syntaxError; }

protected:
    // Repaints the field with the window's next paint. The toolkit's own
    // repaints at once, and with it everything else waiting to be painted
    // in the window after a round trip to the display: a tenth of a second
    // on a busy machine, in the middle of whatever set the text (a run's
    // start among them).
    void DoUpdateStatusText(int field) override;

private:
    void OnSize(wxSizeEvent& event);
    void OnSyntaxMarkClicked(wxMouseEvent& event);

    MainFrameServices* m_mainFrame;
    wxStaticText* m_lineColumn = nullptr;
    wxStaticBitmap* m_syntaxMark = nullptr;
    BundleStatusPanel* m_bundlePanel = nullptr;
    wxStaticBitmap* m_idleMark = nullptr;
    EnvStatusPanel* m_environmentPanel = nullptr;
    wxStaticText* m_overwrite = nullptr;
    wxStaticText* m_readOnly = nullptr;
    bool m_syntaxError = false;

    wxDECLARE_EVENT_TABLE();
};

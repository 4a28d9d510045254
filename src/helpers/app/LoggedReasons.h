#pragma once
// Collects what is logged while it lives, so that a reason given to the log
// can be shown in a dialog's own warning instead.
#include <wx/log.h>

class LoggedReasons : public wxLog {
public:
    LoggedReasons() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LoggedReasons() override { wxLog::SetActiveTarget(m_previous); }
    LoggedReasons(const LoggedReasons&) = delete;
    LoggedReasons& operator=(const LoggedReasons&) = delete;

    const wxString& Text() const { return m_text; }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override
    {
        if (!m_text.empty())
            m_text += "\n";
        m_text += message;
    }

private:
    wxLog* m_previous;
    wxString m_text;
};

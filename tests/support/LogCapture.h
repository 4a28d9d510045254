#pragma once
// Collects the toolkit's log messages during a test instead of printing them.
#include <wx/log.h>

namespace testsupport {

class LogCapture : public wxLog {
public:
    LogCapture() : m_old(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(m_old); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every message so far, each followed by a line feed.
    const wxString& Text() const { return m_text; }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { m_text << message << '\n'; }

private:
    wxLog* m_old;
    wxString m_text;
};

} // namespace testsupport

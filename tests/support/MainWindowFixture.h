#pragma once
// A real main window over a fresh user data folder; `prepare` runs after the
// folder is set and before the window is built (to write configuration files).
// The window is held by a weak reference: File > Exit may destroy it before
// the test ends.
#include "MainFrame.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <wx/weakref.h>

#include <functional>

namespace testsupport {

class MainWindowFixture {
public:
    explicit MainWindowFixture(const std::function<void()>& prepare = {})
        : m_xdg("XDG_CONFIG_HOME", m_dir.wpath())
    {
        GetUserDataFolder(); // created on first use
        if (prepare)
            prepare();
        m_frame = new MainFrame(GetAppName());
        m_frame->Show();
        PumpEvents(20);
    }
    ~MainWindowFixture()
    {
        if (m_frame) {
            m_frame->Destroy();
            PumpEvents(20);
        }
    }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    MainFrame* frame() const { return m_frame; }

private:
    TempDir m_dir;
    EnvVarOverride m_xdg;
    wxWeakRef<MainFrame> m_frame;
};

} // namespace testsupport

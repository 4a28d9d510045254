#pragma once
// What the GUI benchmarks share: wall-clock seconds, one pass of the event
// loop, and starting the toolkit without an application object of ours.
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline void RunEventLoopOnce()
{
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
}

// Starts a plain wxApp; false (with a line on standard error) without a display.
inline bool StartPlainGui(char** argv)
{
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "cannot start the GUI (is there a display?)\n");
        return false;
    }
    return true;
}

// Starts the toolkit with an application object whose start-up does
// nothing, logging to standard error; false (with a line on standard error)
// without a display.
inline bool StartQuietGui(int argc, char** argv)
{
    class QuietApp : public wxApp {
    public:
        bool OnInit() override { return true; }
    };
    wxApp::SetInstance(new QuietApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI (is there a display?)\n");
        return false;
    }
    wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

// A generated RSpec file of at least `targetBytes`: a suite of page-object
// test cases with strings, comments, interpolation and blocks.
inline std::string LargeRubySpec(size_t targetBytes)
{
    std::string text = "require_relative '../pages/login_page'\n\ndescribe \"Large suite\" do\n";
    text += "  before(:all) do\n    @driver = Selenium::WebDriver.for(:chrome)\n  end\n\n";
    for (int i = 0; text.size() < targetBytes; ++i) {
        const std::string n = std::to_string(i);
        text += "  it \"checks case " + n + "\" do\n"
                "    page = LoginPage.new(@driver)\n"
                "    page.enter_user(\"user" + n + "\") # sign in\n"
                "    if page.title =~ /Home #{" + n + "}/\n"
                "      expect(page.items.size).to eq(" + n + ")\n"
                "    end\n"
                "  end\n\n";
    }
    text += "  after(:all) do\n    @driver.quit\n  end\nend\n";
    return text;
}

} // namespace bench

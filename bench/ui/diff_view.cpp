// The diff window in a process whose main window holds an editor: a window
// of the part of a large patch that GitDiffPreview keeps (256 KB of lines,
// every seventh 900 characters long), made and filled twice, then painted
// again in full 20 times. Reports, per window, the time its constructor
// takes and the longest pass of the event loop while it fills (waiting for
// the X server after each pass, so its drawing counts where it is asked
// for); then the median and longest full paint. --plain-dialog-first shows
// an empty dialog of the same size first and reports its longest pass: the
// toolkit's first dialog of a process costs that whatever it shows.
// DIFF_VIEW_PASSES=1 prints every pass over 40 ms.
#include "GuiBench.h"
#include "views/dialogs/ScmDiffDialog.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the loop until `done` and for a second after; the longest pass,
// each ended by a round trip to the X server.
double LongestPass(wxGUIEventLoop& loop, const std::function<void()>& sync, const std::function<bool()>& done)
{
    double longest = 0;
    auto last = Clock::now();
    const auto start = last;
    while (!done() || bench::Seconds(start) < 1) {
        loop.DispatchTimeout(5);
        sync();
        const double pass = bench::Seconds(last);
        longest = std::max(longest, pass);
        if (std::getenv("DIFF_VIEW_PASSES") && pass > 0.04)
            std::fprintf(stderr, "pass of %.0f ms to %.3f\n", pass * 1000,
                         std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
        last = Clock::now();
    }
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    const bool plainFirst = argc > 1 && std::string(argv[1]) == "--plain-dialog-first";
    if (!bench::StartPlainGui(argv))
        return 1;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The toolkit's display calls, reached by name: its libraries carry them.
    using Display = void* (*)();
    using Sync = void (*)(void*);
    auto display = reinterpret_cast<Display>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    auto syncDisplay = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (!display || !syncDisplay) {
        std::fprintf(stderr, "no display calls to wait for the server\n");
        return 1;
    }
    const auto sync = [&] { syncDisplay(display()); };
    std::string patch = "diff --git a/big.txt b/big.txt\n--- a/big.txt\n+++ b/big.txt\n@@ -1,9000 +1,9000 @@\n";
    for (int i = 0; patch.size() < 256 * 1024; ++i) {
        patch += "-line " + std::to_string(i) + " of a large generated file\n";
        patch += "+LINE " + std::to_string(i) + " OF A LARGE GENERATED FILE " +
                 std::string(i % 7 == 0 ? 900 : 0, 'x') + "\n";
    }
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "diff_view");
        auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
        editor->SetText("# an open file\n");
        frame->Show();
        LongestPass(loop, sync, [] { return true; });
        if (plainFirst) {
            auto* plain = new wxDialog(frame, wxID_ANY, "plain", wxDefaultPosition, wxSize(960, 560));
            plain->Show();
            std::printf("an empty dialog's first showing: the longest pass %.1f ms\n",
                        LongestPass(loop, sync, [] { return true; }) * 1000);
            plain->Destroy();
        }
        ScmDiffDialog* dialog = nullptr;
        for (int round = 1; round <= 2; ++round) {
            if (dialog)
                dialog->Destroy();
            const auto start = Clock::now();
            dialog = new ScmDiffDialog(frame, "big.txt", wxString::FromUTF8(patch));
            dialog->Show();
            const double made = bench::Seconds(start);
            const double longest = LongestPass(loop, sync, [dialog] { return dialog->IsComplete(); });
            std::printf("diff window %d: made and shown in %.1f ms, the longest pass while it fills %.1f ms\n", round,
                        made * 1000, longest * 1000);
        }
        std::vector<double> paints;
        for (int i = 0; i < 20; ++i) {
            const auto begin = Clock::now();
            dialog->GetDiffView()->Refresh();
            dialog->GetDiffView()->Update();
            sync();
            paints.push_back(bench::Seconds(begin));
        }
        std::sort(paints.begin(), paints.end());
        std::printf("full paint of the diff window: median %.1f ms, longest %.1f ms\n",
                    paints[paints.size() / 2] * 1000, paints.back() * 1000);
        dialog->Destroy();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxEntryCleanup();
    return 0;
}

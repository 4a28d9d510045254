// The console while a traced run reports: 5,000 step rows go through
// AppendTrace and FlushLine with the event loop running after every 10 rows,
// until the page holds the last row; measured against one SetPage of the same
// 5,000 rows in the same run. Gives up after 120 s and prints the ratio
// reached.
//
// Last line: ratio_to_setpage=X
#include "GuiBench.h"
#include "executors/TraceStyles.h"
#include "support/GuiTestSupport.h"
#include "views/panes/TraceHtmlWindow.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// With a pass after every 10 rows, the 5,000 rows give the event loop 500 passes during the
// feeding.
constexpr int kRows = 5000;
constexpr int kRowsPerEventLoop = 10;
constexpr double kGiveUpSeconds = 120.0;

// The kind points at string literals in Row, which live as long as the program, so pieces can be
// copied and stored freely.
struct Piece {
    const char* kind;
    wxString text;
};

// File names repeat every 37 rows, but the line number and order number are unique to a row. That
// lets the last row be recognised at the end of the page. The angle brackets in the code text
// would be markup if they reached the HTML unescaped.
std::vector<Piece> Row(int i)
{
    return {
        {"NORMAL", "["},
        {"FILENAME", wxString::Format("checkout_%d_spec.rb", i % 37)},
        {"NORMAL", ":"},
        {"LINE_NUMBER", wxString::Format("%d", i + 1)},
        {"NORMAL", "] "},
        {"CODE", wxString::Format("expect(page).to have_content('order %d is <confirmed>')", i)},
    };
}

} // namespace

using bench::RunEventLoopOnce;
using bench::Seconds;

int main(int argc, char** argv)
{
    if (!bench::StartPlainGui(argv))
        return 1;
    (void)argc;
    {
        wxGUIEventLoop loop;
        // RunEventLoopOnce yields on the active loop, so one must be active before its first call.
        // The enclosing block ends this activation before the toolkit is cleaned up.
        wxEventLoopActivator activate(&loop);

        testsupport::FakeMainFrame owner;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "console bench", wxDefaultPosition, wxSize(900, 600));
        auto* console = new TraceHtmlWindow(frame, &owner);
        auto* plain = new wxHtmlWindow(frame, wxID_ANY);
        plain->SetBorders(3);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Equal proportions give both windows a like share of the frame, so neither lays its rows
        // out at a very different size.
        sizer->Add(console, 1, wxEXPAND);
        sizer->Add(plain, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        frame->Show();
        RunEventLoopOnce();

        // The same page in one SetPage.
        std::vector<std::vector<Piece>> rows;
        // The page is built before the clock starts, so the baseline times SetPage alone. The rows
        // are kept to feed the console the same text.
        wxString page;
        for (int i = 0; i < kRows; ++i) {
            rows.push_back(Row(i));
            wxString pieces;
            for (const Piece& p : rows.back())
                pieces += FormatConsolePiece(p.kind, p.text);
            page += FormatConsoleLine(pieces);
        }
        // An untimed first page takes the one-time costs, such as loading the font, out of the
        // baseline.
        plain->SetPage("<font face='Monospace' size='2'>warm up</font>");
        auto start = std::chrono::steady_clock::now();
        plain->SetPage(page);
        const double setPageSeconds = Seconds(start);
        // Lets the plain window's pending events run now, so they are not charged to the console.
        RunEventLoopOnce();

        // The console as the trace messages feed it.
        wxString lastPieces;
        for (const Piece& p : rows.back())
            lastPieces += FormatConsolePiece(p.kind, p.text);
        const wxString lastLine = FormatConsoleLine(lastPieces);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRows; ++i) {
            for (const Piece& p : rows[i])
                console->AppendTrace(p.kind, p.text);
            console->FlushLine();
            // Testing i + 1 puts the first pass after ten whole rows and the last one after the
            // final row.
            if ((i + 1) % kRowsPerEventLoop == 0)
                RunEventLoopOnce();
        }
        const double fedSeconds = Seconds(start);
        // The rows may reach the page later than the FlushLine call that ended them, so the page
        // source itself is checked for the last one.
        bool shown = console->GetPageSource().EndsWith(lastLine);
        // The clock still runs from the first row, so the limit covers feeding and waiting
        // together. On giving up, the ratio uses the time spent so far and last_row_shown says no.
        while (!shown && Seconds(start) < kGiveUpSeconds) {
            RunEventLoopOnce();
            wxMilliSleep(1);
            shown = console->GetPageSource().EndsWith(lastLine);
        }
        const double consoleSeconds = Seconds(start);

        std::printf("[BENCHMARK] console rows=%d setpage_s=%.3f fed_s=%.3f console_s=%.3f kept_lines=%zu "
                    "last_row_shown=%s\n",
                    kRows, setPageSeconds, fedSeconds, consoleSeconds, console->GetLines().LineCount(),
                    shown ? "yes" : "no");
        std::printf("ratio_to_setpage=%.2f\n", consoleSeconds / setPageSeconds);
        std::fflush(stdout);
        frame->Destroy();
        // Destroy only schedules a frame for deletion; this idle pass carries it out while the
        // loop and the console's owner still exist.
        wxTheApp->ProcessIdle();
    }
    wxEntryCleanup();
    return 0;
}

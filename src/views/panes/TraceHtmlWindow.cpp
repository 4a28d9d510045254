#include "views/panes/TraceHtmlWindow.h"

#include "executors/TraceStyles.h"
#include "helpers/values/MainFrameServices.h"
#include "settings/AppConfig.h"

namespace {

// About 80 ms of laying out on a quiet machine: the page is re-set whole.
constexpr size_t kConsoleLayoutWeight = 512 * 1024;

} // namespace

TraceHtmlWindow::TraceHtmlWindow(wxWindow* mainWindow, MainFrameServices* mainFrame)
    : WrappedHtmlWindow(mainWindow, mainFrame),
      m_mainFrame(mainFrame),
      // Its lines are what tests send: it keeps no more of them than the
      // view lays out in a bounded time.
      m_page(this, FormatConsoleLeftOutNote, kConsoleLayoutWeight)
{
    const AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    const int editorFontSize = config ? config->fontSize : AppConfig().fontSize;
    SetFont(wxFont(ConsoleFontSize(editorFontSize), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                   wxFONTWEIGHT_NORMAL, false, wxEmptyString, wxFONTENCODING_DEFAULT));
    SetBorders(3);
    m_page.KeepShownSource(); // bounded to its newest lines: keeping them costs little
    m_page.Clear();
}

TraceHtmlWindow::~TraceHtmlWindow() = default;

void TraceHtmlWindow::AppendTrace(const wxString& kind, const wxString& text)
{
    m_pendingLine += FormatConsolePiece(kind, text);
}

void TraceHtmlWindow::FlushLine()
{
    m_page.AddLine(FormatConsoleLine(m_pendingLine));
    m_pendingLine.clear();
}

void TraceHtmlWindow::Clear()
{
    m_page.Clear();
}

void TraceHtmlWindow::FlushPage()
{
    m_page.Flush();
}

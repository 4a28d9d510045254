#include "views/panes/TraceHtmlWindow.h"

#include "executors/TraceStyles.h"
#include "helpers/values/MainFrameServices.h"
#include "settings/AppConfig.h"

TraceHtmlWindow::TraceHtmlWindow(wxWindow* mainWindow, MainFrameServices* mainFrame)
    : WrappedHtmlWindow(mainWindow, mainFrame),
      m_mainFrame(mainFrame),
      m_page(this, FormatConsoleLeftOutNote)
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

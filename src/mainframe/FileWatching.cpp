// Changes other programs make to the project's files, processed once a second.
#include "MainFrame.h"

void MainFrame::OnTimer(wxTimerEvent&)
{
    ++m_timerTicks;
}

// The top bar's live, server-recording, follow, full-screen and language
// commands: forwarders to the window's controllers.

#include "CMeetingMainDlg.h"
#include "DisplayController.h"
#include "LiveMeetingController.h"

void CMeetingMainDlg::StartLiveMeeting(int barState)
{
    if (m_pLive)
        m_pLive->StartLiveMeeting(barState);
}

void CMeetingMainDlg::ServerRecord()
{
    if (m_pLive)
        m_pLive->ServerRecord();
}

void CMeetingMainDlg::OnFollowLayoutCommand(std::string name, bool on)
{
    if (m_pLive)
        m_pLive->OnFollowLayoutCommand(name, on);
}

void CMeetingMainDlg::ToggleFullScreen(bool full)
{
    if (m_pDisplay)
        m_pDisplay->ToggleFullScreen(full);
}

void CMeetingMainDlg::ChangeLanguage(QString locale)
{
    if (m_pDisplay)
        m_pDisplay->ChangeLanguage(locale);
}

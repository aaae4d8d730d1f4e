// The chairman's meeting commands the top bar raises (roll call and
// synchronised video) and the top bar's feature appliers.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"

#include <limits>

void CMeetingMainDlg::StartRollCall(int seconds)
{
    // A reply time the timer cannot run (none, or beyond what its period holds) starts nothing.
    if (seconds <= 0 || seconds > std::numeric_limits<int>::max() / 1000)
        return;
    for (CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
        participant->SetRollCallAnswered(false);
    m_Door.StartRollCall(m_Session.LocalUserID(), seconds);
    SetTimer(MeetingTimers::TIMER_ROLL_CALL, seconds * 1000);
}

void CMeetingMainDlg::ApplyTopBarFeatures()
{
    if (!m_Panels.m_pTopDlg)
        return;
    m_Panels.m_pTopDlg->ApplyMediaShareFeature();
    m_Panels.m_pTopDlg->ApplyRecordFeature();
    m_Panels.m_pTopDlg->ApplyVideoCycleFeature();
    m_Panels.m_pTopDlg->ApplyInviteFeature();
    m_Panels.m_pTopDlg->ApplySyncVideoFeature();
    m_Panels.m_pTopDlg->ApplyPhoneCallFeature();
    m_Panels.m_pTopDlg->ApplyH323Feature();
}

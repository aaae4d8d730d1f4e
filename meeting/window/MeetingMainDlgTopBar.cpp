// The chairman's meeting commands the top bar raises (roll call and
// synchronised video) and the top bar's feature appliers.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"


void CMeetingMainDlg::StartRollCall(int seconds)
{
    // A reply time the timer cannot run (none, or beyond what its period holds) starts nothing.
    const int resultDelay = RollCallAnswers::ResultDelayMs(seconds);
    if (resultDelay == 0)
        return;
    for (CParticipant* participant : CParticipantManager::GetInstance()->GetUsers())
        participant->SetRollCallAnswered(false);
    m_Session.m_RollCallAnswers.Start();
    m_Door.StartRollCall(m_Session.LocalUserID(), seconds);
    // The attendees' countdowns open later than this and close a tick after
    // the time: the result waits for their last answers to come back.
    SetTimer(MeetingTimers::TIMER_ROLL_CALL, resultDelay);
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

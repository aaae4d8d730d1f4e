// The attendee's prize draw, being sent away, the
// synchronised rotation step and the background music.

#include "CallsController.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "InvokeEffects.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RelayedInvokeRules.h"

// --- the attendee's prize draw ---

void InvokeEffects::OnStartPrize(D& window, AMFVariant&)
{
    window.m_Prize.Start();
}

void InvokeEffects::OnGetPrize(D& window, AMFVariant& invoke)
{
    window.m_Prize.ShowResult(ReadPrizeResult(invoke));
}

// --- sent away ---

void InvokeEffects::OnChairmanKickOut(D& window, AMFVariant& invoke)
{
    const uint32_t reason = InvokeParameter(invoke, 2).AsUInt();
    const QString text = reason == kKickedByChairman      ? g_CF_beenOutOfMeeting
                         : reason == kKickedBySecondLogin ? g_CF_RepeatOutOfMeeting
                                                          : QString();
    if (window.m_bLeaving)
        return;
    window.m_bLeaving = true;
    // All of it once the media client's hand-over has returned: its thread
    // must not stay blocked behind the box, and the closed session that the
    // disconnection brings may end the modal loop only after the box, which
    // says why.
    window.Defer([&window, text] {
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->Disconnect();
        window.hide();
        MessageBox(&window, text, QString(), MB_OK);
        window.EndMeeting(MeetingEnd::Left);
    });
}

// --- synchronised rotation ---

void InvokeEffects::OnMeetingSyncCycle(D& window, AMFVariant& invoke)
{
    // The chairman's own client sent the step to everybody and ignores it.
    if (InvokeParameter(invoke, 1).AsUInt() == window.m_Session.LocalUserID())
        return;
    ++window.m_Session.m_nSyncCycleSteps;
    // The chairman opens the step's cameras next: close ours first, and stop
    // sending own cameras nobody watches any more.
    window.m_Video.StopAllVideos(true);
}

// --- background music ---

void CMeetingMainDlg::ToggleBackgroundMusic()
{
    PlayBackgroundMusic(!m_Session.m_bBkMusicOn);
}

// --- roll call and invitations ---

void CMeetingMainDlg::CreateCallsController()
{
    CallsController::Window window;
    window.owner = this;
    window.chairmanId = [this] { return m_Session.m_nChairmanID; };
    window.localUserId = [this] { return m_Session.LocalUserID(); };
    // In the live product only the audience answers.
    window.answersRollCall = [] {
        const CParticipant* local = CParticipantManager::GetInstance()->GetLocalUser();
        return theApp.m_nProductType != 1 || (local && local->GetUserType() == 2);
    };
    window.fromMessenger = [] { return theApp.m_bFromIM; };
    window.localAccountId = [this] { return m_Session.m_nLocalAccountID; };
    window.webHost = [this] {
        return m_Session.m_strWebPort.empty() ? m_Session.m_strWebHost : m_Session.m_strWebHost + ":" + m_Session.m_strWebPort;
    };
    window.serial = [this] { return m_Session.m_Join.m_strSerial; };
    window.core = &m_Core;
    m_pCalls = std::make_unique<CallsController>(m_Door, std::move(window));
}

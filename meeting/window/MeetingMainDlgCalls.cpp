// The call windows, the attendee's prize draw, being sent away, the
// synchronised rotation step and the background music.

#include "CDataDlg.h"
#include "CallsController.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CPrizeDlg.h"
#include "CTopDlg.h"
#include "InvokeEffects.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "RelayedInvokeRules.h"

namespace {

// Creates the call window on first use (modeless, centred on the meeting
// window), then shows it and brings it to the top.
template <class Window>
void ShowCallWindow(std::unique_ptr<Window>& window, IMeetingCore& core, QWidget* parent)
{
    if (!window) {
        window = std::make_unique<Window>(core, parent);
        window->Create(parent, false);
        window->adjustSize();
        window->move(parent->geometry().center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void CMeetingMainDlg::ShowMakeCallDlg()
{
    ShowCallWindow(m_pMakeCallDlg, m_Core, this);
}

void CMeetingMainDlg::ShowH323Dlg()
{
    ShowCallWindow(m_pH323Dlg, m_Core, this);
}

// --- the attendee's prize draw ---

void InvokeEffects::OnStartPrize(D& window, AMFVariant&)
{
    if (window.m_pPrizeDlg)
        return;
    auto prize = std::make_unique<CPrizeDlg>(window.m_Core, &window);
    prize->SetDrawHost(false);
    prize->Create(&window, false);
    prize->show();
    prize->move(window.geometry().center() - prize->rect().center());
    window.m_pPrizeDlg = prize.get();
    window.m_PrizeWindows.push_back(std::move(prize));
}

void InvokeEffects::OnGetPrize(D& window, AMFVariant& invoke)
{
    const PrizeResult result = ReadPrizeResult(invoke);
    // The window stays with its result; the next start opens a new one.
    if (!window.m_pPrizeDlg)
        return;
    if (result.cancelled)
        window.m_pPrizeDlg->ShowResult(g_Prize_label_abandon);
    else
        window.m_pPrizeDlg->ShowResult(g_Prize_label_PrizeUser + QString::fromStdString(result.name));
    window.m_pPrizeDlg = nullptr;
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
    m_pCalls = std::make_unique<CallsController>(m_Door, std::move(window));
}

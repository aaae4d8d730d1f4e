// Chairmanship: who holds the chair and how it passes, the two meeting modes
// and the room lock (their bus items are BusItemEffects').

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CVideoPanelDlg.h"
#include "CMakeCallDlg.h"
#include "CallsController.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "ChairBatch.h"
#include "LanguageTexts.h"

#include <QLoggingCategory>

#include <cstdlib>

namespace {
// Reacts when the chair passes from one participant to another, and applies the meeting mode, the
// room lock and the follow flags to the session, the panels and the request queues. The local
// chairman's commands go out through m_Door, while SetChairmanMode, SetLockRoom and StopFollowing
// apply a state to this window without using the door. An empty chair is handled by running those
// same methods with the open, free values. m_Session holds the state they share, and each panel
// pointer is tested before use because a panel may not exist.
Q_LOGGING_CATEGORY(lcChair, "tessaly.chair")

// 0 names no one.
CParticipant* FindParticipantUnlessZero(uint32_t id)
{
    return id == 0 ? nullptr : CParticipantManager::GetInstance()->FindUser(id);
}
} // namespace

// The roster rows of both holders are refreshed first, then the local user's own loss or gain of
// the chair is applied, then the effects of an empty or changed chair. That last part does not
// depend on who the local user is: for local user 7, a change from 7 to 0 runs both the losing
// branch and the empty-chair branch.
void CMeetingMainDlg::OnChairmanChanged(uint32_t old, uint32_t newChairmanID)
{
    const uint32_t local = m_Session.LocalUserID();
    if (m_Panels.m_pUserListDlg) {
        if (FindParticipantUnlessZero(old))
            m_Panels.m_pUserListDlg->UpdateUser(old, 0);
        if (FindParticipantUnlessZero(newChairmanID))
            m_Panels.m_pUserListDlg->UpdateUser(newChairmanID, 0);
    }
    // With local user 7, a change from 7 to 9 takes this branch, 0 to 7 takes the next one, and 3
    // to 9 takes neither. The test against 0 keeps a local id of 0 from matching an empty chair.
    if (old != 0 && old == local) {
        if (m_Session.m_bSyncVideoMode)
            m_Video.m_Cycle.StopVideoCycle();
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->SetChairman(false);
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->SetChairman(false);
        m_Rights.ApplyAllRights();
        // The dial pad is the chairman's: it goes with the chair.
        if (CMakeCallDlg* pad = m_pCalls ? m_pCalls->MakeCallDlg() : nullptr)
            pad->hide();
    } else if (newChairmanID != 0 && newChairmanID == local) {
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->SetChairman(true);
        if (m_Panels.m_pDataDlg)
            m_Panels.m_pDataDlg->SetChairman(true);
        // The flag is static, so it outlasts one spell in the chair: regaining the chair does not
        // repeat the request while the flag stays false. strtoll turns a serial without leading
        // digits into 0.
        if (MeetingSession::s_bFirstChairmanship) {
            theApp.CallWebService(0, "Meeting", "GetUserRelatedInfo",
                                  AMFVariant(static_cast<int64_t>(std::strtoll(m_Session.m_Join.m_strSerial.c_str(), nullptr, 10))));
            MeetingSession::s_bFirstChairmanship = false;
        }
        m_Rights.ApplyAllRights();
    }
    // A change from 5 to 0 resets lock, mode and following or synchronised video. From 5 to 9 only
    // product type 1 stops following, and 0 to 9 or 9 to 9 changes nothing here.
    if (newChairmanID == 0) {
        // The room opens with the empty chair; only a locked room says so.
        if (m_Session.m_bRoomLocked)
            SetLockRoom(false);
        // Mode 0 also processes the three request queues, so waiting requests are handled although
        // no chairman is left.
        SetChairmanMode(0);
        if (theApp.m_nProductType == 0)
            m_Video.m_Sync.SetSyncVideoMode(false, false);
        else
            StopFollowing();
    } else if (old != 0 && old != newChairmanID && theApp.m_nProductType == 1) {
        // Everybody followed the chairman who went; meetingd drops the items with him.
        StopFollowing();
    }
}

// An id of 0 or one that is not in the roster does nothing. The user's state and the session's are
// gathered into one input, and PlanHandOver decides from it before anything is sent, so both door
// calls below act on the same plan.
void CMeetingMainDlg::HandOverChair(unsigned userID)
{
    CParticipant* user = FindParticipantUnlessZero(userID);
    if (!user)
        return;
    HandOverInput input;
    input.userId = userID;
    input.userInfo = UserSummary(*user);
    input.controlStatus = user->GetControlStatus();
    input.floorStatus = user->GetPublishedAudio();
    input.controlHolder = m_Session.m_RequestQueues.ControlHolder();
    input.syncVideoMode = m_Session.m_bSyncVideoMode;
    input.syncVideoAuto = m_Session.m_bSyncVideoAuto;
    const HandOverPlan plan = PlanHandOver(input);
    // The clearing goes out before the chair itself, while the local user has not yet passed it
    // on.
    m_Door.ClearForChairHandOver(plan);
    if (plan.grantFloor)
        m_Floor.DropOldestSpeaker();
    m_Door.HandOverChair(plan);
}

// Runs for the local command, before its item comes back through SetChairmanMode. Storing the mode
// first is what makes that later call see no change and skip its notice.
void CMeetingMainDlg::OnChairmanModeCommand(bool on)
{
    m_Session.m_nChairmanMode = on ? 1 : 0;
    m_Door.SetChairmanMode(on, theApp.m_nProductType, m_Session.m_nLayoutMode);
    if (!on) {
        // The queues must be in mode 0 before they are processed, or they would still run under
        // the old mode. Switching the mode on leaves the queues alone here; SetChairmanMode(1)
        // tells them.
        m_Session.m_RequestQueues.SetChairmanMode(0);
        m_Session.m_RequestQueues.ProcessSpeakQueue();
        m_Session.m_RequestQueues.ProcessControlQueue();
        m_Session.m_RequestQueues.ProcessOperateQueue();
    }
    const QString& text = on ? g_MRC_changeConferenceMode_Contrl : g_MRC_changeConferenceMode_Free;
    if (m_Panels.m_pBottomDlg)
        m_Panels.m_pBottomDlg->SetStatusText(text);
    ShowLocalNotice(text);
    theApp.m_nChairmanMode = m_Session.m_nChairmanMode;
}

// Only the notice depends on a change. Checks, buttons, status text and queues are set again on
// each call, so a repeated mode still brings the panels into line. A mode other than 0 or 1 is
// stored and passed to the queues but touches no panel.
void CMeetingMainDlg::SetChairmanMode(int mode)
{
    // The chairman's own command has told him already; its item coming back
    // must not say it twice.
    const bool changed = mode != m_Session.m_nChairmanMode;
    m_Session.m_nChairmanMode = mode;
    m_Session.m_RequestQueues.SetChairmanMode(mode);
    if (mode == 0) {
        if (changed)
            ShowLocalNotice(g_MRC_changeConferenceMode_Free);
        if (m_Panels.m_pBottomDlg)
            m_Panels.m_pBottomDlg->SetStatusText(g_MRC_changeConferenceMode_Free);
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->SetChairmanModeCheck(0);
        m_Session.m_RequestQueues.ProcessSpeakQueue();
        m_Session.m_RequestQueues.ProcessControlQueue();
        m_Session.m_RequestQueues.ProcessOperateQueue();
        m_Rights.UpdateRotationRight();
        if (m_Panels.m_pTopDlg)
            m_Panels.m_pTopDlg->EnableLayoutButton(true);
    } else if (mode == 1) {
        if (changed)
            ShowLocalNotice(g_MRC_changeConferenceMode_Contrl);
        if (m_Panels.m_pBottomDlg)
            m_Panels.m_pBottomDlg->SetStatusText(g_MRC_changeConferenceMode_Contrl);
        if (m_Panels.m_pTopDlg) {
            m_Panels.m_pTopDlg->SetChairmanModeCheck(1);
            m_Panels.m_pTopDlg->EnableVideoCycleItem(false);
            // In mode 1 the layout button stays usable for the chairman alone; mode 0 and
            // StopFollowing enable it again.
            m_Panels.m_pTopDlg->EnableLayoutButton(m_Session.IsLocalChairman());
        }
    }
    theApp.m_nChairmanMode = mode;
}

void CMeetingMainDlg::SetRoomLocked(bool locked)
{
    // The top bar has sent the chair's item already; its echo applies the rest.
    m_Session.m_bRoomLocked = locked;
}

// Does not compare with the old state, so each call shows the notice, even for an unchanged lock.
// That is why OnChairmanChanged checks m_bRoomLocked before calling it.
void CMeetingMainDlg::SetLockRoom(bool locked)
{
    m_Session.m_bRoomLocked = locked;
    const QString& text = locked ? g_CF_meetingStatus_lock : g_CF_meetingStatus_open;
    if (m_Panels.m_pBottomDlg)
        m_Panels.m_pBottomDlg->SetStatusText(text);
    ShowLocalNotice(text);
    if (m_Panels.m_pTopDlg)
        m_Panels.m_pTopDlg->SetLockRoomCheck(locked);
}

// Clears the flags even when there is no top bar, as the session state must not depend on the
// panel.
void CMeetingMainDlg::StopFollowing()
{
    m_Session.m_bFollowLayout = false;
    m_Session.m_bFollowVideo = false;
    if (m_Panels.m_pTopDlg) {
        m_Panels.m_pTopDlg->ClearFollowChecks();
        m_Panels.m_pTopDlg->EnableLayoutButton(true);
    }
}

void CMeetingMainDlg::RequestChairman(QString& password)
{
    // The apply-chairman command's own request: one place hashes and sends.
    AMFVariant parameters = AMFVariant::MakeObject();
    parameters["MeetingID"] = static_cast<int64_t>(std::strtoll(theApp.GetMeetingID().c_str(), nullptr, 10));
    // The digest has to be taken before the fill below overwrites the characters. The password is
    // a reference, so the caller's own string ends up empty.
    parameters["pwd"] = CTopDlg::HashPassword(password);
    // Only the digest travels; the typed text is wiped here and never logged.
    password.fill(QChar(u'\0'));
    password.clear();
    theApp.CallWebService(0, "Meeting", "RequestChairman", parameters);
}

// Copies session state into the panels and sends nothing, so it can be repeated. The live state is
// passed on only for product type 1.
void CMeetingMainDlg::RefreshAfterPresence()
{
    if (m_Panels.m_pTopDlg) {
        m_Panels.m_pTopDlg->SetLayoutModeCheck(m_Session.m_nLayoutMode);
        m_Panels.m_pTopDlg->SetSyncVideoChecks(m_Session.m_bSyncVideoMode, m_Session.m_bSyncVideoAuto);
        m_Panels.m_pTopDlg->SetChairman(m_Session.IsLocalChairman());
        m_Panels.m_pTopDlg->SetChairmanModeCheck(m_Session.m_nChairmanMode == 1);
        if (theApp.m_nProductType == 1)
            m_Panels.m_pTopDlg->SetLiveState(m_Session.m_nLiveMeetingState);
    }
    if (theApp.m_nProductType == 1 && m_Panels.m_pBottomDlg)
        m_Panels.m_pBottomDlg->SetLiveState(m_Session.m_nLiveMeetingState);
    if (m_Panels.m_pVideoPanelDlg)
        m_Panels.m_pVideoPanelDlg->ShowAspectButton(theApp.m_bHDVideo);
    // The data area starts as the chairman's; until a chairman change says
    // otherwise, a participant gets the attendee's question panel.
    if (m_Panels.m_pDataDlg)
        m_Panels.m_pDataDlg->SetChairman(m_Session.IsLocalChairman());
}

// The window's timers. The heartbeat keeps the media server from dropping
// the connection (it closes one that is silent for three periods); the rules
// of the other ticks live in plain classes (MeetingClock, VoteCountdown,
// RollCallResult, ProcessScan, SlidePreloadQueue).

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CUserListDlg.h"
#include "CallsController.h"
#include "LanguageTexts.h"
#include "MeetingClock.h"
#include "ProcessScan.h"
#include "RollCallResult.h"
#include "VoteCountdown.h"

#include <algorithm>
#include <limits>

namespace {

// Each timer id leads to one tick handler, which gathers state from the session, the application
// object and the panels, has a rule class work out the result, and carries it back to the panels
// or the connection. OnTimer is the entry: the heartbeat returns from it at once, and the other
// ids go on to the base class unless the meeting clock has just ended the meeting. The roll call
// stops its own timer after one tick, the vote countdown when its rule says so.
// CollectRollCallRows serves both the first showing of a roll call result and its later refresh.
// Panels may be absent, so the handlers test them before use.
int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

} // namespace

void CMeetingMainDlg::OnTimer(int id)
{
    switch (id) {
    case MeetingTimers::TIMER_HEARTBEAT:
        m_Door.Heartbeat();
        return;
    case MeetingTimers::TIMER_VIDEO_CYCLE:
        m_Video.m_Cycle.VideoCycleStep();
        break;
    case MeetingTimers::TIMER_MEETING_CLOCK:
        // False means the meeting has run out and the window is already hidden, so the base class
        // does not get this tick.
        if (!OnMeetingClockTick())
            return;
        break;
    case MeetingTimers::TIMER_VOTE_COUNTDOWN:
        OnVoteCountdownTick();
        break;
    case MeetingTimers::TIMER_ROLL_CALL:
        OnRollCallTick();
        break;
    case MeetingTimers::TIMER_PROCESS_SCAN:
        OnProcessScanTick();
        break;
    case MeetingTimers::TIMER_PAGE_QUEUE:
        OnPageQueueTick();
        break;
    default:
        break;
    }
    CDialogBase::OnTimer(id);
}

bool CMeetingMainDlg::OnMeetingClockTick()
{
    // Advance works on this copy and changes it in place. The session takes the new values over
    // only when the meeting goes on.
    MeetingClock::State clock{m_Session.m_Join.m_nTimeBegin, m_Session.m_Join.m_nTimeEnd, m_Session.m_nMeetingClock};
    const MeetingClock::Tick tick = MeetingClock::Advance(clock);
    if (tick.ended) {
        // Stopped first, or further ticks could come in while the message box is open and end the
        // meeting again.
        KillTimer(MeetingTimers::TIMER_MEETING_CLOCK);
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->Disconnect();
        hide();
        // Handed to Defer so that the modal box does not open in the middle of the tick.
        // EndMeeting runs once the box is closed.
        Defer([this] {
            MessageBox(this, g_MRC_meetingTimeOut, QString(), MB_OK);
            EndMeeting(MeetingEnd::Left);
        });
        return false;
    }
    m_Session.m_Join.m_nTimeBegin = clock.timeBegin;
    m_Session.m_Join.m_nTimeEnd = clock.timeEnd;
    m_Session.m_nMeetingClock = clock.meetingClock;
    if (m_Panels.m_pBottomDlg)
        m_Panels.m_pBottomDlg->SetClockText(ClampToInt(tick.first), ClampToInt(tick.second));
    return true;
}

void CMeetingMainDlg::OnVoteCountdownTick()
{
    // stop and show are tested separately: one tick can end the timer and still put its last value
    // on the panel.
    const VoteCountdownTick tick = VoteCountdown::Step(theApp.m_nVoteActive, m_Session.m_nVoteRemaining);
    if (tick.stop)
        KillTimer(MeetingTimers::TIMER_VOTE_COUNTDOWN);
    if (tick.show && m_Panels.m_pDataDlg)
        m_Panels.m_pDataDlg->UpdateVoteCountdown(tick.remaining, 0, tick.ended);
}

std::vector<RollCallRow> CMeetingMainDlg::CollectRollCallRows() const
{
    std::vector<RollCallParticipant> participants;
    if (m_Panels.m_pUserListDlg) {
        CParticipantManager* manager = CParticipantManager::GetInstance();
        const CParticipant* local = manager->GetLocalUser();
        for (int row = 0; row < m_Panels.m_pUserListDlg->GetRowCount(); ++row) {
            const uint32_t id = m_Panels.m_pUserListDlg->GetRowParticipant(row);
            // A row with id 0, or with an id the manager does not know, still gets an entry with
            // just its first flag set, so entries and list rows keep the same index.
            const CParticipant* participant = id ? manager->FindUser(id) : nullptr;
            if (!participant) {
                participants.push_back(RollCallParticipant{true});
                continue;
            }
            participants.push_back(RollCallParticipant{false, participant->GetNickName(),
                                                       participant->GetUserType(), participant == local,
                                                       participant->GetRollCallAnswered(),
                                                       manager->IsRelatedUser(participant->GetBuddyID())});
        }
    }
    return RollCallResult::Rows(participants, theApp.m_nProductType);
}

// Runs once per roll call: the rows are stored and shown, then the answers are told so, the timer
// stops and the end is announced.
void CMeetingMainDlg::OnRollCallTick()
{
    m_Session.m_RollCallRows = CollectRollCallRows();
    if (m_pCalls)
        m_pCalls->ShowRollCallResult(m_Session.m_RollCallRows, CParticipantManager::GetInstance()->GetRelatedUserCount());
    m_Session.m_RollCallAnswers.ResultShown();
    KillTimer(MeetingTimers::TIMER_ROLL_CALL);
    m_Door.EndRollCall(theApp.GetLocalUserID());
}

// Collects the rows anew for a result shown earlier; the timer and the announcement of the end are
// left alone.
void CMeetingMainDlg::RefreshRollCallResult()
{
    m_Session.m_RollCallRows = CollectRollCallRows();
    if (m_pCalls)
        m_pCalls->RefreshRollCallResult(m_Session.m_RollCallRows, CParticipantManager::GetInstance()->GetRelatedUserCount());
}

void CMeetingMainDlg::OnProcessScanTick()
{
    if (!m_Panels.m_pDataDlg)
        return;
    const std::vector<WatchedProcess> rows = ProcessScan::Match(ProcessSnapshot::Take(), m_Session.m_vecAppNames);
    // Emptied on each tick, so a process that has ended since the last scan drops out of the list.
    m_Panels.m_pDataDlg->ClearTrafficProcesses();
    for (const WatchedProcess& row : rows)
        m_Panels.m_pDataDlg->AddTrafficProcess(row.name, row.processId);
    if (rows.empty())
        m_Panels.m_pDataDlg->HideTrafficTab();
    else
        m_Panels.m_pDataDlg->ShowTrafficTab();
}

void CMeetingMainDlg::EnqueuePreloadSlide(int slide, std::unique_ptr<std::string> reply)
{
    // Stamped with the same clock that OnPageQueueTick passes to TakeDue, which makes the two
    // times comparable.
    m_Session.m_PreloadQueue.Enqueue(slide, std::move(reply), SlidePreloadQueue::GetTickCount());
}

void CMeetingMainDlg::OnPageQueueTick()
{
    for (const AMFVariant& page : m_Session.m_PreloadQueue.TakeDue(SlidePreloadQueue::GetTickCount())) {
        // Relayed even when there is no data panel to draw the page here.
        m_Door.RelayPreloadPage(page);
        if (m_Panels.m_pDataDlg) {
            AMFVariant arguments;
            arguments[0u] = page;
            m_Panels.m_pDataDlg->CallWhiteboard("PreloadPage", arguments);
        }
    }
}

// The window's timers. The heartbeat keeps the media server from dropping
// the connection (it closes one that is silent for three periods).

#include "CBottomDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "LanguageTexts.h"
#include "MeetingClock.h"

#include <algorithm>
#include <limits>

namespace {

int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

} // namespace

void CMeetingMainDlg::OnTimer(int id)
{
    switch (id) {
    case TIMER_HEARTBEAT:
        if (CRtmpClient* client = theApp.GetRtmpClient()) {
            AMFVariant parameters;
            parameters[0u] = AMFVariant();
            client->Call("ServerFunc_Heart", parameters);
        }
        return;
    case TIMER_MEETING_CLOCK:
        if (!OnMeetingClockTick())
            return;
        break;
    default:
        break;
    }
    CDialogBase::OnTimer(id);
}

bool CMeetingMainDlg::OnMeetingClockTick()
{
    MeetingClock::State clock{m_nTimeBegin, m_nTimeEnd, m_nMeetingClock};
    const MeetingClock::Tick tick = MeetingClock::Advance(clock);
    if (tick.ended) {
        KillTimer(TIMER_MEETING_CLOCK);
        if (CRtmpClient* client = theApp.GetRtmpClient())
            client->Disconnect();
        hide();
        Defer([this] {
            MessageBox(this, g_MRC_meetingTimeOut, QString(), MB_OK);
            EndMeeting(MeetingEnd::Left);
        });
        return false;
    }
    m_nTimeBegin = clock.timeBegin;
    m_nTimeEnd = clock.timeEnd;
    m_nMeetingClock = clock.meetingClock;
    if (m_pBottomDlg)
        m_pBottomDlg->SetClockText(ClampToInt(tick.first), ClampToInt(tick.second));
    return true;
}

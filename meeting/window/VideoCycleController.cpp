/*
 * Shows the cameras of the user list in turn, a few at a time. Starting takes the settings from
 * the dialog or the hook, makes one step at once and leaves the following steps to the window's
 * timer. A step copies the list into plain rows, lets VideoCycleWalk pick pairs from the current
 * position, then closes and opens them through VideoWatching. The running flag and the choices
 * live in the session, the position in a global.
 */
#include "VideoCycleController.h"

#include "CListItemData.h"
#include "CMeetingMainDlg.h"
#include "CMyListCtrl.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVidoeCycleDlg.h"
#include "VideoCycleWalk.h"
#include "VideoWatching.h"

#include <algorithm>
#include <vector>

int g_nVideoCyclePos = 0;

VideoCycleController::VideoCycleController(CMeetingMainDlg& window, VideoWatching& watching)
    : m_window(window)
    , m_watching(watching)
{
}

void VideoCycleController::StartVideoCycle(bool stop)
{
    if (stop) {
        StopVideoCycle();
        return;
    }
    int count = 1;
    int interval = 10;
    bool includeSelf = false;
    if (m_chooseVideoCycle) {
        if (!m_chooseVideoCycle(count, interval, includeSelf))
            return;
    } else {
        CVidoeCycleDlg dialog(&m_window);
        if (dialog.DoModal() != IDOK)
            return;
        count = dialog.m_nWindowCount;
        interval = dialog.m_nInterval;
        includeSelf = dialog.m_bIncludeSelf;
    }
    BeginVideoCycle(count, interval, includeSelf);
}

void VideoCycleController::BeginVideoCycle(int count, int intervalSeconds, bool includeSelf)
{
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->OnVideoCycleStarted();
    MeetingSession& session = m_window.m_Session;
    // These go in before the first step: VideoCycleStep reads the count and the self choice, and
    // opens nothing while m_bVideoCycle is false.
    session.m_bVideoCycle = true;
    session.m_bCycleIncludeSelf = includeSelf;
    session.m_nCycleCount = std::max(0, count);
    VideoCycleStep();
    // The first step has already run, so the timer brings the second. An interval of 0 becomes 1
    // second, 1000 ms; the top limit gives 86,400,000 ms, which still fits an int.
    m_window.SetTimer(MeetingTimers::TIMER_VIDEO_CYCLE, std::clamp(intervalSeconds, 1, 24 * 3600) * 1000);
}

void VideoCycleController::VideoCycleStep()
{
    MeetingSession& session = m_window.m_Session;
    std::vector<CycleRow> rows;
    CMyListCtrl* list = m_window.m_Panels.m_pUserListDlg ? m_window.m_Panels.m_pUserListDlg->List() : nullptr;
    const int count = list ? list->rowCount() : 0;
    for (int i = 0; i < count; ++i) {
        CycleRow row;
        const CListItemData* data = list->GetItemData(i);
        row.hasData = data != nullptr && data->kind == CListItemData::kParticipantRow;
        if (row.hasData) {
            row.userId = data->userId;
            row.camera = data->cameraIndex;
            // The table is fresher than the row's copy.
            const CParticipant* participant = CParticipantManager::GetInstance()->FindUser(data->userId);
            row.cameraStatus = participant ? participant->GetVideoStatus(data->cameraIndex) : data->videoStatus;
            row.role = participant ? participant->GetUserType() : data->userType;
            row.isLocal = data->userId == session.LocalUserID();
        }
        // Rows without a participant are added too, so that an index in rows stays the row number
        // in the list.
        rows.push_back(row);
    }
    const CycleStep step = VideoCycleWalk::Step(rows, g_nVideoCyclePos, session.m_nCycleCount, session.m_bCycleIncludeSelf);
    // A camera this step shows again stays open: closed and opened at once,
    // its owner would be told to stop and to start sending, stop publishing
    // meanwhile, and the end of his stream would take the new tile away while
    // the camera still counted as watched (the next click on it then closed it).
    VideoWatching::VideoPairs keep;
    for (const CycleStep::Pair& pair : step.open)
        keep.emplace_back(pair.userId, pair.camera);
    m_watching.StopAllVideos(true, keep);
    if (session.m_bSyncVideoMode)
        m_window.m_Door.RelaySyncCycle();
    g_nVideoCyclePos = step.nextPos;
    for (const CycleStep::Pair& pair : step.open) {
        // The flag is read again before each pair, so a cycle stopped during the loop opens no
        // further cameras.
        if (!session.m_bVideoCycle)
            break;
        m_watching.WatchVideo(pair.userId, pair.camera);
    }
}

void VideoCycleController::StopVideoCycle()
{
    MeetingSession& session = m_window.m_Session;
    // A second stop does nothing, so the top bar is told once. Cameras on show stay open.
    if (!session.m_bVideoCycle)
        return;
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->OnVideoCycleStopped();
    session.m_bVideoCycle = false;
    m_window.KillTimer(MeetingTimers::TIMER_VIDEO_CYCLE);
}

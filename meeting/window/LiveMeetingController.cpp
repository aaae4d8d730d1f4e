/*
 * Carries out the chairman's live, recording and follow commands by changing the session, sending
 * the change through the window's door and showing it on the panels. StartLiveMeeting,
 * ServerRecord and OnFollowLayoutCommand turn away anybody who is not the chairman before they
 * change the session. OnFollowLayout and OnFollowVideo apply a mode that was already announced, so
 * they do not announce it again. A panel may be absent, which is why each one is tested before
 * use.
 */
#include "LiveMeetingController.h"

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "LiveMeetingRules.h"
#include "MessageBox.h"

#include <cstdlib>

// The window is held by reference and must outlive the controller. Its panels are looked up at
// each call, so one created later is still found.
LiveMeetingController::LiveMeetingController(CMeetingMainDlg& window)
    : m_window(window)
{
}

// StartLiveMeeting reports with 0, EndOnLeave with 1. The meeting number is kept as text; atoi
// makes 0 of text that does not begin with a number.
void LiveMeetingController::ReportTime(int timeType)
{
    AMFVariant time = AMFVariant::MakeObject();
    time["timetype"] = timeType;
    time["meetingid"] = std::atoi(m_window.m_Session.m_Join.m_strMeetingID.c_str());
    theApp.CallWebService(0, "Meeting", "AddTimeDate", time);
}

// Pressed at bar state 0, this reports the start, announces state 1 and pushes the messages.
// Pressed at 1 it only announces 2; pressed at 2 it announces 1 and pushes again, without a second
// report.
void LiveMeetingController::StartLiveMeeting(int barState)
{
    MeetingSession& session = m_window.m_Session;
    if (!session.IsLocalChairman())
        return;
    const LiveStep step = LiveMeetingRules::NextLiveState(barState);
    if (step.reportStart)
        ReportTime(0);
    session.m_nLiveMeetingState = step.newState;
    // The push hands over the bus as it stands, so the new state has to be announced before it.
    m_window.m_Door.AnnounceLiveState(step.newState);
    if (step.pushMessages)
        m_window.m_Door.PushMessages();
    ShowLiveState(step.newState);
}

void LiveMeetingController::ShowLiveState(int state)
{
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetLiveState(state);
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->SetLiveState(state);
    // A live user of 0 means that nobody is live, so there is no video window to mark.
    const unsigned liveUser = m_window.m_Session.m_nLiveUserID;
    if (liveUser != 0 && m_window.m_Panels.m_pVideoPanelDlg)
        m_window.m_Panels.m_pVideoPanelDlg->SetVideoLiveMain(static_cast<int>(liveUser), 0, state);
}

void LiveMeetingController::ServerRecord()
{
    MeetingSession& session = m_window.m_Session;
    // The bar offers the command to the chairman only; a stale menu must not
    // start what the server would refuse from anybody else.
    if (!session.IsLocalChairman())
        return;
    if (session.m_nRecordingState == 0) {
        // This test comes before any change: without the document list the command leaves session,
        // bar and server as they were.
        if (!m_window.m_Panels.m_pDocListDlg)
            return;
        session.m_nRecordingState = 1;
        if (m_window.m_Panels.m_pTopDlg)
            m_window.m_Panels.m_pTopDlg->SetServerRecordState(1);
        m_window.m_Door.AnnounceServerRecording(true);
        // Without a data panel the recording still starts, with an empty variant in place of the
        // whiteboard page.
        m_window.m_Door.StartServerRecording(m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->GetWhiteboardPage() : AMFVariant());
        return;
    }
    // Nothing has changed yet at this point, so any answer but Yes lets the recording run on.
    if (MessageBox(&m_window, g_Alert_EndRecord, g_MRC_alert_title, MB_YESNO) != IDYES)
        return;
    session.m_nRecordingState = 0;
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetServerRecordState(0);
    m_window.m_Door.AnnounceServerRecording(false);
    m_window.m_Door.StopServerRecording();
}

// Asks nothing and checks neither the chair nor the recording state: the stop is sent even when no
// recording runs. The caller must have settled that the meeting's leader is really going.
void LiveMeetingController::EndOnLeave()
{
    MeetingSession& session = m_window.m_Session;
    session.m_nRecordingState = 0;
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetServerRecordState(0);
    m_window.m_Door.AnnounceServerRecording(false);
    m_window.m_Door.StopServerRecording();
    ReportTime(1);
    if (session.m_nLiveUserID != 0)
        m_window.m_Door.WithdrawLiveUser(session.m_nLiveUserID);
    m_window.m_Door.WithdrawLiveState();
}

void LiveMeetingController::OnFollowLayoutCommand(FollowCommand command, bool on)
{
    MeetingSession& session = m_window.m_Session;
    // Only the chairman leads; anybody else's check mark goes back to what holds.
    if (!session.IsLocalChairman()) {
        if (m_window.m_Panels.m_pTopDlg) {
            m_window.m_Panels.m_pTopDlg->SetFollowLayoutCheck(session.m_bFollowLayout);
            m_window.m_Panels.m_pTopDlg->SetFollowVideoCheck(session.m_bFollowVideo);
        }
        return;
    }
    if (command == FollowCommand::Layout) {
        session.m_bFollowLayout = on;
        m_window.m_Door.FollowLayout(on, session.m_nLayoutMode);
    } else {
        // The chairman's own window goes through the same switch as the followers', so his cameras
        // stop being sent too.
        SetFollowVideo(on);
        m_window.m_Door.FollowVideo(on);
    }
}

void LiveMeetingController::OnFollowLayout(bool on)
{
    if (theApp.m_nProductType != 1)
        return;
    MeetingSession& session = m_window.m_Session;
    session.m_bFollowLayout = on;
    if (!m_window.m_Panels.m_pTopDlg)
        return;
    // While the layout is followed only the chairman keeps the button; with the mode off everybody
    // gets it back.
    m_window.m_Panels.m_pTopDlg->EnableLayoutButton(on ? session.IsLocalChairman() : true);
    m_window.m_Panels.m_pTopDlg->SetFollowLayoutCheck(on);
}

void LiveMeetingController::OnFollowVideo(bool on)
{
    if (theApp.m_nProductType != 1)
        return;
    SetFollowVideo(on);
    if (m_window.m_Panels.m_pTopDlg)
        m_window.m_Panels.m_pTopDlg->SetFollowVideoCheck(m_window.m_Session.m_bFollowVideo);
}

void LiveMeetingController::SetFollowVideo(bool on)
{
    MeetingSession& session = m_window.m_Session;
    session.m_bFollowVideo = on;
    if (on) {
        m_window.m_Video.StopSendingOwnCameras();
        // The chairman is the one followed: his bar says so instead.
        if (m_window.m_Panels.m_pBottomDlg)
            m_window.m_Panels.m_pBottomDlg->SetStatusText(session.IsLocalChairman() ? g_strOthersFollowYourVideo
                                                                                  : g_BOTTOMDLG_static_SetVideoFollowChairman);
        session.m_SyncWatchList.clear();
        m_window.m_Video.StopWatchingAll();
        return;
    }
    if (m_window.m_Panels.m_pBottomDlg)
        m_window.m_Panels.m_pBottomDlg->SetStatusText(session.IsLocalChairman() ? g_strOthersStopFollowingYourVideo
                                                                              : g_BOTTOMDLG_static_CancelVideoFollowChairman);
    // Nothing restarts: the marks go, the entries stay.
    m_window.m_Video.ClearSyncWatchMarks();
}

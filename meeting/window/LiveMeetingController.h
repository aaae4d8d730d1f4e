#pragma once
// The window's side of the live meeting, the server's recording and the
// follow modes: the top bar's live, server-recording and follow commands
// (wiring rows 13, 3 and 20), the bus items that carry them to everybody
// ("StartLiveMeeting", "FollowLayout", "FollowVideo") and the end of both
// when the live product's chairman leaves. The meeting's state stays the
// session's; this class changes it, shows it on the bars and sends through
// the window's server door.

#include "CSignalReceiver.h"
#include "FollowCommand.h"

class CMeetingMainDlg;

// Takes the top bar's signals itself (a CSignalReceiver).
class LiveMeetingController : public CSignalReceiver
{
public:
    explicit LiveMeetingController(CMeetingMainDlg& window);

    // The live command with the state the top bar shows: the chairman starts
    // (reporting the start to the web service), pauses and resumes.
    void StartLiveMeeting(int barState);
    // The live state on both bars and on the live user's video window; also
    // the effect of a received "StartLiveMeeting".
    void ShowLiveState(int state);
    // The chairman starts recording on the server, or stops it once he confirms.
    void ServerRecord();
    // The live product's chairman confirmed leaving: the recording, the live
    // user and the live meeting end with him.
    void EndOnLeave();

    // A follow command from the top bar's layout menu.
    void OnFollowLayoutCommand(FollowCommand command, bool on);
    // The bus items applied (published: on; deleted or the chair changed: off);
    // only the live product follows.
    void OnFollowLayout(bool on);
    void OnFollowVideo(bool on);
    // Following the video stops publishing the own cameras and every video
    // watched; ending it only clears the synchronisation marks.
    void SetFollowVideo(bool on);

private:
    void ReportTime(int timeType);

    CMeetingMainDlg& m_window;
};

#pragma once
// What the server invokes the session leaves to the window do on screen: the
// effects of the invoke table's rows (MeetingMainDlgInvokes.cpp), kept out of
// the window class and grouped by concern in the files named below. The
// window's friend, so that an effect reaches what it shows. Each runs on the
// UI thread with the window's own copy of the invoke; who may send a relayed
// one is judged before (kInvokeSenderRows).

#include <cstdint>
#include <string>

class AMFVariant;
class CMeetingMainDlg;

struct InvokeEffects
{
    using D = CMeetingMainDlg;

    // The whiteboard's documents, then presence (MeetingMainDlgInvokes.cpp).
    static void OnDocsAll(D& window, AMFVariant& invoke);

    // Admission, the roster's properties and the own cameras' watchers
    // (MeetingMainDlgPresence.cpp).
    static void OnEnablePresence(D& window, AMFVariant& invoke);
    static void OnUserInList(D& window, AMFVariant& invoke);
    // The web users' list, which only an audit participant keeps.
    static void OnRemoteGetUserList(D& window, AMFVariant& invoke);
    static void OnClientProperty(D& window, AMFVariant& invoke);
    static void OnWatchBuddyVideo(D& window, AMFVariant& invoke);
    static void OnUnWatchBuddyVideo(D& window, AMFVariant& invoke);
    // Also a joining participant's record.
    static void ApplyClientProperty(D& window, const AMFVariant& properties);
    // False when the meeting is over: the window then ends.
    static bool ApplyServerTime(D& window, uint32_t serverTime);

    // Documents, the whiteboard and shared files (MeetingMainDlgDocInvokes.cpp).
    static void OnSharpsChange(D& window, AMFVariant& invoke);
    static void OnSharpsChangeAll(D& window, AMFVariant& invoke);
    static void OnWBScroll(D& window, AMFVariant& invoke);
    static void OnAddDoc(D& window, AMFVariant& invoke);
    static void OnPreloadPage(D& window, AMFVariant& invoke);
    static void OnAddNewFile(D& window, AMFVariant& invoke);
    static void OnDelNewFile(D& window, AMFVariant& invoke);

    // Broadcasts, feedback, questions and the small relayed calls, with the
    // bus items that carry the same (MeetingMainDlgBroadcast.cpp).
    static void OnSystemBroadCast(D& window, AMFVariant& invoke);
    static void OnSystemBroadCastItem(D& window, AMFVariant& item);
    static void OnFeedBack(D& window, AMFVariant& invoke);
    static void OnGetQuestInfo(D& window, AMFVariant& invoke);
    static void OnAnswerNewQuestion(D& window, AMFVariant& invoke);
    static void OnVoiceResponse(D& window, AMFVariant& invoke);
    static void OnAssignUser(D& window, AMFVariant& invoke);
    static void OnAssignUserItem(D& window, AMFVariant& item);
    static void OnPublishProblem(D& window, AMFVariant& invoke);
    static void OnClearQA(D& window, AMFVariant& invoke);
    static void OnMoveCamera(D& window, AMFVariant& invoke);
    static void OnLaserPenInfo(D& window, AMFVariant& invoke);
    static void OnDeleteVoteInfo(D& window, AMFVariant& invoke);
    static void OnRemoteControl(D& window, AMFVariant& invoke);
    static void OnSetFlashFilePlayState(D& window, AMFVariant& invoke);
    static void OnFlashFilePlayStateItem(D& window, AMFVariant& item);
    static void OnNamedMeetingUserACK(D& window, AMFVariant& invoke);
    static void OnOtherVote(D& window, AMFVariant& invoke);

    // The attendee's prize draw, being sent away and the synchronised
    // rotation step (MeetingMainDlgCalls.cpp).
    static void OnStartPrize(D& window, AMFVariant& invoke);
    static void OnGetPrize(D& window, AMFVariant& invoke);
    static void OnChairmanKickOut(D& window, AMFVariant& invoke);
    static void OnMeetingSyncCycle(D& window, AMFVariant& invoke);

private:
    // A public line of the administrator in red.
    static void ShowSystemBroadcast(D& window, const std::string& text, unsigned senderID);
};

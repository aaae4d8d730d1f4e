#pragma once
// The meeting's state and its dispatch, without widgets: the join's
// properties and configuration whole, the chair, the modes, the request
// queues, the synchronised-watch list and the other state the meeting's
// Parts keep, the hand-over of the media client's events to the UI thread,
// and the dispatch of server invokes and bus items by name, each checked
// against its sender rule. The meeting window owns one and shows what it is
// told through IMeetingView; tests drive it with a view of their own.
//
// Threads: everything but the hand-over's Push runs on the UI thread.

#include "AMFVariant.h"
#include "AVPropGate.h"
#include "BackgroundMusicRule.h"
#include "CRequestQueues.h"
#include "IRequestListener.h"
#include "HandOverQueue.h"
#include "IMeetingView.h"
#include "JoinProperties.h"
#include "MeetingConfig.h"
#include "RollCallAnswers.h"
#include "RollCallResult.h"
#include "SlidePreloadQueue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CParticipant;
struct InvokeSenderRow;

// The invokes the session runs itself (the bus and the roster's table); the
// window holds a row for every other invoke of the one message list.
inline constexpr std::array<std::string_view, 7> kSessionInvokeNames = {
    "ClientFunc_UserIn",  "ClientFunc_UserOut",      "Remote_MsgList",     "Remote_PubMsg",
    "Remote_DelMsg",      "Remote_PubMsgMulti",      "Remote_DelMsgMulti",
};

class MeetingSession
{
public:
    // `requests` hears the request machines' transitions (the window turns
    // them into media calls and panel states).
    MeetingSession(IMeetingView& view, IRequestListener* requests);
    MeetingSession(const MeetingSession&) = delete;
    MeetingSession& operator=(const MeetingSession&) = delete;

    // --- join ---
    // Keeps the properties whole and sets what they decide: the speaker
    // limit, the layout mode and, for the live product, synchronised video.
    void ApplyJoinProperties(const JoinProperties& properties);

    // --- server invokes ---
    // Dispatches an invoke by its function name on a copy of its own: the
    // session's rows first, the view's next. A relayed call acting on this
    // participant runs only from the senders its row allows. False when
    // nothing handled it (unknown name, no handler or a refused sender).
    bool DispatchInvoke(const AMFVariant& invoke);
    // Whether an invoke of that name is the session's own.
    static bool HandlesInvoke(std::string_view name);
    // Whether a relayed invoke of that row may come from its sender.
    bool IsInvokeSenderAllowed(const InvokeSenderRow& row, const AMFVariant& invoke) const;

    // --- the message bus ---
    void OnRemoteMsgList(AMFVariant& invoke);
    void OnRemotePubMsg(AMFVariant& invoke);
    void OnRemoteDelMsg(AMFVariant& invoke);
    void OnRemotePubMsgMulti(AMFVariant& invoke);
    void OnRemoteDelMsgMulti(AMFVariant& invoke);
    // One item, published or deleted; false when it had no effect.
    bool OnRemoteMsg(AMFVariant& item);
    bool OnRemoteMsgDeleted(AMFVariant& item);
    // Live items only from the senders their row allows; replayed ones as
    // the server kept them.
    bool SenderHoldsItemRight(const AMFVariant& item) const;
    bool BusItemAllowed(std::string_view name, bool deleted, const AMFVariant& item) const;
    // Sees every bus item dispatched (published or deleted) and whether it
    // had an effect; for the test host and diagnostics.
    std::function<void(const AMFVariant& item, bool published, bool applied)> m_onBusItem;

    // --- the roster ---
    void OnUserIn(AMFVariant& invoke);
    void OnUserOut(AMFVariant& invoke);
    // Enters a roster entry into the table (a present peer only); null
    // when it was not entered.
    CParticipant* AddParticipant(AMFVariant participant);
    uint32_t LocalUserID() const;

    // --- the chair and the requests ---
    // Passes the chair; the records and m_nChairmanID say so before the
    // view hears it. No change, no word.
    void OnChairmanChange(unsigned newChairmanID);
    bool IsLocalChairman() const;
    void OnRequestSpeakItem(AMFVariant& item);
    void OnRequestSpeakDeleted(AMFVariant& item);
    void OnRequestControlItem(AMFVariant& item);
    void OnRequestControlDeleted(AMFVariant& item);
    void OnRequestOperateItem(AMFVariant& item);
    void OnRequestOperateDeleted(AMFVariant& item);

    // --- state ---
    // The join: the web service's address, the configuration and the properties.
    bool m_bConfigReceived = false;
    bool m_bMeetingPropReceived = false;
    std::string m_strWebHost;
    std::string m_strWebPort;
    std::string m_strWebBase;
    int m_nServerIndex = 0;
    MeetingConfig m_Config;
    JoinProperties m_Join;
    // 0 normal, 1 chairman, 2 audit (from the meeting address).
    int m_nAddressRole = 0;

    // The local participant, owned by the participant table (null until
    // initialisation); its id is 0 until the presence.
    CParticipant* m_pLocalUser = nullptr;
    QString m_strLocalNickName;
    unsigned m_nLocalAccountID = 0;

    // Chair, requests and modes.
    unsigned m_nChairmanID = 0;
    unsigned m_nControlHolderID = 0;
    unsigned m_nLiveUserID = 0;
    // 1 chairman control, 0 free mode.
    int m_nChairmanMode = 0;
    int m_nLayoutMode = 1;
    bool m_bRoomLocked = false;
    bool m_bReplayingBus = false;
    bool m_bShowUserList = false;
    bool m_bShowPeopleCount = false;
    bool m_bSyncVideoMode = false;
    bool m_bSyncVideoAuto = false;
    bool m_bAutoSendQuestion = false;
    bool m_bFollowLayout = false;
    bool m_bFollowVideo = false;
    int m_nLiveMeetingState = 0;
    int m_nRecordingState = 0;
    bool m_bBkMusicOn = false;
    BackgroundMusicRule m_BkMusicRule;
    bool m_bAppShareActive = false;
    int m_nShareType = 0;
    bool m_bUploadingDoc = false;
    bool m_bSharingWeb = false;
    // The floor, control and operate lists and their rules.
    CRequestQueues m_RequestQueues;
    // Cleared the first time the local participant becomes chairman (process-wide).
    static bool s_bFirstChairmanship;

    // Video: {"userID", "videoID"} of each synchronised watch the local
    // chairman published, the video cycle, the remote device exchange.
    std::vector<AMFVariant> m_SyncWatchList;
    bool m_bVideoCycle = false;
    bool m_bCycleIncludeSelf = false;
    int m_nCycleCount = 1;
    // Synchronised rotation steps taken from others.
    int m_nSyncCycleSteps = 0;
    AVPropGate m_AVPropGate;

    // The clocks: the meeting's, the vote's countdown, the last roll call's
    // rows, the slides waiting to be preloaded, the applications seen running.
    int64_t m_nMeetingClock = 0;
    int m_nVoteRemaining = 0;
    std::vector<RollCallRow> m_RollCallRows;
    RollCallAnswers m_RollCallAnswers;
    SlidePreloadQueue m_PreloadQueue;
    std::vector<QString> m_vecAppNames;

    // The media client's sink: open while events may reach the view; its
    // connection status, invokes and closed session, handed over in order;
    // the last server value it reported.
    std::atomic<bool> m_bSinkOpen{false};
    HandOverQueue m_sinkEvents;
    std::atomic<int> m_nServerValue{0};

private:
    IMeetingView& m_View;
};

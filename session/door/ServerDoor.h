#pragma once
// The one door to the server: a typed method per server call and bus item the
// meeting sends, each one row of kServerMessages (ServerMessages.h). Bars and
// panels raise intents; the window and the session send through here, so no
// other file outside server/ spells a server function's name.
//
// Nothing is sent while no media client is bound (the program's link);
// tests hand a link of their own.

#include "AMFVariant.h"
#include "ChairBatch.h"
#include "UserListCommand.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Who follows the chairman's layout: a conference under chairman control,
// or the live product's audience while the chairman's follow-layout holds.
enum class LayoutFollowers
{
    ChairmanControl,
    FollowLayout,
};

// The mode a camera everybody watches belongs to: a conference's
// synchronised video, or the live product's follow-video.
enum class SyncWatchMode
{
    SyncVideo,
    FollowVideo,
};

class ServerDoor
{
public:
    // One server call: the function's name and its parameter array.
    using Link = std::function<void(const std::string& functionName, const AMFVariant& parameters)>;

    // Through the program's media client.
    ServerDoor();
    explicit ServerDoor(Link link);

    // --- server calls ---

    // "ServerFunc_EnablePresence" [null]: the server answers with the roster.
    void EnablePresence();
    // "ServerFunc_CallClientFunc2" relaying "ClientFunc_ReceiveText" with
    // the seven elements of a chat line (ChatCallArray::Prepare builds them).
    void SendChatLine(const AMFVariant& line);

    // --- bus items: the record carries the local user id as its sender ---

    // "Remote_PubMsg" / "Remote_DelMsg" of one item.
    void Publish(const BusRecordSpec& item);
    void Delete(const BusRecordSpec& item);
    // "Remote_PubMsgMulti"; items is an array of records.
    void PublishBatch(const AMFVariant& items);
    // "Remote_PubMsgMulti" of these items, in their order.
    void PublishBatch(const std::vector<BusRecordSpec>& items);

    // The floor ("RequestSpeak" under the participant's own id): a request,
    // carrying whether the chairman forces it and the user summary; its
    // withdrawal (the participant's own, or the chairman taking the floor
    // back); the chairman dropping a speaker to make room.
    void RequestFloor(uint32_t userId, bool force, const AMFVariant& userInfo);
    void WithdrawFloor(uint32_t userId);
    void DropFromFloor(uint32_t userId);

    // Control of the data area ("RequestControl") and operating the
    // participant's devices ("RequestOperate"), under the participant's own
    // id: a request carries a status; the withdrawal carries false; the
    // chairman takes control back from its holder with the body 0.
    void RequestControl(uint32_t userId, bool force, const AMFVariant& userInfo);
    void WithdrawControl(uint32_t userId);
    void TakeControlBack(uint32_t holderId);
    void RequestOperate(uint32_t userId, bool force, const AMFVariant& userInfo);
    void WithdrawOperate(uint32_t userId);

    // The room lock ("LockRoom"): published to lock, deleted to open.
    void SetRoomLocked(bool locked);
    // Chairman control ("ChairmanMode", dropped with "ChairmanChange"): on
    // publishes it, in a conference (product type 0) with the current
    // "LayoutMode" in one batch; off deletes it.
    void SetChairmanMode(bool on, int productType, int layoutMode);
    // Handing the chair over, as PlanHandOver decided: first the separate
    // deletes (the manual "SyncVideoMode"; "RequestControl" of the holder
    // who loses it), then "ChairmanChange" with the new chairman's summary
    // and his granted control and floor requests in one batch. A dropped
    // speaker goes between the two.
    void ClearForChairHandOver(const HandOverPlan& plan);
    void HandOverChair(const HandOverPlan& plan);
    // A vote runs ("BeginBallot", body the vote id, to everybody): published
    // at its start, expiring with its time limit (0 = kept until removed);
    // removed when it stops or times out.
    void StartBallot(uint32_t voteId, int expiresSeconds);
    void EndBallot(uint32_t voteId);

    // --- what the video windows ask for ---

    // The main video everybody watches ("MainVideoId", the camera under the
    // participant's id): announced when main, withdrawn otherwise.
    void PublishMainVideo(uint32_t userId, int camera, bool main);
    // Another participant's camera moves (relayed "ClientFunc_MoveCamera" to him).
    void MoveCamera(uint32_t userId, int code);
    // Another participant's device choices (relayed "ClientFunc_SetAVProp" to
    // him), from the remote settings page.
    void SetRemoteDevices(uint32_t userId, const AMFVariant& request);
    // "ServerFunc_SetClientProperty" [null, name, value]: one property of the
    // local participant, which the server hands to everybody.
    void SetClientProperty(const std::string& name, const AMFVariant& value);

    // --- the telephone and H.323 gateways: [null, texts...] ---

    void MakePhoneCall(const std::string& number, const std::string& nickname);
    void HangUpPhoneCall(const std::string& number);
    void MakeH323Call(const std::string& address);
    void HangUpH323Call(const std::string& address);

    // --- the prize draw, relayed to everybody ---

    // "ClientFunc_StartPrize" without a payload.
    void StartPrizeDraw();
    // "ClientFunc_GetPrize" with the winner or the abandonment.
    void AnnouncePrizeResult(const AMFVariant& result);

    // --- the chairman's meeting settings, kept for everybody ---

    // Web users in the participant list ("ShowUserList") and their count
    // ("ShowMeetingPeopleCount"): announced when shown, withdrawn otherwise.
    void ShowWebUserList(bool shown);
    void ShowMeetingPeopleCount(bool shown);
    // Questions go to the active participant automatically
    // ("AutoSendProblemToActiveUser"); off is an item too, with body false.
    void SetAutoPushQuestions(bool on);
    // The web users' base count ("SetWebBaseCount"), as typed.
    void SetWebBaseCount(const std::string& count);
    // The own share ("StartAppShare" under the sharer's id): announced with
    // the body viewers join by, withdrawn with the body 0.
    void AnnounceAppShare(uint32_t userId, const AMFVariant& body);
    void WithdrawAppShare(uint32_t userId);
    // "ClientFunc_RemoteControl" relayed to one participant of the own share:
    // false gives it control, true takes it back.
    void RelayRemoteControl(uint32_t targetId, bool locked);
    // --- the whiteboard ---

    // "ServerFunc_WBChange" [null, record]: one drawing or document change.
    void SendWhiteboardChange(const AMFVariant& record);
    // "ServerFunc_CallClientFunc" to everybody: the laser pointer
    // ("ClientFunc_OnLaserPenInfo", the movie's value) and the scroll
    // position ("ClientFunc_WBScroll", x, y).
    void RelayLaserPointer(const AMFVariant& value);
    void RelayWhiteboardScroll(double x, double y);
    // --- the questions page's relayed calls ("ServerFunc_CallClientFunc") ---

    // "ClientFunc_PublishProblem" with the stored question, to everybody.
    void PublishQuestion(const AMFVariant& question);
    // "ClientFunc_GetQuestInfo" with the question, to everybody and the sender.
    void PushQuestion(const AMFVariant& question);
    // "ClientFunc_AssignUser" {userID, chatid}, to everybody.
    void AssignAnswerer(uint32_t userId, int questionId);
    // "ClientFunc_VoiceResponse" {id, flag}, to everybody.
    void SendVoiceResponse(int questionId, const std::string& flag);
    // "ClientFunc_ClearQA" with the id (0 for all), to everybody.
    void SendClearQuestions(uint32_t questionId);

    // The system broadcast's text: kept on the bus ("SystemBroadCast") for
    // those who join later too, or relayed only to those present
    // ("ClientFunc_SystemBroadCast" through "ServerFunc_CallClientFunc").
    void SystemBroadcast(const std::string& text, bool keepForLaterJoiners);
    // One line of the text broadcast ("WordBroadCast" on the bus).
    void WordBroadcast(const std::string& line);
    // Tells everybody a shared file is gone ("ClientFunc_DelNewFile" with its record).
    void AnnounceFileDeleted(const AMFVariant& fileRecord);
    // An attendee reports present in a roll call: "ClientFunc_NamedMeetingUserACK"
    // without payload, to the chairman only (the receiver reads the sender).
    void AnswerRollCall(uint32_t chairmanId);

    // "ServerFunc_SetClientProperty" [null, "m_NickName", name]: the local
    // participant's new display name, which the server keeps and hands to everybody.
    void AnnounceNickName(const std::string& name);

    // --- the live meeting, the server's recording and the follow modes ---

    // "StartLiveMeeting" with the new state (1 live, 2 paused), to everybody.
    void AnnounceLiveState(int state);
    // "Remote_PushMsgs" [null, 0]: the media server takes the bus as it stands
    // whenever the broadcast (re)starts.
    void PushMessages();
    // "StartRecording": announced with body 1 while the server records,
    // withdrawn with body 0.
    void AnnounceServerRecording(bool recording);
    // "Remote_StartRecord" [null, the whiteboard's page]; "Remote_StopRecord" [null, 0].
    void StartServerRecording(const AMFVariant& page);
    void StopServerRecording();
    // Everybody follows the chairman's layout: "FollowLayout" (body 0, dropped
    // with "ChairmanChange") and the current "LayoutMode" (dropped with
    // "FollowLayout") in one batch, so a late joiner gets both; off deletes
    // "FollowLayout" (body false).
    void FollowLayout(bool on, int layoutMode);
    // "FollowVideo" (body true, dropped with "ChairmanChange"); off deletes it (body false).
    void FollowVideo(bool on);

    // The recording the chairman plays for everybody ("VODPlayerMsg", body
    // the record id, kept for later joiners); deleted when it stops.
    void PlayRecording(int recordId);
    void StopRecordingPlayer();

    // Watching: the camera's owner publishes it while somebody watches
    // ("ClientFunc_WatchBuddyVideo" / "ClientFunc_UnWatchBuddyVideo" to the
    // owner, payload the camera).
    void TellOwnerWatched(uint32_t ownerId, uint32_t camera);
    void TellOwnerUnwatched(uint32_t ownerId, uint32_t camera);
    // "ClientFunc_ChairmanKickOut" to one participant, payload the reason
    // (2: the same account signed in again).
    void KickOut(uint32_t userId, int reason);
    // "ClientFunc_GetAVPropACK": the local devices' report to whoever asked.
    void AnswerDeviceReport(uint32_t requesterId, const AMFVariant& report);
    // A saved answer to everybody ("ClientFunc_AnswerNewQuestion", the
    // service's reply whole), and a question to one participant
    // ("ClientFunc_GetQuestInfo").
    void RelayNewAnswer(const AMFVariant& savedReply);
    void SendQuestionTo(uint32_t userId, const AMFVariant& question);
    // The vote list changed: everybody fetches it again ("ClientFunc_GetVoteInfo", no payload).
    void AnnounceVotesChanged();
    // The vote page's relayed calls to everybody: a vote deleted
    // ("ClientFunc_DeleteVoteInfo"), its result released
    // ("ClientFunc_ReleaseVoteRes"), an answer outside the ballot
    // ("ClientFunc_OtherVote", the typed text).
    void AnnounceVoteDeleted(uint32_t voteId);
    void ReleaseVoteResult(uint32_t voteId);
    void SendOtherVote(const std::string& text);
    // A right's flags under the right's key; the server keeps one item per right.
    void PublishRight(const std::string& key, const AMFVariant& flags);
    // What the chairman asks about a participant from the participant list,
    // as MapUserCommand decided it: a request granted or taken back, the
    // participant sent away, a callee hung up or his video shown.
    void SendUserCommand(const UserCommandAction& action);
    // "ServerFunc_SetH323Video" [null, user id]: an H.323 callee's video is shown.
    void ShowH323Video(uint32_t userId);

    // --- the window's own upkeep calls ---

    // "ServerFunc_Heart" [null]: the connection's heartbeat.
    void Heartbeat();
    // "Remote_GetUserList" [null, 1]: the web users' list, once shown.
    void RequestWebUserList();
    // The whiteboard's documents ("ServerFunc_WBRequestDocs" [null, 0]), the
    // drawings of the meeting so far ("ServerFunc_WBRequestSharps" [null, the
    // own id]) and a new page after the last ("ServerFunc_WBAddDoc" [null]).
    void RequestWhiteboardDocuments();
    void RequestWhiteboardShapes(uint32_t localUserId);
    void AddWhiteboardPage();
    // "ServerFunc_SetClientPropertyMulti" [null, properties]: several
    // properties of the local participant at once.
    void SetClientProperties(const AMFVariant& properties);
    // Asks a participant for his devices ("ClientFunc_GetAVProp", no payload:
    // the relay tells him who asks).
    void RequestDeviceReport(uint32_t userId);
    // Everybody steps the synchronised video cycle ("ClientFunc_MeetingSyncCycle").
    void RelaySyncCycle();
    // A converted slide everybody loads ahead ("ClientFunc_PreloadPage").
    void RelayPreloadPage(const AMFVariant& page);
    // A shared file offered to one participant, or 0 for everybody ("ClientFunc_AddNewFile").
    void OfferFile(uint32_t targetId, const AMFVariant& fileRecord);
    // The chairman's layout ("LayoutMode") for those who follow it; the
    // associated item is the mode they follow ("ChairmanMode" or
    // "FollowLayout"), so the layout goes when that mode ends.
    void PublishLayoutMode(int mode, LayoutFollowers followers);
    // The chairman's roll call ("NamedMeetingUser", body the reply time in
    // seconds, under his id).
    void StartRollCall(uint32_t chairmanId, int seconds);
    // Synchronised video ("SyncVideoMode", body whether it is automatic):
    // announced while on, withdrawn with the chairman's change.
    void SetSyncVideoMode(bool on, bool automatic);

    // --- the data area's and the window's kept items ---

    // A shared web page ("ShareIE", body the address): published and withdrawn
    // under the sharer's id.
    void ShareWebPage(uint32_t sharerId, const std::string& address);
    void WithdrawWebPage(uint32_t sharerId);
    // The page everybody shows ("ShowPage", body {m_FileID, m_curPageNum}):
    // the whiteboard's own choice (kept under "ShowPage"), a page chosen in
    // the document list or by the whiteboard, and an uploaded document's
    // first page, shown by everybody but its uploader.
    void ShowWhiteboardPage(const AMFVariant& body);
    void ShowChosenPage(const AMFVariant& body);
    void ShowUploadedPage(const AMFVariant& body);
    // The whiteboard's zoom ("ZoomInfo", body {ZoomType, ZoomValue}).
    void PublishZoom(const AMFVariant& body);
    // A media file's play state ("SetFlashFilePlayState") for one participant
    // or everybody (0), under the sender's id.
    void PublishMediaState(uint32_t targetUserId, uint32_t senderId, const AMFVariant& body);
    // An animation step of the shown page ("gotoStep", body {dir, idx}).
    void PublishStep(const AMFVariant& body);
    // The live user everybody watches ("LiveUserChange", under his id).
    void AnnounceLiveUser(uint32_t userId, const AMFVariant& body);
    void WithdrawLiveUser(uint32_t userId);
    // The live meeting's state withdrawn ("StartLiveMeeting", body 0).
    void WithdrawLiveState();
    // A camera everybody watches ("SyncWatchVideo", kept under
    // SyncWatchItemId, dropped with its mode: "SyncVideoMode" or "FollowVideo").
    void AnnounceSyncWatch(uint32_t userId, int camera, const AMFVariant& body, SyncWatchMode mode);
    void WithdrawSyncWatch(uint32_t userId, int camera, const AMFVariant& body, SyncWatchMode mode);
    // "SyncWatchVideo<user>-<camera>": the dash keeps user 1 camera 10000 apart
    // from user 11000 camera 0, which a plain concatenation merges.
    static std::string SyncWatchItemId(uint32_t userId, int camera);
    // The background music plays or stops ("playBKMusic", body on).
    void SetBackgroundMusic(bool on);
    // The chairman's roll call ends ("NamedMeetingUser" deleted under his id).
    void EndRollCall(uint32_t chairmanId);
    // The own picture in place of the camera ("ShowPicture" under the
    // participant's id), and its withdrawal (the item deleted).
    void ShowPicture(uint32_t userId, const AMFVariant& picture);
    void WithdrawPicture(uint32_t userId);

private:
    void Call(const char* functionName, const AMFVariant& parameters) const;
    // A setting kept on the bus while it holds: published when on, deleted otherwise.
    void Announce(const BusRecordSpec& item, bool on);

    Link m_link;
};

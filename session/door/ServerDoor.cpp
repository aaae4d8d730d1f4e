/*
 * Turns the meeting's outgoing actions into remote calls, each a server function's name with an
 * AMF parameter array, all leaving through one link. Kept state travels as bus items: a
 * BusRecordSpec goes through Publish, Delete or PublishBatch, which turn it into a message with
 * theApp.BuildRemoteMsg. Passing events are relayed through "ServerFunc_CallClientFunc", whose
 * parameters give a client function, a target id and often a payload. The link is the only state
 * held here, so a withdrawal has to repeat what identified the published item. No method reports a
 * result, and a call made without a link or client is dropped silently.
 */
#include "ServerDoor.h"

#include "CMeetingApp.h"
#include "ChairBatch.h"
#include "RtmpClient.h"
#include "RtmpCommand.h"

namespace {

// Item names that occur in more than one place below. A publish and its delete must spell the name
// alike, so both take it from here.
constexpr const char* kFloorItem = "RequestSpeak";
constexpr const char* kControlItem = "RequestControl";
constexpr const char* kOperateItem = "RequestOperate";
constexpr const char* kMainVideoItem = "MainVideoId";
constexpr const char* kShareItem = "StartAppShare";
constexpr const char* kSyncWatchItem = "SyncWatchVideo";

// The text returned has to equal the id under which SetChairmanMode or FollowLayout publishes its
// mode, because it becomes the layout's associated item. Any value other than FollowLayout yields
// "ChairmanMode".
const char* FollowedMode(LayoutFollowers followers)
{
    return followers == LayoutFollowers::FollowLayout ? "FollowLayout" : "ChairmanMode";
}

// The chairman's layout, dropped with the mode its followers are in.
BusRecordSpec LayoutModeRecord(int mode, LayoutFollowers followers)
{
    // The fields run name, receiver, associated user, body, id, associated item. Mode 3 for
    // FollowLayout gives "LayoutMode" with body 3, tied to the "FollowLayout" item.
    return {"LayoutMode", 0, 0, AMFVariant(mode), "LayoutMode", FollowedMode(followers)};
}

// Overload chosen by the enum's type. The results match the ids that FollowVideo and
// SetSyncVideoMode publish under.
const char* FollowedMode(SyncWatchMode mode)
{
    return mode == SyncWatchMode::FollowVideo ? "FollowVideo" : "SyncVideoMode";
}

} // namespace

ServerDoor::ServerDoor()
    : ServerDoor([](const std::string& functionName, const AMFVariant& parameters) {
          // The client is looked up at each call and not stored, so a door may be built before the
          // client exists and picks up a later one. Calls made while there is none are lost, not
          // queued.
          if (CRtmpClient* client = theApp.GetRtmpClient())
              client->Call(functionName, parameters);
      })
{
}

ServerDoor::ServerDoor(Link link)
    : m_link(std::move(link))
{
}

void ServerDoor::Call(const char* functionName, const AMFVariant& parameters) const
{
    // Invoking an empty std::function throws std::bad_function_call, so a door built with an empty
    // link has to be caught here.
    if (m_link)
        m_link(functionName, parameters);
}

void ServerDoor::EnablePresence()
{
    AMFVariant parameters;
    // Index 0 holds the leading null; a call's own arguments start at index 1.
    parameters[0u] = AMFVariant();
    Call("ServerFunc_EnablePresence", parameters);
}

void ServerDoor::SendChatLine(const AMFVariant& line)
{
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    parameters.PushToArray(AMFVariant("ClientFunc_ReceiveText"));
    // The line's elements become separate parameters right after the client function's name, with
    // no target id between them. Seven elements land at indexes 2 to 8, nine parameters in all.
    // The line must be indexed from 0 without gaps.
    for (unsigned i = 0; i < line.MapSize(); ++i)
        parameters.PushToArray(line[i]);
    Call("ServerFunc_CallClientFunc2", parameters);
}

void ServerDoor::Publish(const BusRecordSpec& item)
{
    // The last argument is the expiry that StartBallot fills in; 0 here means an item sent this
    // way has no time limit.
    Call("Remote_PubMsg", MakeCallParameters({theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body,
                                                                    item.id, item.associatedMsgID, 0)}));
}

void ServerDoor::Delete(const BusRecordSpec& item)
{
    // The body travels with a delete too. The floor and control methods use it to tell receivers
    // which kind of withdrawal this is.
    Call("Remote_DelMsg", MakeCallParameters({theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body,
                                                                    item.id, item.associatedMsgID, 0)}));
}

void ServerDoor::PublishBatch(const AMFVariant& items)
{
    // The whole array is one argument, nested inside the parameter array and not spread over it.
    Call("Remote_PubMsgMulti", MakeCallParameters({items}));
}

void ServerDoor::PublishBatch(const std::vector<BusRecordSpec>& items)
{
    // Starting from an explicit array means an empty list still goes out as an array, with no
    // records in it. The order of the vector is the order of the records, which matters where one
    // item depends on an earlier one.
    AMFVariant batch = AMFVariant::MakeArray();
    for (const BusRecordSpec& item : items)
        batch.PushToArray(theApp.BuildRemoteMsg(item.name, item.toID, item.associatedUserID, item.body, item.id,
                                                item.associatedMsgID, 0));
    PublishBatch(batch);
}

void ServerDoor::RequestFloor(uint32_t userId, bool force, const AMFVariant& userInfo)
{
    // RequestBody's first argument is false for the floor and true for control and operate.
    // HandOverChair builds the same bodies and has to keep the same choice.
    Publish(RequestRecord(kFloorItem, userId, RequestBody(false, force, userInfo)));
}

void ServerDoor::WithdrawFloor(uint32_t userId)
{
    Delete(RequestRecord(kFloorItem, userId, AMFVariant(false)));
}

void ServerDoor::DropFromFloor(uint32_t userId)
{
    // Deletes the same item as WithdrawFloor; only the body, true instead of false, tells
    // receivers that the speaker was dropped.
    Delete(RequestRecord(kFloorItem, userId, AMFVariant(true)));
}

void ServerDoor::RequestControl(uint32_t userId, bool force, const AMFVariant& userInfo)
{
    Publish(RequestRecord(kControlItem, userId, RequestBody(true, force, userInfo)));
}

void ServerDoor::WithdrawControl(uint32_t userId)
{
    Delete(RequestRecord(kControlItem, userId, AMFVariant(false)));
}

void ServerDoor::TakeControlBack(uint32_t holderId)
{
    // The body is the number 0, where WithdrawControl sends the boolean false. AMF encodes the two
    // as different types, so they are not interchangeable.
    Delete(RequestRecord(kControlItem, holderId, AMFVariant(0)));
}

void ServerDoor::RequestOperate(uint32_t userId, bool force, const AMFVariant& userInfo)
{
    Publish(RequestRecord(kOperateItem, userId, RequestBody(true, force, userInfo)));
}

void ServerDoor::WithdrawOperate(uint32_t userId)
{
    Delete(RequestRecord(kOperateItem, userId, AMFVariant(false)));
}

// One record serves both directions, so the delete carries the same body as the publish. A caller
// that needs different bodies derives the body from the flag, as AnnounceServerRecording does, or
// branches itself, as SetSyncVideoMode does.
void ServerDoor::Announce(const BusRecordSpec& item, bool on)
{
    if (on)
        Publish(item);
    else
        Delete(item);
}

void ServerDoor::SetRoomLocked(bool locked)
{
    // The lock is expressed by the item being there, not by its body, which is 0 both ways. Its
    // associated item is the "ChairmanChange" that HandOverChair publishes.
    Announce({"LockRoom", 0, 0, AMFVariant(0), "LockRoom", "ChairmanChange"}, locked);
}

void ServerDoor::SetChairmanMode(bool on, int productType, int layoutMode)
{
    if (!on) {
        // Only the mode is deleted. The layout published with it names "ChairmanMode" as its
        // associated item and so needs no delete of its own.
        Delete({"ChairmanMode", 0, 0, AMFVariant(false), "ChairmanMode", "ChairmanChange"});
        return;
    }
    // The mode goes first because the layout record that may follow refers to it. For a product
    // type other than 0 the batch holds this one item.
    std::vector<BusRecordSpec> batch{{"ChairmanMode", 0, 0, AMFVariant(true), "ChairmanMode", "ChairmanChange"}};
    if (productType == 0)
        batch.push_back(LayoutModeRecord(layoutMode, LayoutFollowers::ChairmanControl));
    PublishBatch(batch);
}

void ServerDoor::ClearForChairHandOver(const HandOverPlan& plan)
{
    // Up to two separate calls leave from this method, and none when the plan asks for neither.
    if (plan.endSyncVideo)
        Delete({"SyncVideoMode", kToEverybodyKept, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange"});
    // A holder id of 0 means there is nobody to take control from. The present holder also keeps
    // it when the new chairman is not granted control.
    if (plan.grantControl && plan.takeControlFrom != 0)
        TakeControlBack(plan.takeControlFrom);
}

void ServerDoor::HandOverChair(const HandOverPlan& plan)
{
    // The change leads the batch, so the new chairman's grants come after the item that other
    // records name as the one they are dropped with. With both grants the order is
    // "ChairmanChange", "RequestControl", "RequestSpeak".
    std::vector<BusRecordSpec> batch{
        {"ChairmanChange", kToEverybodyKept, plan.userId, plan.userInfo, "ChairmanChange", std::string()}};
    // The second true marks the request as forced, as SendUserCommand does for a chairman's grant.
    if (plan.grantControl)
        batch.push_back(RequestRecord(kControlItem, plan.userId, RequestBody(true, true, plan.userInfo)));
    if (plan.grantFloor)
        batch.push_back(RequestRecord(kFloorItem, plan.userId, RequestBody(false, true, plan.userInfo)));
    PublishBatch(batch);
}

// The id stays the same whoever is shown; the participant is found only in the associated user.
// Camera 2 of user 1005 gives id "MainVideoId", associated user 1005 and body 2.
void ServerDoor::PublishMainVideo(uint32_t userId, int camera, bool main)
{
    // Kept under one id for everybody and withdrawn with the synchronised mode.
    Announce({kMainVideoItem, 0, userId, AMFVariant(static_cast<uint32_t>(camera)), kMainVideoItem, "SyncVideoMode"},
             main);
}

void ServerDoor::MoveCamera(uint32_t userId, int code)
{
    // The usual relay layout: client function, target id, payload. A target of 0 would address
    // everybody, so the id must be a real participant's.
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_MoveCamera", userId, AMFVariant(int32_t(code))}));
}

void ServerDoor::SetRemoteDevices(uint32_t userId, const AMFVariant& request)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_SetAVProp", userId, request}));
}

void ServerDoor::SetClientProperty(const std::string& name, const AMFVariant& value)
{
    Call("ServerFunc_SetClientProperty", MakeCallParameters({name, value}));
}

void ServerDoor::MakePhoneCall(const std::string& number, const std::string& nickname)
{
    Call("ServerFunc_MakeCall", MakeCallParameters({number, nickname}));
}

void ServerDoor::HangUpPhoneCall(const std::string& number)
{
    Call("ServerFunc_HangUp", MakeCallParameters({number}));
}

void ServerDoor::MakeH323Call(const std::string& address)
{
    Call("ServerFunc_MakeCallH323", MakeCallParameters({address}));
}

void ServerDoor::HangUpH323Call(const std::string& address)
{
    Call("ServerFunc_HangUpH323", MakeCallParameters({address}));
}

void ServerDoor::StartPrizeDraw()
{
    // Everybody (target 0); the start carries no payload element at all.
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_StartPrize", 0}));
}

void ServerDoor::AnnouncePrizeResult(const AMFVariant& result)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_GetPrize", 0u, result}));
}

namespace {

// A chairman's setting under its own name, the body as given.
BusRecordSpec SettingRecord(const char* name, uint32_t associatedUserID, AMFVariant body)
{
    // The name doubles as the item's id. The empty associated item ties the setting to no mode or
    // chairman change.
    return BusRecordSpec{name, 0, associatedUserID, std::move(body), name, std::string()};
}

} // namespace

// --- the questions page's relayed calls ---

namespace {

// Relayed to everybody and back to the sender: the push's echo tells the
// chairman's own page too.
constexpr uint32_t kEverybodyAndMe = 0xFFFFFFFD;

AMFVariant RelayedCall(const char* function, uint32_t target, const AMFVariant& payload)
{
    // The function name is made a std::string so that it enters the list as text. The payload
    // stays one element, even when it is an object or an array.
    return MakeCallParameters({std::string(function), target, payload});
}

} // namespace

void ServerDoor::ShowWebUserList(bool shown)
{
    // The body names who changed the setting, read at the moment of the call; whether the list is
    // shown follows from the item's presence.
    Announce(SettingRecord("ShowUserList", 0, AMFVariant(theApp.GetLocalUserID())), shown);
}

void ServerDoor::ShowMeetingPeopleCount(bool shown)
{
    Announce(SettingRecord("ShowMeetingPeopleCount", 0, AMFVariant(theApp.GetLocalUserID())), shown);
}

void ServerDoor::SetAutoPushQuestions(bool on)
{
    Publish(SettingRecord("AutoSendProblemToActiveUser", 0, AMFVariant(on)));
}

void ServerDoor::SetWebBaseCount(const std::string& count)
{
    // The count is sent as text and is neither parsed nor checked for being a number.
    Publish(SettingRecord("SetWebBaseCount", theApp.GetLocalUserID(), AMFVariant(count)));
}

void ServerDoor::AnnounceAppShare(uint32_t userId, const AMFVariant& body)
{
    // The id is empty, so the name and the sharer's user id are what the withdrawal has in common
    // with this item. Both calls need the same userId.
    Publish({kShareItem, 0, userId, body, "", ""});
}

void ServerDoor::WithdrawAppShare(uint32_t userId)
{
    Delete({kShareItem, 0, userId, AMFVariant(0), "", ""});
}

void ServerDoor::RelayRemoteControl(uint32_t targetId, bool locked)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_RemoteControl", targetId, AMFVariant(locked)}));
}

void ServerDoor::SendWhiteboardChange(const AMFVariant& record)
{
    Call("ServerFunc_WBChange", MakeCallParameters({record}));
}

void ServerDoor::RelayLaserPointer(const AMFVariant& value)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_OnLaserPenInfo", 0u, value}));
}

void ServerDoor::RelayWhiteboardScroll(double x, double y)
{
    // The two coordinates are separate parameters after the target, not one object like the
    // payloads of the question calls.
    Call("ServerFunc_CallClientFunc", MakeCallParameters({"ClientFunc_WBScroll", 0u, x, y}));
}

void ServerDoor::PublishQuestion(const AMFVariant& question)
{
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_PublishProblem", 0, question));
}

void ServerDoor::PushQuestion(const AMFVariant& question)
{
    // SendQuestionTo relays the same client function to a single participant, so a change to the
    // question's form affects both.
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_GetQuestInfo", kEverybodyAndMe, question));
}

void ServerDoor::AssignAnswerer(uint32_t userId, int questionId)
{
    AMFVariant record = AMFVariant::MakeObject();
    // The keys are part of the message and must keep their spelling. Question 12 given to user
    // 1005 becomes userID 1005 and chatid 12.
    record["userID"] = userId;
    record["chatid"] = questionId;
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_AssignUser", 0, record));
}

void ServerDoor::SendVoiceResponse(int questionId, const std::string& flag)
{
    AMFVariant record = AMFVariant::MakeObject();
    // The question's id goes under "id" here, while AssignAnswerer puts it under "chatid".
    record["id"] = questionId;
    record["flag"] = flag;
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_VoiceResponse", 0, record));
}

void ServerDoor::SendClearQuestions(uint32_t questionId)
{
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_ClearQA", 0, AMFVariant(questionId)));
}

void ServerDoor::StartBallot(uint32_t voteId, int expiresSeconds)
{
    // Built directly because Publish has no way to pass an expiry. A limit of 60 is sent as 60; 0
    // and negative values are sent as 0, which means no time limit.
    Call("Remote_PubMsg", MakeCallParameters({theApp.BuildRemoteMsg("BeginBallot", 0, 0, AMFVariant(voteId), std::string(),
                                                                    std::string(), expiresSeconds > 0 ? expiresSeconds : 0)}));
}

void ServerDoor::EndBallot(uint32_t voteId)
{
    Call("Remote_DelMsg",
         MakeCallParameters({theApp.BuildRemoteMsg("BeginBallot", 0, 0, AMFVariant(voteId), std::string(), std::string(), 0)}));
}

void ServerDoor::SystemBroadcast(const std::string& text, bool keepForLaterJoiners)
{
    // The two routes exclude each other. Without the return, those present would get the text both
    // as a bus item and as a relayed call.
    if (keepForLaterJoiners) {
        Publish({"SystemBroadCast", 0, theApp.GetLocalUserID(), AMFVariant(text), std::string(), std::string()});
        return;
    }
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_SystemBroadCast"), 0u, text}));
}

void ServerDoor::WordBroadcast(const std::string& line)
{
    Publish({"WordBroadCast", 0, theApp.GetLocalUserID(), AMFVariant(line), std::string(), std::string()});
}

void ServerDoor::AnnounceFileDeleted(const AMFVariant& fileRecord)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_DelNewFile"), 0u, fileRecord}));
}

void ServerDoor::AnnounceNickName(const std::string& name)
{
    SetClientProperty("m_NickName", AMFVariant(name));
}

void ServerDoor::AnswerRollCall(uint32_t chairmanId)
{
    // The parameters end with the target, so the chairman's id is the receiver and not a payload.
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_NamedMeetingUserACK"), chairmanId}));
}

void ServerDoor::AnnounceLiveState(int state)
{
    // Live and paused are two bodies of the same item, so a change of state is another publish.
    // WithdrawLiveState removes it whatever the state was.
    Publish({"StartLiveMeeting", 0, 0, AMFVariant(state), std::string(), std::string()});
}

void ServerDoor::PushMessages()
{
    Call("Remote_PushMsgs", MakeCallParameters({0}));
}

void ServerDoor::AnnounceServerRecording(bool recording)
{
    // The body is derived from the flag, so the single record given to Announce carries 1 when
    // published and 0 when deleted.
    Announce({"StartRecording", 0, 0, AMFVariant(recording ? 1 : 0), std::string(), std::string()}, recording);
}

void ServerDoor::StartServerRecording(const AMFVariant& page)
{
    Call("Remote_StartRecord", MakeCallParameters({page}));
}

void ServerDoor::StopServerRecording()
{
    Call("Remote_StopRecord", MakeCallParameters({0}));
}

void ServerDoor::FollowLayout(bool on, int layoutMode)
{
    if (!on) {
        // The layout sent along with the mode is tied to "FollowLayout", so deleting the mode is
        // enough.
        Delete({"FollowLayout", 0, 0, AMFVariant(false), "FollowLayout", "ChairmanChange"});
        return;
    }
    // Naming the vector type selects the overload that builds the records. The mode precedes the
    // layout tied to it, and the second record has the same fields as LayoutModeRecord gives for
    // FollowLayout.
    PublishBatch(std::vector<BusRecordSpec>{{"FollowLayout", 0, 0, AMFVariant(0), "FollowLayout", "ChairmanChange"},
                                            {"LayoutMode", 0, 0, AMFVariant(layoutMode), "LayoutMode", "FollowLayout"}});
}

void ServerDoor::FollowVideo(bool on)
{
    Announce({"FollowVideo", 0, 0, AMFVariant(on), "FollowVideo", "ChairmanChange"}, on);
}

void ServerDoor::PlayRecording(int recordId)
{
    Call("Remote_PubMsg", MakeCallParameters({theApp.BuildRemoteMsg("VODPlayerMsg", 0, 0, AMFVariant(int32_t(recordId)),
                                                                    std::string(), std::string(), 0)}));
}

void ServerDoor::StopRecordingPlayer()
{
    // The delete has a null body and takes no record id, so the player can be stopped without
    // knowing which recording was running.
    Call("Remote_DelMsg", MakeCallParameters({theApp.BuildRemoteMsg("VODPlayerMsg", 0, 0, AMFVariant(), std::string(),
                                                                    std::string(), 0)}));
}

void ServerDoor::TellOwnerWatched(uint32_t ownerId, uint32_t camera)
{
    // Every call sends a message and nothing is counted here. Two viewers reported separately give
    // the owner two messages, and each needs its own TellOwnerUnwatched.
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_WatchBuddyVideo"), ownerId, camera}));
}

void ServerDoor::TellOwnerUnwatched(uint32_t ownerId, uint32_t camera)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_UnWatchBuddyVideo"), ownerId, camera}));
}

void ServerDoor::KickOut(uint32_t userId, int reason)
{
    Call("ServerFunc_CallClientFunc",
         MakeCallParameters({std::string("ClientFunc_ChairmanKickOut"), userId, AMFVariant(int32_t(reason))}));
}

void ServerDoor::AnswerDeviceReport(uint32_t requesterId, const AMFVariant& report)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_GetAVPropACK"), requesterId, report}));
}

void ServerDoor::RelayNewAnswer(const AMFVariant& savedReply)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_AnswerNewQuestion"), 0u, savedReply}));
}

void ServerDoor::SendQuestionTo(uint32_t userId, const AMFVariant& question)
{
    Call("ServerFunc_CallClientFunc", RelayedCall("ClientFunc_GetQuestInfo", userId, question));
}

void ServerDoor::AnnounceVotesChanged()
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_GetVoteInfo"), 0}));
}

void ServerDoor::AnnounceVoteDeleted(uint32_t voteId)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_DeleteVoteInfo"), 0u, AMFVariant(voteId)}));
}

void ServerDoor::ReleaseVoteResult(uint32_t voteId)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_ReleaseVoteRes"), 0u, AMFVariant(voteId)}));
}

void ServerDoor::SendOtherVote(const std::string& text)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_OtherVote"), 0u, AMFVariant(text)}));
}

void ServerDoor::PublishRight(const std::string& key, const AMFVariant& flags)
{
    // The key is the item's name and its id is left empty. Taking a right away means publishing
    // new flags, since no method here deletes the item.
    Publish({key, 0, 0, flags, std::string(), std::string()});
}

void ServerDoor::SendUserCommand(const UserCommandAction& action)
{
    using Send = UserCommandAction::Send;
    // The kick-out's reason when the chairman sends a participant away.
    constexpr int kSentAwayByChairman = 1;
    const uint32_t id = action.userId;
    // Each case reads only the fields its call needs: userInfo for the grants, telNumber for the
    // two hang-ups, the user id for the rest. There is no default, so None, or a value outside the
    // list, sends nothing.
    switch (action.send) {
    case Send::None: break;
    // The chairman's grant is forced; taking the floor back tells its
    // receivers it was dropped (true), control and operate are withdrawn.
    case Send::GrantFloor: RequestFloor(id, true, action.userInfo); break;
    case Send::DropFromFloor: DropFromFloor(id); break;
    case Send::GrantControl: RequestControl(id, true, action.userInfo); break;
    // Sends the body false, as when the participant withdraws himself, and not the 0 of
    // TakeControlBack.
    case Send::WithdrawControl: WithdrawControl(id); break;
    case Send::GrantOperate: RequestOperate(id, true, action.userInfo); break;
    case Send::WithdrawOperate: WithdrawOperate(id); break;
    case Send::SendAway: KickOut(id, kSentAwayByChairman); break;
    case Send::HangUpPhone: HangUpPhoneCall(action.telNumber); break;
    // The callee's address comes in the same telNumber field as a phone number; only the action's
    // kind tells which gateway gets the hang-up.
    case Send::HangUpH323: HangUpH323Call(action.telNumber); break;
    case Send::ShowH323Video: ShowH323Video(id); break;
    }
}

void ServerDoor::ShowH323Video(uint32_t userId)
{
    Call("ServerFunc_SetH323Video", MakeCallParameters({userId}));
}

void ServerDoor::Heartbeat()
{
    // One beat per call: there is no timer here, so the caller sets the pace.
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    Call("ServerFunc_Heart", parameters);
}

void ServerDoor::RequestWebUserList()
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = 1;
    Call("Remote_GetUserList", parameters);
}

void ServerDoor::RequestWhiteboardDocuments()
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = 0;
    Call("ServerFunc_WBRequestDocs", parameters);
}

void ServerDoor::RequestWhiteboardShapes(uint32_t localUserId)
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = localUserId;
    // The function name is sent as text, so its spelling is part of the protocol and must stay as
    // it is.
    Call("ServerFunc_WBRequestSharps", parameters);
}

void ServerDoor::AddWhiteboardPage()
{
    // The empty list still yields the leading null, which MakeCallParameters supplies; the arrays
    // filled by hand nearby set it themselves.
    Call("ServerFunc_WBAddDoc", MakeCallParameters({}));
}

void ServerDoor::SetClientProperties(const AMFVariant& properties)
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    // All properties travel as one value at index 1, not as name and value pairs spread over the
    // parameters.
    parameters[1u] = properties;
    Call("ServerFunc_SetClientPropertyMulti", parameters);
}

void ServerDoor::RequestDeviceReport(uint32_t userId)
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = "ClientFunc_GetAVProp";
    // The array stops at the target, so the asked participant gets no payload. His answer comes
    // back through AnswerDeviceReport on his side.
    parameters[2u] = userId;
    Call("ServerFunc_CallClientFunc", parameters);
}

void ServerDoor::RelaySyncCycle()
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = "ClientFunc_MeetingSyncCycle";
    parameters[2u] = 0;
    Call("ServerFunc_CallClientFunc", parameters);
}

void ServerDoor::RelayPreloadPage(const AMFVariant& page)
{
    AMFVariant parameters;
    parameters[0u] = AMFVariant();
    parameters[1u] = "ClientFunc_PreloadPage";
    // Target 0 addresses everybody; the page follows as the payload at index 3.
    parameters[2u] = 0;
    parameters[3u] = page;
    Call("ServerFunc_CallClientFunc", parameters);
}

void ServerDoor::OfferFile(uint32_t targetId, const AMFVariant& fileRecord)
{
    Call("ServerFunc_CallClientFunc", MakeCallParameters({std::string("ClientFunc_AddNewFile"), targetId, fileRecord}));
}

void ServerDoor::PublishLayoutMode(int mode, LayoutFollowers followers)
{
    Publish(LayoutModeRecord(mode, followers));
}

void ServerDoor::StartRollCall(uint32_t chairmanId, int seconds)
{
    // The reply time is only the body. Publish sends an expiry of 0, so unlike a ballot the item
    // does not end by itself and EndRollCall has to remove it.
    Publish({"NamedMeetingUser", 0, chairmanId, AMFVariant(seconds), std::string(), std::string()});
}

void ServerDoor::SetSyncVideoMode(bool on, bool automatic)
{
    // Announce does not fit here, because the publish carries the automatic flag and the delete
    // always 0. The flag is ignored when switching off.
    if (on)
        Publish({"SyncVideoMode", 0, 0, AMFVariant(automatic), "SyncVideoMode", "ChairmanChange"});
    else
        Delete({"SyncVideoMode", 0, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange"});
}

void ServerDoor::ShareWebPage(uint32_t sharerId, const std::string& address)
{
    Publish({"ShareIE", 0, sharerId, AMFVariant(address), "ShareIE", ""});
}

void ServerDoor::WithdrawWebPage(uint32_t sharerId)
{
    Delete({"ShareIE", 0, sharerId, AMFVariant(0), "", ""});
}

void ServerDoor::ShowWhiteboardPage(const AMFVariant& body)
{
    Publish({"ShowPage", 0, 0, body, "ShowPage", ""});
}

void ServerDoor::ShowChosenPage(const AMFVariant& body)
{
    Publish({"ShowPage", 0, 0, body, std::string(), std::string()});
}

void ServerDoor::ShowUploadedPage(const AMFVariant& body)
{
    // Everybody but the sender, who shows it already.
    Publish({"ShowPage", 0xFFFFFFFE, 0, body, std::string(), std::string()});
}

void ServerDoor::PublishZoom(const AMFVariant& body)
{
    Publish({"ZoomInfo", 0, 0, body, "ZoomInfo", ""});
}

void ServerDoor::PublishMediaState(uint32_t targetUserId, uint32_t senderId, const AMFVariant& body)
{
    // The caller picks the receiver, while the associated user is the sender. A state meant for
    // one participant therefore still shows whose playback it describes.
    Publish({"SetFlashFilePlayState", targetUserId, senderId, body, "SetFlashFilePlayState", ""});
}

void ServerDoor::PublishStep(const AMFVariant& body)
{
    // A step has meaning only for the page it was taken on, so its associated item is "ShowPage".
    Publish({"gotoStep", 0, 0, body, "gotoStep", "ShowPage"});
}

void ServerDoor::AnnounceLiveUser(uint32_t userId, const AMFVariant& body)
{
    Publish({"LiveUserChange", 0, userId, body, "", ""});
}

void ServerDoor::WithdrawLiveUser(uint32_t userId)
{
    // The user id must be the one announced, since the empty id leaves only the name and the user
    // to identify the item.
    Delete({"LiveUserChange", 0, userId, AMFVariant(0), "", ""});
}

void ServerDoor::WithdrawLiveState()
{
    Delete({"StartLiveMeeting", 0, 0, AMFVariant(0), "", ""});
}

std::string ServerDoor::SyncWatchItemId(uint32_t userId, int camera)
{
    // User 1005 with camera 2 gives "SyncWatchVideo1005-2". Without the dash, user 1 with camera
    // 10000 and user 11000 with camera 0 would both end in 110000 and share one item.
    return kSyncWatchItem + std::to_string(userId) + "-" + std::to_string(camera);
}

void ServerDoor::AnnounceSyncWatch(uint32_t userId, int camera, const AMFVariant& body, SyncWatchMode mode)
{
    // The id differs per camera, so several watched cameras can be kept side by side, unlike the
    // main video with its single id.
    Publish({kSyncWatchItem, 0, userId, body, SyncWatchItemId(userId, camera), FollowedMode(mode)});
}

void ServerDoor::WithdrawSyncWatch(uint32_t userId, int camera, const AMFVariant& body, SyncWatchMode mode)
{
    // User, camera and mode must be those of the announcement, because the id and the associated
    // item are rebuilt from them.
    Delete({kSyncWatchItem, 0, userId, body, SyncWatchItemId(userId, camera), FollowedMode(mode)});
}

void ServerDoor::SetBackgroundMusic(bool on)
{
    // Off is published with the body false and not deleted, so a stop reaches the others as an
    // item of its own.
    Publish({"playBKMusic", 0, 0, AMFVariant(on), "playBKMusic", ""});
}

void ServerDoor::EndRollCall(uint32_t chairmanId)
{
    Delete({"NamedMeetingUser", 0, chairmanId, AMFVariant(0), "", ""});
}

void ServerDoor::ShowPicture(uint32_t userId, const AMFVariant& picture)
{
    // The user id is part of the item's id, so the pictures of several participants do not replace
    // one another: user 1005 gets "ShowPicture1005". With a single number at the end no separator
    // is needed.
    Publish({"ShowPicture", 0, userId, picture, "ShowPicture" + std::to_string(userId), std::string()});
}

void ServerDoor::WithdrawPicture(uint32_t userId)
{
    // The id has to be put together exactly as in ShowPicture, or the delete would name another
    // item.
    Delete({"ShowPicture", 0, userId, AMFVariant(0), "ShowPicture" + std::to_string(userId), std::string()});
}

/*
 * Holds a compile-time table of messages and cuts lists of names from it, one list for each way a
 * message can go. kServerMessages is the only data; CountServerMessages walks it to learn how many
 * rows go one way, and ServerMessageNames takes that number as the size of its result and walks
 * the table again to copy the matching names. ServerInvokeTable.h builds kServerInvokeNames like
 * this from the Invoke rows, so their order here decides the index FindServerInvoke returns. The
 * table is constant and the functions keep no state, so calls may come in any order, but each
 * declaration needs the ones above it.
 */
#pragma once
// Every message between the meeting and the server, in one list: its name,
// which way it goes, the form of its arguments and who may send it. The door
// (ServerDoor) sends the outgoing rows; the window's invoke table must hold a
// row for every incoming one (kServerInvokeNames is read from here), and the
// bus rows name their sender rule in platform/meetingbus's table, which
// meetingd enforces too.

#include <array>
#include <cstddef>
#include <string_view>

// The way is seen from this client: Call, BusItem and Relay go out, Invoke comes in. A function
// that this client both relays and handles therefore has two rows; ClientFunc_WBScroll, for
// example, stands once as Relay and once as Invoke. The helpers below compare ways only for
// equality, so the numeric order of the values plays no part in them. A value that no row uses is
// allowed: its count is 0 and its list of names is empty.
enum class MessageWay
{
    // A server function this client calls.
    Call,
    // A bus item this client publishes or deletes (the call is Remote_PubMsg
    // or Remote_DelMsg, or their batches).
    BusItem,
    // A client function this client relays to others through
    // ServerFunc_CallClientFunc (the receivers handle it as an invoke).
    Relay,
    // A server invoke this client handles (server functions and the calls
    // other clients relay through ServerFunc_CallClientFunc).
    Invoke,
};

// A plain aggregate that the table fills by position: name, way, arguments, senders. The last two
// are both text, so exchanging them still compiles and only misleads the reader. The table's views
// point into string literals, which live as long as the program, so a row or a name can be copied
// without copying characters and without dangling. The functions below read name and way only;
// arguments and senders are descriptions, and editing them changes no check made in this header.
struct ServerMessage
{
    // Not a key by itself: Remote_PubMsg is here as a Call and again as an Invoke, so a row is
    // identified by its name together with its way. Among the Invoke rows a name must stand once,
    // because CoversServerInvokes counts the listed names equal to each window row and fails
    // unless it finds exactly one. FindServerInvoke compares the exact text, so a change of case
    // here makes a different message. "Allow*" stands for a family of keys, and an exact
    // comparison with "AllowRecord" does not match it.
    std::string_view name;
    // This field alone decides which list of names the row joins; the section headings in the
    // table do not. ServerFunc_SetH323Video closes the section of relayed functions and
    // ServerFunc_WBChange sits among the bus items, yet both are marked Call and are counted as
    // such. A row put under the right heading with the wrong way ends up in the wrong list.
    MessageWay way;
    // The parameter array as the wire carries it; for an invoke, whether the
    // server sends it itself or relays another client's call (whose sender is
    // parameters[1], the server's word).
    std::string_view arguments;
    // Who may send it: for a bus item the rule of platform/meetingbus's
    // BusSenderRules.h; for a relayed invoke the row of RelayedInvokeRules.h
    // where it has one.
    std::string_view senders;
};

// The length is deduced from the rows, so a new row needs no number changed here; each row spells
// out ServerMessage because the deduction takes the element type from them. The Invoke rows are
// counted elsewhere, though: ServerInvokeTable.h asserts 51 of them, and adding or removing one
// stops the build until that number is changed too. Their order gives the invoke index:
// ClientFunc_EnablePresence is 0, Remote_PubMsg is 4 and ClientFunc_H323Ringing is 50. Inserting
// an Invoke row moves every later invoke up by one, while rows of the other ways can be added
// anywhere without moving them.
inline constexpr std::array kServerMessages = {
    // --- what the door calls ---
    ServerMessage{"ServerFunc_EnablePresence", MessageWay::Call, "[null]", "any participant"},
    ServerMessage{"ServerFunc_CallClientFunc2", MessageWay::Call,
                  "nine elements: function, target, sender, nickname, record...", "any participant"},
    ServerMessage{"Remote_PubMsg", MessageWay::Call, "[null, record]", "BusSenderRules.h, by item name"},
    ServerMessage{"Remote_DelMsg", MessageWay::Call, "[null, record] (no expires)", "BusSenderRules.h, by item name"},
    ServerMessage{"Remote_PubMsgMulti", MessageWay::Call, "[null, records]", "BusSenderRules.h, each record"},
    ServerMessage{"ServerFunc_CallClientFunc", MessageWay::Call, "[null, function, target (0 everybody), payload]",
                  "RelayedInvokeRules.h, by function"},
    ServerMessage{"ServerFunc_SetClientProperty", MessageWay::Call, "[null, name, value]", "the participant himself"},
    ServerMessage{"ServerFunc_MakeCall", MessageWay::Call, "[null, number, nickname]", "any participant"},
    ServerMessage{"ServerFunc_HangUp", MessageWay::Call, "[null, number]", "CallSenderRules.h: CallerOrChairman"},
    ServerMessage{"ServerFunc_MakeCallH323", MessageWay::Call, "[null, address]", "any participant"},
    ServerMessage{"ServerFunc_HangUpH323", MessageWay::Call, "[null, address]", "CallSenderRules.h: CallerOrChairman"},
    // --- the client functions the door relays ---
    ServerMessage{"ClientFunc_StartPrize", MessageWay::Relay, "no payload, to everybody",
                  "ChairmanOrRight AllowOperatePrize"},
    ServerMessage{"ClientFunc_GetPrize", MessageWay::Relay, "payload {MeetBuddyID, Name, isCancel}, to everybody",
                  "ChairmanOrRight AllowOperatePrize"},
    ServerMessage{"ClientFunc_MoveCamera", MessageWay::Relay, "payload int: the camera-bar code",
                  "KnownWhileCameraControlAllowed"},
    ServerMessage{"ClientFunc_RemoteControl", MessageWay::Relay, "payload bool: control taken back (true) or given (false), to one viewer",
                  "RelayedInvokeRules.h: the share's host"},
    ServerMessage{"ClientFunc_OnLaserPenInfo", MessageWay::Relay, "payload the pointer record, to everybody",
                  "RelayedInvokeRules.h: the data control's holder"},
    ServerMessage{"ClientFunc_WBScroll", MessageWay::Relay, "two numbers x, y, to everybody",
                  "RelayedInvokeRules.h: the data control's holder"},
    ServerMessage{"ClientFunc_PublishProblem", MessageWay::Relay, "payload the question record, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight (questions)"},
    ServerMessage{"ClientFunc_GetQuestInfo", MessageWay::Relay, "payload the question record, to everybody and the sender",
                  "RelayedInvokeRules.h: ChairmanOrRight (questions)"},
    ServerMessage{"ClientFunc_AssignUser", MessageWay::Relay, "payload {userID, chatid}, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight (questions)"},
    ServerMessage{"ClientFunc_VoiceResponse", MessageWay::Relay, "payload {id, flag}, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight (questions)"},
    ServerMessage{"ClientFunc_ClearQA", MessageWay::Relay, "payload the question id (0 all), to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight (questions)"},
    ServerMessage{"ClientFunc_SystemBroadCast", MessageWay::Relay, "payload the broadcast record, to everybody",
                  "RelayedInvokeRules.h: the entitled sender"},
    ServerMessage{"ClientFunc_DelNewFile", MessageWay::Relay, "payload the file record, to its receivers",
                  "RelayedInvokeRules.h: the chairman or the file's announcer"},
    ServerMessage{"ClientFunc_SetAVProp", MessageWay::Relay, "payload the device choices (AVPropRequest)",
                  "AVPropGate: the chairman"},
    ServerMessage{"ClientFunc_NamedMeetingUserACK", MessageWay::Relay, "no payload, to the chairman",
                  "any participant; the chairman records only senders in the roster"},
    ServerMessage{"ClientFunc_WatchBuddyVideo", MessageWay::Relay, "payload the camera, to its owner", "any participant"},
    ServerMessage{"ClientFunc_UnWatchBuddyVideo", MessageWay::Relay, "payload the camera, to its owner", "any participant"},
    ServerMessage{"ClientFunc_ChairmanKickOut", MessageWay::Relay,
                  "payload the reason (1 the chairman, 2 the same account again), to one participant",
                  "RelayedInvokeRules.h: KickOut"},
    ServerMessage{"ClientFunc_GetAVPropACK", MessageWay::Relay, "payload the device report, to the one who asked",
                  "AVPropGate: the participant asked"},
    ServerMessage{"ClientFunc_AnswerNewQuestion", MessageWay::Relay, "payload the service's saved answer, to everybody",
                  "ChairmanOrRight AllowAnswer"},
    // Peers fetch the vote list again; this program acts on it nowhere.
    ServerMessage{"ClientFunc_GetVoteInfo", MessageWay::Relay, "no payload, to everybody", "any participant"},
    ServerMessage{"ServerFunc_SetH323Video", MessageWay::Call, "[null, user id]", "CallSenderRules.h: ChairmanOnly"},
    // --- the bus items the door names ---
    ServerMessage{"RequestControl", MessageWay::BusItem, "body {status, force, userInfo} or false on delete",
                  "Request / NamedOrChairman"},
    ServerMessage{"RequestOperate", MessageWay::BusItem, "body {status, force, userInfo} or false on delete",
                  "Request / NamedOrChairman"},
    // Each right under its own key ("AllowRecord", ...), one item per right.
    ServerMessage{"Allow*", MessageWay::BusItem, "body {bChairAllow, bGuestAllow, bAuditAllow}", "ChairmanOnly"},
    ServerMessage{"RequestSpeak", MessageWay::BusItem, "body {force, userInfo} or false/true on delete",
                  "NamedOrChairman"},
    ServerMessage{"LockRoom", MessageWay::BusItem, "body true", "Chairman"},
    ServerMessage{"MainVideoId", MessageWay::BusItem, "body unsigned camera, associatedUserID its owner",
                  "ChairmanOrNoChair"},
    ServerMessage{"ShowUserList", MessageWay::BusItem, "body the chairman's user id", "ChairmanOnly"},
    ServerMessage{"ShowMeetingPeopleCount", MessageWay::BusItem, "body the chairman's user id", "ChairmanOnly"},
    ServerMessage{"AutoSendProblemToActiveUser", MessageWay::BusItem, "body bool, published both ways",
                  "ChairmanOnly"},
    ServerMessage{"SetWebBaseCount", MessageWay::BusItem, "body string as typed, associatedUserID the chairman",
                  "ChairmanOnly"},
    ServerMessage{"StartAppShare", MessageWay::BusItem,
                  "body {m_host, m_port, m_HostID, m_SessionID, m_ShareType} or 0 on delete", "NamedOnly"},
    ServerMessage{"ServerFunc_WBChange", MessageWay::Call, "[null, change record]", "any participant"},
    ServerMessage{"BeginBallot", MessageWay::BusItem, "body the vote id, expires the time limit in seconds",
                  "ChairmanOrRight AllowOperateVote"},
    ServerMessage{"SystemBroadCast", MessageWay::BusItem, "body: the text", "Anyone"},
    ServerMessage{"WordBroadCast", MessageWay::BusItem, "body: the line", "Anyone"},
    ServerMessage{"Remote_PushMsgs", MessageWay::Call, "[null, 0]", "any participant"},
    ServerMessage{"Remote_StartRecord", MessageWay::Call, "[null, the whiteboard's page]", "any participant"},
    ServerMessage{"Remote_StopRecord", MessageWay::Call, "[null, 0]", "any participant"},
    ServerMessage{"StartLiveMeeting", MessageWay::BusItem, "body the live state (1 live, 2 paused)",
                  "ChairmanOrNoChair"},
    ServerMessage{"StartRecording", MessageWay::BusItem, "body 1, or 0 on delete", "ChairmanOrNoChair"},
    ServerMessage{"FollowLayout", MessageWay::BusItem,
                  "body 0 in a batch with LayoutMode (associated FollowLayout), false on delete; associated ChairmanChange",
                  "ChairmanOrNoChair"},
    ServerMessage{"FollowVideo", MessageWay::BusItem, "body true, false on delete; associated ChairmanChange",
                  "ChairmanOrNoChair"},
    ServerMessage{"VODPlayerMsg", MessageWay::BusItem, "body the record id played for everybody",
                  "ChairmanOrNoChair"},
    // --- the window's upkeep calls, the relays and items of its own commands ---
    ServerMessage{"ServerFunc_Heart", MessageWay::Call, "[null]", "any participant"},
    ServerMessage{"Remote_GetUserList", MessageWay::Call, "[null, 1]", "any participant"},
    ServerMessage{"ServerFunc_WBRequestDocs", MessageWay::Call, "[null, 0]", "any participant"},
    ServerMessage{"ServerFunc_WBRequestSharps", MessageWay::Call, "[null, the own user id]", "any participant"},
    ServerMessage{"ServerFunc_WBAddDoc", MessageWay::Call, "[null]", "any participant"},
    ServerMessage{"ServerFunc_SetClientPropertyMulti", MessageWay::Call, "[null, {name: value...}]",
                  "the participant himself"},
    ServerMessage{"ClientFunc_GetAVProp", MessageWay::Relay, "no payload, to one participant",
                  "CallSenderRules.h: ChairmanOnly"},
    ServerMessage{"ClientFunc_MeetingSyncCycle", MessageWay::Relay, "no payload, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight AllowRotation"},
    ServerMessage{"ClientFunc_PreloadPage", MessageWay::Relay, "payload the converted page, to everybody",
                  "any participant"},
    ServerMessage{"ClientFunc_AddNewFile", MessageWay::Relay, "payload the file record, to one participant or everybody",
                  "any participant; the first announcer of an id owns it"},
    ServerMessage{"ClientFunc_DeleteVoteInfo", MessageWay::Relay, "payload the vote id, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight AllowOperateVote"},
    // Peers receive it; this program acts on it nowhere.
    ServerMessage{"ClientFunc_ReleaseVoteRes", MessageWay::Relay, "payload the vote id, to everybody",
                  "any participant"},
    ServerMessage{"ClientFunc_OtherVote", MessageWay::Relay, "payload the typed answer, to everybody",
                  "RelayedInvokeRules.h: ChairmanOrRight AllowOperateVote"},
    ServerMessage{"LayoutMode", MessageWay::BusItem, "body the layout mode, associated ChairmanMode or FollowLayout",
                  "AutoChair / ChairmanOnly"},
    ServerMessage{"NamedMeetingUser", MessageWay::BusItem, "body the reply time in seconds, associatedUserID the chairman",
                  "ChairmanOnly"},
    ServerMessage{"SyncVideoMode", MessageWay::BusItem, "body whether automatic, 0 on delete; associated ChairmanChange",
                  "ChairmanOnly"},
    ServerMessage{"ShareIE", MessageWay::BusItem, "body the address, 0 on delete (under the sharer's id)",
                  "ChairmanOrControl / Anyone"},
    ServerMessage{"ShowPage", MessageWay::BusItem, "body {m_FileID, m_curPageNum}; to everybody, or all but the sender",
                  "Anyone"},
    ServerMessage{"ZoomInfo", MessageWay::BusItem, "body {ZoomType, ZoomValue}", "Anyone"},
    ServerMessage{"SetFlashFilePlayState", MessageWay::BusItem, "body {type, pos, justUserIn}, to one or everybody",
                  "Anyone"},
    ServerMessage{"gotoStep", MessageWay::BusItem, "body {dir, idx}, associated ShowPage", "Anyone"},
    ServerMessage{"LiveUserChange", MessageWay::BusItem, "body {userID, videoID, userInfo}, 0 on delete",
                  "ChairmanOrNoChair"},
    ServerMessage{"SyncWatchVideo", MessageWay::BusItem,
                  "body {userID, videoID, userInfo}; associated SyncVideoMode or FollowVideo", "ChairmanOrNoChair"},
    ServerMessage{"playBKMusic", MessageWay::BusItem, "body bool: playing", "Anyone"},
    ServerMessage{"ShowPicture", MessageWay::BusItem, "body the picture record, under the participant's id",
                  "NamedOrChairman"},
    // The chair's own items: the hand-over's batch and chairman control.
    ServerMessage{"ChairmanChange", MessageWay::BusItem,
                  "body the new chairman's summary, associatedUserID his id; in a batch with his granted requests",
                  "ChairmanChange"},
    ServerMessage{"ChairmanMode", MessageWay::BusItem,
                  "body true (in a conference in a batch with LayoutMode), false on delete; associated ChairmanChange",
                  "AutoChair / ChairmanOnly"},
    // --- the invokes the window handles, in compare order ---
    ServerMessage{"ClientFunc_EnablePresence", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_UserIn", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_UserInList", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_MsgList", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_PubMsg", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_DelMsg", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_PubMsgMulti", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_DelMsgMulti", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"Remote_GetUserList", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_ClientProperty", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_SharpsChange", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_WBScroll", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_AddNewFile", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_DelNewFile", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_ReceiveText", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_SharpsChangeAll", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_UserOut", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_WatchBuddyVideo", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_UnWatchBuddyVideo", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_GetAVProp", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_GetAVPropACK", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_SetAVProp", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_MeetingSyncCycle", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_MoveCamera", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_DocsAll", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_AddDoc", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_PreloadPage", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_GetFileList", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_ChairmanKickOut", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_OnLaserPenInfo", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_DeleteVoteInfo", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_RemoteControl", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_SetFlashFilePlayState", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_NamedMeetingUserACK", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_FeedBack", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_GetQuestInfo", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_AnswerNewQuestion", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_StartPrize", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_GetPrize", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_SystemBroadCast", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_VoiceResponse", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_AssignUser", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_PublishProblem", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_OtherVote", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_ClearQA", MessageWay::Invoke, "relayed: [null, sender, ...]", "RelayedInvokeRules.h, else any"},
    ServerMessage{"ClientFunc_RING", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_ACTIVE", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_HANGUP", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_H323Connected", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_H323Hangup", MessageWay::Invoke, "from the server", "the server"},
    ServerMessage{"ClientFunc_H323Ringing", MessageWay::Invoke, "from the server", "the server"},
};

// Must stay usable in constant expressions and stay declared above ServerMessageNames, whose
// return type calls it for the array size. It takes the way as an ordinary parameter, which works
// there because the template passes its own constant argument. With the present table it gives 51
// for Invoke and 22 for Call; a way without rows gives 0, which is still a valid size for
// std::array.
constexpr size_t CountServerMessages(MessageWay way)
{
    // Counted in size_t, the type std::array takes for its length, so the result serves as a
    // template argument without a narrowing conversion.
    size_t count = 0;
    // The whole table is walked, with no early stop after the first run of matches, because the
    // rows of one way are not all together. For Call, the first eleven rows bring the count to 11,
    // the relayed functions leave it there, ServerFunc_SetH323Video makes it 12, and more follow
    // among the bus items and the upkeep calls. The comparison is evaluated before the addition
    // and counts as 1 when true and 0 when false.
    for (const ServerMessage& message : kServerMessages)
        count += message.way == way;
    // This number fixes the type of the list as well as its length: lists for ways with different
    // counts are different std::array types, so code that takes any of them has to be a template
    // or use auto, as kServerInvokeNames does.
    return count;
}

// The names of one way, in the list's order.
template <MessageWay Way>
constexpr std::array<std::string_view, CountServerMessages(Way)> ServerMessageNames()
{
    // The size comes from the same table and the same test on the way as the loop below, so there
    // is exactly one slot for each matching row. The slots start as empty views and each is
    // overwritten once; an empty name left in the result would mean that the count and the loop no
    // longer agree on what matches.
    std::array<std::string_view, CountServerMessages(Way)> names{};
    // The place in the result, kept apart from the place in the table because rows of other ways
    // are skipped. The first Invoke row stands far down the table but still goes to slot 0, and
    // Remote_MsgList, the fourth Invoke row, goes to slot 3.
    size_t next = 0;
    // Walking from the front keeps the names in the table's order without any sorting.
    // FindServerInvoke returns positions in this order, so walking another way would renumber the
    // invokes.
    for (const ServerMessage& message : kServerMessages) {
        // This test must select the same rows as the one in CountServerMessages. A wider test here
        // would write past the end of the array, which the compiler rejects when the list is built
        // as a constant, as kServerInvokeNames is; a narrower one would compile and leave empty
        // names at the end. The index goes up only on a match, so the slots fill without gaps.
        if (message.way == Way)
            names[next++] = message.name;
    }
    // At this point next equals the size of the array, also for a way without rows, where both are
    // 0. The array is returned by value, but it holds views, so the characters stay in the table's
    // literals and the result can be kept as a constant for the whole run.
    return names;
}

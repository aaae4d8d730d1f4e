// The door's typed methods against the calls the meeting made before it had
// one: each must put the same bytes on the wire. And the message list: every
// outgoing row is sent by some method of the door, every method's call is a
// listed row.

#include "ChairBatch.h"
#include "ChatCallArray.h"
#include "CMeetingApp.h"
#include "MediaClientRecorder.h"
#include "RtmpCommand.h"
#include "ServerDoor.h"
#include "ServerInvokeTable.h"
#include "ServerMessages.h"
#include "UserListCommand.h"
#include "UserListCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// GetRecordingClient takes no arguments, so it can reach the running fixture's recorder only
// through this global. SetUp points it at m_client and TearDown sets it back to null, so it is
// valid just while a ServerDoorTest is running.
MediaClientRecorder* g_client = nullptr;
// Installed as the application's client getter. The door under test and the hand-written calls it
// is compared with both end in the same recorder, which is what makes their bytes comparable.
CRtmpClient* GetRecordingClient()
{
    return g_client;
}

// The signed-in user whom the expected calls assume. Some expectations write 7 or "Ann" as
// literals while others ask theApp.GetLocalUserID(), so changing a value here without changing
// those literals breaks the comparisons.
struct LocalUser : ILocalUserSource
{
    // Several door methods, such as SystemBroadcast and WordBroadcast, are not given a user, yet
    // their expected record names user 7. That number has to come from this source.
    uint32_t GetLocalUserID() const override { return 7; }
    std::string GetLocalNickNameUtf8() const override { return "Ann"; }
    bool IsLocalUserAudit() const override { return false; }
};

class ServerDoorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_client = &m_client;
        // The hook must be in place before a test body runs, because the expected calls use the
        // pointer from theApp.GetRtmpClient() directly.
        theApp.m_pfnGetRtmpClient = &GetRecordingClient;
        theApp.SetLocalUserSource(&m_user);
    }
    // theApp outlives the fixture, while m_client and m_user are destroyed with it. The pointers
    // to them are therefore dropped here, before the members go, so that a later test cannot reach
    // a dead recorder or user.
    void TearDown() override
    {
        theApp.SetLocalUserSource(nullptr);
        theApp.m_pfnGetRtmpClient = nullptr;
        g_client = nullptr;
    }

    // The server calls one action makes, each as its function name and the
    // AMF0 bytes of its parameters.
    std::vector<std::pair<std::string, std::string>> Wire(const std::function<void()>& action)
    {
        // A test calls Wire many times on one recorder. Without clearing first, the second of two
        // compared runs would also hold the first run's calls, and no pair would ever match.
        m_client.ClearCalls();
        // The calls are read right after the action returns, so an action has to make its calls
        // before returning; one sent later would be missed here and wiped by the next ClearCalls.
        action();
        std::vector<std::pair<std::string, std::string>> wire;
        for (const MediaCall& call : m_client.Calls()) {
            // A fresh string for each call keeps one call's bytes out of the next. Comparing
            // encoded bytes is stricter than comparing names: in AMF0 a number, a boolean and a
            // string are encoded differently, so a body of 0 does not pass for false, nor "0" for
            // 0.
            std::string bytes;
            call.Parameters().EncodeAMF0(bytes);
            wire.emplace_back(call.FunctionName(), bytes);
        }
        return wire;
    }

    // These are held by value, so each test starts with its own empty recorder and its own user;
    // googletest builds a new fixture object for each test.
    MediaClientRecorder m_client;
    LocalUser m_user;
};

// Serves both as a participant's summary and as a plain payload for methods that pass an object
// on. Both sides of a comparison call it separately, so equal bytes depend on where the object is
// placed in the call and not on sharing one instance.
AMFVariant Summary()
{
    AMFVariant info = AMFVariant::MakeObject();
    info["UserID"] = 7u;
    info["NickName"] = "Ann";
    return info;
}

// The bw value is negative, so a conversion to unsigned on the way would change the encoded number
// and fail the comparison.
AMFVariant DeviceChoices()
{
    AMFVariant request = AMFVariant::MakeObject();
    request["cameraIndex"] = 1;
    request["bw"] = -1;
    return request;
}

AMFVariant Winner()
{
    AMFVariant winner = AMFVariant::MakeObject();
    winner["MeetBuddyID"] = 8u;
    winner["Name"] = "Bea";
    winner["isCancel"] = false;
    return winner;
}

// A call window's server function as it was sent: an empty value, then the texts.
void CallToday(const std::string& function, const std::vector<std::string>& arguments)
{
    AMFVariant parameters;
    // Slot 0 is set explicitly because the texts start at slot 1: {"27452123", "0123"} becomes an
    // empty value, "27452123", "0123". Leaving the slot out would shift what the server reads by
    // one place.
    parameters[0u] = AMFVariant();
    for (size_t i = 0; i < arguments.size(); ++i)
        parameters[i + 1] = AMFVariant(arguments[i]);
    theApp.GetRtmpClient()->Call(function, parameters);
}

// The line as a chat pane holds it before ChatCallArray::Prepare turns it into call parameters.
// Only the type and the recipient vary between the cases; the text "hello" and format "fmt" must
// match the literals in ChatLineToday.
AMFVariant TypedChatLine(int type, uint32_t to)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["message"] = "hello";
    record["messageformat"] = "fmt";
    record["messagetype"] = type;
    record["toID"] = to;
    return record;
}

// A chat line's relayed call as the window sent it, from Ann (7).
AMFVariant ChatLineToday(uint32_t to, bool save, int type)
{
    // The position is the meaning here, since the call has no keys: slot 0 is empty, 1 the client
    // function, 2 the target, 3 the save flag, 4 the text, 5 and 6 the sender's id and name, 7 the
    // type, 8 the format. Moving one push changes the bytes even when the values stay the same.
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    parameters.PushToArray(AMFVariant("ClientFunc_ReceiveText"));
    parameters.PushToArray(AMFVariant(to));
    parameters.PushToArray(AMFVariant(save));
    parameters.PushToArray(AMFVariant("hello"));
    parameters.PushToArray(AMFVariant(7u));
    parameters.PushToArray(AMFVariant("Ann"));
    parameters.PushToArray(AMFVariant(type));
    parameters.PushToArray(AMFVariant("fmt"));
    return parameters;
}

TEST_F(ServerDoorTest, EachMethodPutsTodaysBytesOnTheWire)
{
    // Built without a sender, so its calls go to the client that theApp hands out, here the
    // recorder. The last test passes its own sender instead.
    ServerDoor door;
    // Target, user 9 and body 3 sit in separate fields, so a method that swapped the user and the
    // body would show in the bytes. Its body is also reused further down as a plain payload for
    // methods that forward a value unchanged.
    const BusRecordSpec item{"ShowPage", kToEverybodyKept, 9, AMFVariant(3), "ShowPage", "ChairmanChange"};
    AMFVariant batch = AMFVariant::MakeArray();
    batch.PushToArray(theApp.BuildRemoteMsg("LockRoom", 0, 0, AMFVariant(0), "LockRoom", "ChairmanChange"));
    const ChatCallArray::Outgoing publicLine = ChatCallArray::Prepare(TypedChatLine(0, 0u), 7, "Ann", 0, false);
    // The same typed line, addressed to 0, but prepared with 1 and true as the last two arguments.
    // The expected call for it goes to 0xFFFFFFFD with the save flag set, whereas the line
    // prepared with 0 and false keeps target 0 and is not saved.
    const ChatCallArray::Outgoing liveLine = ChatCallArray::Prepare(TypedChatLine(0, 0u), 7, "Ann", 1, true);
    // A private line keeps the recipient it was typed for: 42 goes in and 42 is expected as the
    // relay's target, with type 2 in slot 7.
    const ChatCallArray::Outgoing privateLine = ChatCallArray::Prepare(TypedChatLine(2, 42u), 7, "Ann", 0, false);
    const BusRecordSpec lock{"LockRoom", 0, 0, AMFVariant(0), "LockRoom", "ChairmanChange"};
    AMFVariant shareBody = AMFVariant::MakeObject();
    shareBody["m_host"] = "127.0.0.1";
    shareBody["m_port"] = 5901;
    shareBody["m_HostID"] = 7u;
    shareBody["m_SessionID"] = "1001";
    shareBody["m_ShareType"] = 1u;
    // A plan with each step switched on. Handing it to HandOverChair gives one batch, but
    // ClearForChairHandOver makes two deletes from it, so that comparison stands after the loop,
    // which insists on one call per case.
    HandOverPlan handOver;
    handOver.userId = 7;
    handOver.userInfo = Summary();
    handOver.endSyncVideo = true;
    handOver.takeControlFrom = 3;
    handOver.grantControl = true;
    handOver.grantFloor = true;
    // Sets one clearing step and leaves the rest at their defaults, so that ClearForChairHandOver
    // makes the single call the loop requires.
    HandOverPlan endSync;
    endSync.endSyncVideo = true;
    // Asks for control to be taken from user 3 and also to be granted. The expected result of
    // ClearForChairHandOver is the delete alone; the grant belongs to HandOverChair, so the two
    // methods must not do each other's part.
    HandOverPlan takeControl;
    takeControl.takeControlFrom = 3;
    takeControl.grantControl = true;
    // With neither grant set, the hand-over batch is expected to shrink to the ChairmanChange
    // record.
    HandOverPlan chairAlone;
    chairAlone.userId = 7;
    chairAlone.userInfo = Summary();
    AMFVariant question = AMFVariant::MakeObject();
    question["id"] = 3;
    question["message"] = "why?";
    question["flag"] = "21";
    // One comparison: two actions that must leave the same recording when run through Wire. The
    // lambdas capture this test's local values by reference, so the cases cannot be kept beyond
    // the test body.
    struct Case
    {
        const char* what;
        // In the initialisers below, door still means the ServerDoor declared at the top of the
        // test; this member is reached as c.door.
        std::function<void()> door;
        // The call as the meeting made it before the door.
        std::function<void()> today;
    };
    // A new row must make exactly one call on the door's side, and its expected side should spell
    // out names, targets and bodies itself. Calling the door, or a helper the door shares, in the
    // expected side would let a mistake agree with itself.
    const Case cases[] = {
        {"presence", [&] { door.EnablePresence(); },
         [] {
             AMFVariant parameters;
             // A call without arguments still carries one empty value. The bytes of an empty
             // parameter list would differ, so this assignment is part of what is compared.
             parameters[0u] = AMFVariant();
             theApp.GetRtmpClient()->Call("ServerFunc_EnablePresence", parameters);
         }},
        // A chat pane's line, relayed to its target as the window built it.
        {"a public chat line", [&] { door.SendChatLine(publicLine.parameters); },
         [] { theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc2", ChatLineToday(0u, false, 0)); }},
        {"a public chat line of the live product, saved", [&] { door.SendChatLine(liveLine.parameters); },
         [] { theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc2", ChatLineToday(0xFFFFFFFDu, true, 0)); }},
        {"a private chat line", [&] { door.SendChatLine(privateLine.parameters); },
         [] { theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc2", ChatLineToday(42u, false, 2)); }},
        {"publish one item", [&] { door.Publish(item); },
         [&] { theApp.PubMsg(item.name, item.toID, item.associatedUserID, item.body, item.id, item.associatedMsgID); }},
        {"delete one item", [&] { door.Delete(item); },
         [&] { theApp.DelMsg(item.name, item.toID, item.associatedUserID, item.body, item.id, item.associatedMsgID); }},
        {"publish a batch", [&] { door.PublishBatch(batch); }, [&] { theApp.PubMsgMulti(batch); }},
        // The chair's batches were built record by record.
        {"chairman control on in a conference", [&] { door.SetChairmanMode(true, 0, 2); },
         [] {
             // Switching chairman control on with 0 as the second argument gives two records in
             // one batch. The mode hangs on ChairmanChange, the layout on ChairmanMode, and the
             // third argument, 2, becomes the layout's body. The order of the two records is part
             // of the bytes.
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("ChairmanMode", 0, 0, AMFVariant(true), "ChairmanMode", "ChairmanChange", 0));
             items.PushToArray(theApp.BuildRemoteMsg("LayoutMode", 0, 0, AMFVariant(2), "LayoutMode", "ChairmanMode", 0));
             theApp.PubMsgMulti(items);
         }},
        {"chairman control on in a live meeting", [&] { door.SetChairmanMode(true, 1, 2); },
         [] {
             // With 1 as the second argument the layout record is left out although the method is
             // still given layout 2. The remaining record still travels as a batch, not as a
             // single publish.
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("ChairmanMode", 0, 0, AMFVariant(true), "ChairmanMode", "ChairmanChange", 0));
             theApp.PubMsgMulti(items);
         }},
        {"chairman control off", [&] { door.SetChairmanMode(false, 0, 2); },
         [] { theApp.DelMsg("ChairmanMode", 0, 0, AMFVariant(false), "ChairmanMode", "ChairmanChange"); }},
        // The hand-over's records were built by name beside the door.
        {"the manual synchronised video ends before the hand-over", [&] { door.ClearForChairHandOver(endSync); },
         [] { theApp.DelMsg("SyncVideoMode", kToEverybodyKept, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange"); }},
        {"control is taken from its holder before the hand-over", [&] { door.ClearForChairHandOver(takeControl); },
         [] { theApp.DelMsg("RequestControl", kToEverybodyKept, 3, AMFVariant(0), "RequestControl3", std::string()); }},
        {"hand over the chair, granting both requests", [&] { door.HandOverChair(handOver); },
         [] {
             // The order is chair, control, floor, all for user 7. Each request's id is its name
             // followed by the user's id, so user 7 gives "RequestControl7" and "RequestSpeak7",
             // while the chair's id is just its name.
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("ChairmanChange", kToEverybodyKept, 7, Summary(), "ChairmanChange", "", 0));
             // The first argument of RequestBody is true for a control request and false for a
             // floor request, and the second is true in both because the hand-over grants them.
             // Mixing up the first one gives the wrong body for the item.
             items.PushToArray(theApp.BuildRemoteMsg("RequestControl", kToEverybodyKept, 7, RequestBody(true, true, Summary()),
                                                     "RequestControl7", "", 0));
             items.PushToArray(theApp.BuildRemoteMsg("RequestSpeak", kToEverybodyKept, 7, RequestBody(false, true, Summary()),
                                                     "RequestSpeak7", "", 0));
             theApp.PubMsgMulti(items);
         }},
        {"hand over the chair alone", [&] { door.HandOverChair(chairAlone); },
         [] {
             // Even a single record goes out through PubMsgMulti. A door that fell back to PubMsg
             // for one record would call a different server function and fail on the name.
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("ChairmanChange", kToEverybodyKept, 7, Summary(), "ChairmanChange", "", 0));
             theApp.PubMsgMulti(items);
         }},
        // The top bar's speak button published these itself.
        {"ask for the floor", [&] { door.RequestFloor(7, false, Summary()); },
         [] {
             // The method's second argument ends up as the second argument of RequestBody: false
             // here for an ordinary participant, true in the chairman's case below. The id, the
             // target and the summary are the same in both.
             theApp.PubMsg("RequestSpeak", kToEverybodyKept, 7, RequestBody(false, false, Summary()), "RequestSpeak7",
                           std::string(), 0);
         }},
        {"the chairman asks for the floor", [&] { door.RequestFloor(7, true, Summary()); },
         [] {
             theApp.PubMsg("RequestSpeak", kToEverybodyKept, 7, RequestBody(false, true, Summary()), "RequestSpeak7",
                           std::string(), 0);
         }},
        {"withdraw from the floor", [&] { door.WithdrawFloor(7); },
         [] { theApp.DelMsg("RequestSpeak", kToEverybodyKept, 7, AMFVariant(false), "RequestSpeak7", std::string()); }},
        {"drop a speaker", [&] { door.DropFromFloor(9); },
         [] { theApp.DelMsg("RequestSpeak", kToEverybodyKept, 9, AMFVariant(true), "RequestSpeak9", std::string()); }},
        // The chairman menu's lock published and deleted these itself.
        {"lock the room", [&] { door.SetRoomLocked(true); },
         [&] { theApp.PubMsg(lock.name, lock.toID, lock.associatedUserID, lock.body, lock.id, lock.associatedMsgID, 0); }},
        {"open the room", [&] { door.SetRoomLocked(false); },
         [&] { theApp.DelMsg(lock.name, lock.toID, lock.associatedUserID, lock.body, lock.id, lock.associatedMsgID); }},
        // The top bar's chairman menu and the web-base dialog published these themselves.
        {"show the web users", [&] { door.ShowWebUserList(true); },
         [] { theApp.PubMsg("ShowUserList", 0, 0, AMFVariant(theApp.GetLocalUserID()), std::string(), std::string(), 0); }},
        {"hide the web users", [&] { door.ShowWebUserList(false); },
         [] { theApp.DelMsg("ShowUserList", 0, 0, AMFVariant(theApp.GetLocalUserID()), std::string(), std::string()); }},
        {"show the people count", [&] { door.ShowMeetingPeopleCount(true); },
         [] {
             // ShowMeetingPeopleCount is given only on or off, yet the body is the local user's
             // id, 7 here, so the door has to look it up itself. The associated user stays 0; the
             // id goes in the body alone.
             theApp.PubMsg("ShowMeetingPeopleCount", 0, 0, AMFVariant(theApp.GetLocalUserID()), std::string(),
                           std::string(), 0);
         }},
        {"hide the people count", [&] { door.ShowMeetingPeopleCount(false); },
         [] {
             // The withdrawal repeats the local user's id as its body instead of sending false or
             // 0, and leaves the item id empty just as the publishing call does.
             theApp.DelMsg("ShowMeetingPeopleCount", 0, 0, AMFVariant(theApp.GetLocalUserID()), std::string(),
                           std::string());
         }},
        {"questions to the active participant off", [&] { door.SetAutoPushQuestions(false); },
         [] {
             // Switching this off is a publish with the body false, not a delete. Turning it into
             // a delete, as the room lock and the chairman mode do for off, would change the
             // server function.
             theApp.PubMsg("AutoSendProblemToActiveUser", 0, 0, AMFVariant(false), std::string(), std::string(), 0);
         }},
        {"the web base count", [&] { door.SetWebBaseCount("0"); },
         [] {
             // The count travels as the text "0", which AMF0 encodes differently from the number
             // 0. Here the local user's id stands in the associated-user place, unlike in the two
             // toggles above, where it is the body.
             theApp.PubMsg("SetWebBaseCount", 0, theApp.GetLocalUserID(), AMFVariant(std::string("0")), std::string(),
                           std::string(), 0);
         }},
        // The dial pad and the H.323 window sent an empty value, then their texts.
        {"dial", [&] { door.MakePhoneCall("27452123", "0123"); },
         [] { CallToday("ServerFunc_MakeCall", {"27452123", "0123"}); }},
        {"hang up the telephone", [&] { door.HangUpPhoneCall("27452123"); },
         [] { CallToday("ServerFunc_HangUp", {"27452123"}); }},
        {"call an H.323 address", [&] { door.MakeH323Call("h323:room@10.0.0.5"); },
         [] { CallToday("ServerFunc_MakeCallH323", {"h323:room@10.0.0.5"}); }},
        {"hang up the H.323 call", [&] { door.HangUpH323Call("h323:room@10.0.0.5"); },
         [] { CallToday("ServerFunc_HangUpH323", {"h323:room@10.0.0.5"}); }},
        // The participant list sent this as a call it named itself.
        {"show an H.323 callee's video", [&] { door.ShowH323Video(9); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             // The callee's id is a number in slot 1, unlike the dial and hang-up calls, whose
             // arguments are texts.
             parameters[1u] = 9u;
             theApp.GetRtmpClient()->Call("ServerFunc_SetH323Video", parameters);
         }},
        // The prize set-up sent these through its own sender.
        {"start the draw", [&] { door.StartPrizeDraw(); },
         [] {
             // A relay without an argument has three slots: empty, the client function, the target
             // 0. It is written out because an extra empty fourth slot would already be a
             // different call.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_StartPrize";
             parameters[2u] = 0;
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        {"announce the winner", [&] { door.AnnouncePrizeResult(Winner()); },
         [] { theApp.CallClientFunc("ClientFunc_GetPrize", 0, Winner()); }},
        // The video toolbar, the camera bar and the video window's menu sent these themselves.
        {"announce the main video", [&] { door.PublishMainVideo(9, 1, true); },
         [] { theApp.PubMsg("MainVideoId", 0, 9, AMFVariant(1u), "MainVideoId", "SyncVideoMode", 0); }},
        {"withdraw the main video", [&] { door.PublishMainVideo(9, 1, false); },
         [] { theApp.DelMsg("MainVideoId", 0, 9, AMFVariant(1u), "MainVideoId", "SyncVideoMode"); }},
        {"move another's camera", [&] { door.MoveCamera(9, 3); },
         [] { theApp.CallClientFunc("ClientFunc_MoveCamera", 9, AMFVariant(int32_t(3))); }},
        {"another's devices", [&] { door.SetRemoteDevices(9, DeviceChoices()); },
         [] { theApp.CallClientFunc("ClientFunc_SetAVProp", 9, DeviceChoices()); }},
        {"allow camera control", [&] { door.SetClientProperty("m_AllowVideoControl", AMFVariant(true)); },
         [] {
             // A property change sends the name and then the value as two separate slots, so the
             // value keeps its own type: a boolean here, a number for m_AudioStatus and a text for
             // m_NickName.
             AMFVariant parameters = AMFVariant::MakeArray();
             parameters.PushToArray(AMFVariant());
             parameters.PushToArray(AMFVariant("m_AllowVideoControl"));
             parameters.PushToArray(AMFVariant(true));
             theApp.GetRtmpClient()->Call("ServerFunc_SetClientProperty", parameters);
         }},
        // The sharing page and the window's share toggle sent these through the application.
        {"announce the own share", [&] { door.AnnounceAppShare(7, shareBody); },
         [&] { theApp.PubMsg("StartAppShare", 0, 7, shareBody, std::string(), std::string(), 0); }},
        {"withdraw the own share", [&] { door.WithdrawAppShare(7); },
         [] { theApp.DelMsg("StartAppShare", 0, 7, AMFVariant(0), std::string(), std::string()); }},
        {"give control", [&] { door.RelayRemoteControl(9, false); },
         [] { theApp.CallClientFunc("ClientFunc_RemoteControl", 9, AMFVariant(false)); }},
        {"take control back", [&] { door.RelayRemoteControl(9, true); },
         [] { theApp.CallClientFunc("ClientFunc_RemoteControl", 9, AMFVariant(true)); }},
        // The whiteboard's movie calls, as the window made them.
        {"a whiteboard change", [&] { door.SendWhiteboardChange(item.body); },
         [&] { theApp.GetRtmpClient()->Call("ServerFunc_WBChange", MakeCallParameters({item.body})); }},
        {"the laser pointer", [&] { door.RelayLaserPointer(AMFVariant("10,20")); },
         [] { theApp.CallClientFunc("ClientFunc_OnLaserPenInfo", 0, AMFVariant("10,20")); }},
        {"the whiteboard's scroll", [&] { door.RelayWhiteboardScroll(40, 80.5); },
         [] {
             // The two scroll values follow the target as separate slots, not wrapped in an object
             // or array, and the whole number 40 must arrive as the same number as 40.0.
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc",
                                          MakeCallParameters({"ClientFunc_WBScroll", 0u, 40.0, 80.5}));
         }},
        // The questions page's calls went through the application object.
        {"publish a question", [&] { door.PublishQuestion(question); },
         [&] { theApp.CallClientFunc("ClientFunc_PublishProblem", 0, question); }},
        {"push a question", [&] { door.PushQuestion(question); },
         [&] { theApp.CallClientFunc("ClientFunc_GetQuestInfo", 0xFFFFFFFD, question); }},
        {"assign an answerer", [&] { door.AssignAnswerer(9, 3); },
         [] {
             // The receiver finds these values by key, so the spelling counts, including the
             // capitals in "userID" and the lack of them in "chatid". The arguments 9 and 3 must
             // land in that order.
             AMFVariant record = AMFVariant::MakeObject();
             record["userID"] = 9u;
             record["chatid"] = 3;
             theApp.CallClientFunc("ClientFunc_AssignUser", 0, record);
         }},
        {"mark a voice answer", [&] { door.SendVoiceResponse(3, "11"); },
         [] {
             AMFVariant record = AMFVariant::MakeObject();
             record["id"] = 3;
             // The flag stays a text while the id beside it is a number; sending 11 as a number
             // would give different bytes.
             record["flag"] = "11";
             theApp.CallClientFunc("ClientFunc_VoiceResponse", 0, record);
         }},
        {"clear the questions", [&] { door.SendClearQuestions(0); },
         [] { theApp.CallClientFunc("ClientFunc_ClearQA", 0, AMFVariant(0u)); }},
        // The vote page published and removed these itself.
        {"start a vote of two minutes", [&] { door.StartBallot(12, 120); },
         [] { theApp.PubMsg("BeginBallot", 0, 0, AMFVariant(12u), "", "", 120); }},
        {"start an unlimited vote", [&] { door.StartBallot(12, 0); },
         [] { theApp.PubMsg("BeginBallot", 0, 0, AMFVariant(12u), "", "", 0); }},
        {"stop a vote", [&] { door.EndBallot(12); }, [] { theApp.DelMsg("BeginBallot", 0, 0, AMFVariant(12u), "", ""); }},
        // The broadcast dialogs' sends, as the application object made them.
        {"system broadcast kept for later joiners", [&] { door.SystemBroadcast("注意", true); },
         [] { theApp.PubMsg("SystemBroadCast", 0, 7, AMFVariant("注意"), std::string(), std::string(), 0); }},
        {"system broadcast to those present", [&] { door.SystemBroadcast("注意", false); },
         [] { theApp.CallClientFunc("ClientFunc_SystemBroadCast", 0, AMFVariant("注意")); }},
        {"a shared file is gone", [&] { door.AnnounceFileDeleted(Summary()); },
         [] { theApp.CallClientFunc("ClientFunc_DelNewFile", 0, Summary()); }},
        // The window's and the panels' own sends before they went through here.
        {"watching a camera", [&] { door.TellOwnerWatched(9, 0); },
         [] { theApp.CallClientFunc("ClientFunc_WatchBuddyVideo", 9, AMFVariant(0)); }},
        {"no longer watching camera 1", [&] { door.TellOwnerUnwatched(9, 1); },
         [] { theApp.CallClientFunc("ClientFunc_UnWatchBuddyVideo", 9, AMFVariant(1u)); }},
        {"the earlier login goes", [&] { door.KickOut(9, 2); },
         [] { theApp.CallClientFunc("ClientFunc_ChairmanKickOut", 9, AMFVariant(2)); }},
        {"device report", [&] { door.AnswerDeviceReport(9, Summary()); },
         [] { theApp.CallClientFunc("ClientFunc_GetAVPropACK", 9, Summary()); }},
        {"a saved answer", [&] { door.RelayNewAnswer(Summary()); },
         [] { theApp.CallClientFunc("ClientFunc_AnswerNewQuestion", 0, Summary()); }},
        {"a question to the chairman", [&] { door.SendQuestionTo(9, question); },
         [&] { theApp.CallClientFunc("ClientFunc_GetQuestInfo", 9, question); }},
        {"the votes changed", [&] { door.AnnounceVotesChanged(); },
         [] {
             // The announcement carries no details: target 0 and nothing after it, so the relay
             // ends at slot 2.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_GetVoteInfo";
             parameters[2u] = 0;
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        {"a right", [&] { door.PublishRight("AllowRecord", Summary()); },
         [] { theApp.PubMsg("AllowRecord", 0, 0, Summary(), std::string(), std::string(), 0); }},
        {"word broadcast line", [&] { door.WordBroadcast("line 1"); },
         [] { theApp.PubMsg("WordBroadCast", 0, 7, AMFVariant("line 1"), std::string(), std::string(), 0); }},
        {"the own new name", [&] { door.AnnounceNickName("Anna | 2"); },
         [] {
             // The new name is sent as an ordinary property change, so AnnounceNickName must give
             // what SetClientProperty would for "m_NickName". The text, including the bar and the
             // number in it, passes through unchanged.
             AMFVariant parameters = AMFVariant::MakeArray();
             parameters.PushToArray(AMFVariant());
             parameters.PushToArray(AMFVariant("m_NickName"));
             parameters.PushToArray(AMFVariant("Anna | 2"));
             theApp.GetRtmpClient()->Call("ServerFunc_SetClientProperty", parameters);
         }},
        // The roll call's countdown sent this itself.
        {"report present to the chairman", [&] { door.AnswerRollCall(8); },
         [] {
             // The answer goes to user 8 and holds no argument after the target; the person
             // answering is not named in the parameters.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_NamedMeetingUserACK";
             parameters[2u] = 8u;
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        // The leaving chairman of a live meeting sent these through the application and the client.
        {"the live state", [&] { door.AnnounceLiveState(2); },
         [] { theApp.PubMsg("StartLiveMeeting", 0, 0, AMFVariant(2), std::string(), std::string(), 0); }},
        {"the bus to the media server", [&] { door.PushMessages(); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             // PushMessages takes no argument, but the call still carries a 0 after the empty
             // value. Removing it as unneeded would change the bytes.
             parameters[1u] = 0;
             theApp.GetRtmpClient()->Call("Remote_PushMsgs", parameters);
         }},
        {"recording announced", [&] { door.AnnounceServerRecording(true); },
         [] { theApp.PubMsg("StartRecording", 0, 0, AMFVariant(1), std::string(), std::string(), 0); }},
        {"recording withdrawn", [&] { door.AnnounceServerRecording(false); },
         [] { theApp.DelMsg("StartRecording", 0, 0, AMFVariant(0)); }},
        {"start recording on the server", [&] { door.StartServerRecording(item.body); },
         [&] {
             // The settings object is placed in slot 1 as it was given. The case uses the plain
             // number 3 from item.body, which is enough to show that the door neither wraps nor
             // alters it.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = item.body;
             theApp.GetRtmpClient()->Call("Remote_StartRecord", parameters);
         }},
        {"stop recording on the server", [&] { door.StopServerRecording(); },
         [] {
             AMFVariant stop;
             stop[0u] = AMFVariant();
             // Stopping has nothing to pass on, yet a 0 fills the slot that holds the settings
             // when recording starts.
             stop[1u] = 0;
             theApp.GetRtmpClient()->Call("Remote_StopRecord", stop);
         }},
        {"follow the layout", [&] { door.FollowLayout(true, 2); },
         [] {
             // Following is switched on with the body 0, while switching it off deletes the item
             // with the body false. AMF0 keeps a number and a boolean apart, so the two must not
             // be made uniform.
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("FollowLayout", 0, 0, AMFVariant(0), "FollowLayout", "ChairmanChange", 0));
             // The layout belongs to FollowLayout here, where the chairman-control batch ties it
             // to ChairmanMode. The last text of the record is the sole difference between the two
             // LayoutMode records, both with layout 2.
             items.PushToArray(theApp.BuildRemoteMsg("LayoutMode", 0, 0, AMFVariant(2), "LayoutMode", "FollowLayout", 0));
             theApp.PubMsgMulti(items);
         }},
        {"stop following the layout", [&] { door.FollowLayout(false, 2); },
         [] { theApp.DelMsg("FollowLayout", 0, 0, AMFVariant(false), "FollowLayout", "ChairmanChange"); }},
        {"follow the video", [&] { door.FollowVideo(true); },
         [] { theApp.PubMsg("FollowVideo", 0, 0, AMFVariant(true), "FollowVideo", "ChairmanChange", 0); }},
        {"stop following the video", [&] { door.FollowVideo(false); },
         [] { theApp.DelMsg("FollowVideo", 0, 0, AMFVariant(false), "FollowVideo", "ChairmanChange"); }},
        // The recorded-meeting page's start and stop.
        {"play a recording for everybody", [&] { door.PlayRecording(9); },
         [] { theApp.PubMsg("VODPlayerMsg", 0, 0, AMFVariant(int32_t(9)), "", "", 0); }},
        {"stop the recording", [&] { door.StopRecordingPlayer(); },
         [] { theApp.DelMsg("VODPlayerMsg", 0, 0, AMFVariant(), "", ""); }},
        // The window's timers, join and roster steps called the client themselves.
        {"heartbeat", [&] { door.Heartbeat(); },
         [] {
             // The smallest call in the list: one empty value and nothing else.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             theApp.GetRtmpClient()->Call("ServerFunc_Heart", parameters);
         }},
        {"the web users' list", [&] { door.RequestWebUserList(); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             // The number is 1 here, while the document request below sends 0 in the same place.
             parameters[1u] = 1;
             theApp.GetRtmpClient()->Call("Remote_GetUserList", parameters);
         }},
        {"the whiteboard's documents", [&] { door.RequestWhiteboardDocuments(); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = 0;
             theApp.GetRtmpClient()->Call("ServerFunc_WBRequestDocs", parameters);
         }},
        {"the whiteboard's drawings", [&] { door.RequestWhiteboardShapes(7); },
         [] {
             const uint32_t id = 7;
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = id;
             theApp.GetRtmpClient()->Call("ServerFunc_WBRequestSharps", parameters);
         }},
        {"a new whiteboard page", [&] { door.AddWhiteboardPage(); },
         [] { theApp.GetRtmpClient()->Call("ServerFunc_WBAddDoc", MakeCallParameters({})); }},
        {"the own audio status", [&] { door.SetClientProperty("m_AudioStatus", AMFVariant(1u)); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "m_AudioStatus";
             parameters[2u] = static_cast<uint32_t>(1);
             theApp.GetRtmpClient()->Call("ServerFunc_SetClientProperty", parameters);
         }},
        {"the own cameras", [&] { door.SetClientProperties(Summary()); },
         [] {
             // Several properties go as one object in slot 1, under a server function of its own,
             // instead of as name and value pairs spread over the slots.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = Summary();
             theApp.GetRtmpClient()->Call("ServerFunc_SetClientPropertyMulti", parameters);
         }},
        {"ask for another's devices", [&] { door.RequestDeviceReport(9); },
         [] {
             // This asks user 9 for a report and needs nothing beyond the target. The reply is a
             // relay of its own, ClientFunc_GetAVPropACK, covered by the device report case above.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_GetAVProp";
             parameters[2u] = static_cast<uint32_t>(9);
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        {"everybody steps the cycle", [&] { door.RelaySyncCycle(); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_MeetingSyncCycle";
             parameters[2u] = 0;
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        {"a slide to load ahead", [&] { door.RelayPreloadPage(item.body); },
         [&] {
             // When a relay has an argument it stands in slot 3, after the target. Compare the
             // cycle step above, which ends at slot 2.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = "ClientFunc_PreloadPage";
             parameters[2u] = 0;
             parameters[3u] = item.body;
             theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc", parameters);
         }},
        {"a file offered", [&] { door.OfferFile(9, Summary()); },
         [] { theApp.CallClientFunc("ClientFunc_AddNewFile", 9, Summary()); }},
        // The layout menu and the top bar's chairman commands published these through the application.
        {"the chairman's layout", [&] { door.PublishLayoutMode(3, LayoutFollowers::ChairmanControl); },
         [] { theApp.PubMsg("LayoutMode", 0, 0, AMFVariant(3), "LayoutMode", "ChairmanMode", 0); }},
        {"the layout of those who follow it", [&] { door.PublishLayoutMode(1, LayoutFollowers::FollowLayout); },
         [] { theApp.PubMsg("LayoutMode", 0, 0, AMFVariant(1), "LayoutMode", "FollowLayout", 0); }},
        {"a roll call", [&] { door.StartRollCall(7, 30); },
         [] { theApp.PubMsg("NamedMeetingUser", 0, 7, AMFVariant(30), std::string(), std::string(), 0); }},
        {"synchronised video, automatic", [&] { door.SetSyncVideoMode(true, true); },
         [] { theApp.PubMsg("SyncVideoMode", 0, 0, AMFVariant(true), "SyncVideoMode", "ChairmanChange", 0); }},
        {"synchronised video off", [&] { door.SetSyncVideoMode(false, true); },
         [] { theApp.DelMsg("SyncVideoMode", 0, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange"); }},
        // The window's control and operate requests went through its own bus sender.
        {"ask for control", [&] { door.RequestControl(7, true, Summary()); },
         [] {
             // This expected side builds its record with RequestRecord and RequestBody, so it pins
             // the arguments and not the spelling of the id. The literal ids such as
             // "RequestControl7" are checked in the hand-over case and in the participant list
             // test below.
             const BusRecordSpec spec = RequestRecord("RequestControl", 7, RequestBody(true, true, Summary()));
             theApp.PubMsg(spec.name, spec.toID, spec.associatedUserID, spec.body, spec.id, spec.associatedMsgID, 0);
         }},
        {"withdraw the control request", [&] { door.WithdrawControl(7); },
         [] {
             // Withdrawing one's own request deletes it with the body false. Taking control back
             // from somebody else, next, is the same delete with the body 0, so the two methods
             // cannot simply share one body.
             const BusRecordSpec spec = RequestRecord("RequestControl", 7, AMFVariant(false));
             theApp.DelMsg(spec.name, spec.toID, spec.associatedUserID, spec.body, spec.id, spec.associatedMsgID);
         }},
        {"take control back", [&] { door.TakeControlBack(9); },
         [] {
             // The record is the one of user 9, from whom control is taken, and not that of the
             // local user 7.
             const BusRecordSpec spec = RequestRecord("RequestControl", 9, AMFVariant(0));
             theApp.DelMsg(spec.name, spec.toID, spec.associatedUserID, spec.body, spec.id, spec.associatedMsgID);
         }},
        {"ask to operate", [&] { door.RequestOperate(7, false, Summary()); },
         [] {
             // The first argument of RequestBody is true for operate as it is for control; the
             // false is the method's own second argument passed on.
             const BusRecordSpec spec = RequestRecord("RequestOperate", 7, RequestBody(true, false, Summary()));
             theApp.PubMsg(spec.name, spec.toID, spec.associatedUserID, spec.body, spec.id, spec.associatedMsgID, 0);
         }},
        {"withdraw the operate request", [&] { door.WithdrawOperate(7); },
         [] {
             const BusRecordSpec spec = RequestRecord("RequestOperate", 7, AMFVariant(false));
             theApp.DelMsg(spec.name, spec.toID, spec.associatedUserID, spec.body, spec.id, spec.associatedMsgID);
         }},
        // The vote page's calls through the application object.
        {"a vote deleted", [&] { door.AnnounceVoteDeleted(12); },
         [] { theApp.CallClientFunc("ClientFunc_DeleteVoteInfo", 0, AMFVariant(12u)); }},
        {"a vote's result released", [&] { door.ReleaseVoteResult(12); },
         [] { theApp.CallClientFunc("ClientFunc_ReleaseVoteRes", 0, AMFVariant(12u)); }},
        {"an answer outside the ballot", [&] { door.SendOtherVote("其他"); },
         [] { theApp.CallClientFunc("ClientFunc_OtherVote", 0, AMFVariant("其他")); }},
        // The data area's, the live meeting's and the window's items, named where they were sent.
        {"share a web page", [&] { door.ShareWebPage(7, "http://a/"); },
         [] { theApp.PubMsg("ShareIE", 0, 7, AMFVariant(std::string("http://a/")), "ShareIE", "", 0); }},
        {"withdraw the web page", [&] { door.WithdrawWebPage(7); },
         [] { theApp.DelMsg("ShareIE", 0, 7, AMFVariant(0), "", ""); }},
        {"the whiteboard's page", [&] { door.ShowWhiteboardPage(Summary()); },
         [] { theApp.PubMsg("ShowPage", 0, 0, Summary(), "ShowPage", "", 0); }},
        {"a chosen page", [&] { door.ShowChosenPage(Summary()); },
         [] { theApp.PubMsg("ShowPage", 0, 0, Summary(), std::string(), std::string(), 0); }},
        {"an uploaded page", [&] { door.ShowUploadedPage(Summary()); },
         [] { theApp.PubMsg("ShowPage", 0xFFFFFFFE, 0, Summary(), std::string(), std::string(), 0); }},
        {"the zoom", [&] { door.PublishZoom(Summary()); },
         [] { theApp.PubMsg("ZoomInfo", 0, 0, Summary(), "ZoomInfo", "", 0); }},
        {"a media file's state", [&] { door.PublishMediaState(9, 7, Summary()); },
         [] { theApp.PubMsg("SetFlashFilePlayState", 9, 7, Summary(), "SetFlashFilePlayState", "", 0); }},
        {"an animation step", [&] { door.PublishStep(Summary()); },
         [] { theApp.PubMsg("gotoStep", 0, 0, Summary(), "gotoStep", "ShowPage", 0); }},
        {"the live user", [&] { door.AnnounceLiveUser(9, Summary()); },
         [] { theApp.PubMsg("LiveUserChange", 0, 9, Summary(), "", "", 0); }},
        {"no live user", [&] { door.WithdrawLiveUser(9); },
         [] { theApp.DelMsg("LiveUserChange", 0, 9, AMFVariant(0), "", ""); }},
        {"the live state withdrawn", [&] { door.WithdrawLiveState(); },
         [] { theApp.DelMsg("StartLiveMeeting", 0, 0, AMFVariant(0), "", ""); }},
        // The video windows built the watch item's id and named the mode it belongs to.
        {"a camera everybody watches in synchronised video",
         [&] { door.AnnounceSyncWatch(9, 0, Summary(), SyncWatchMode::SyncVideo); },
         [] { theApp.PubMsg("SyncWatchVideo", 0, 9, Summary(), "SyncWatchVideo9-0", "SyncVideoMode", 0); }},
        {"a camera everybody watches while following the video",
         [&] { door.AnnounceSyncWatch(1, 10000, Summary(), SyncWatchMode::FollowVideo); },
         [] { theApp.PubMsg("SyncWatchVideo", 0, 1, Summary(), "SyncWatchVideo1-10000", "FollowVideo", 0); }},
        {"that camera no longer, in synchronised video",
         [&] { door.WithdrawSyncWatch(11000, 0, Summary(), SyncWatchMode::SyncVideo); },
         [] { theApp.DelMsg("SyncWatchVideo", 0, 11000, Summary(), "SyncWatchVideo11000-0", "SyncVideoMode"); }},
        {"that camera no longer, following the video",
         [&] { door.WithdrawSyncWatch(9, 2, Summary(), SyncWatchMode::FollowVideo); },
         [] { theApp.DelMsg("SyncWatchVideo", 0, 9, Summary(), "SyncWatchVideo9-2", "FollowVideo"); }},
        {"music stops", [&] { door.SetBackgroundMusic(false); },
         [] { theApp.PubMsg("playBKMusic", 0, 0, AMFVariant(false), "playBKMusic", "", 0); }},
        {"the roll call ends", [&] { door.EndRollCall(7); },
         [] { theApp.DelMsg("NamedMeetingUser", 0, 7, AMFVariant(0), "", ""); }},
        {"the own picture", [&] { door.ShowPicture(7, Summary()); },
         [] { theApp.PubMsg("ShowPicture", 0, 7, Summary(), "ShowPicture7", std::string(), 0); }},
        {"the own picture withdrawn", [&] { door.WithdrawPicture(7); },
         [] { theApp.DelMsg("ShowPicture", 0, 7, AMFVariant(0), "ShowPicture7", std::string()); }},
    };
    for (const Case& c : cases) {
        // The door's calls are copied out before the expected ones are recorded, because the next
        // Wire clears the recorder.
        const auto sent = Wire(c.door);
        // Two empty recordings would compare equal, so a method that sent nothing could pass next
        // to an expected side that also failed to send. Requiring one call rules that out. Being
        // an ASSERT, a miss here ends the test and leaves the later cases unchecked.
        ASSERT_EQ(sent.size(), 1u) << c.what;
        // An EXPECT lets the remaining cases run, so one run shows each mismatch, named by its
        // what text.
        EXPECT_EQ(sent, Wire(c.today)) << c.what;
    }
    // Both deletes before a hand-over, in the order they always went.
    EXPECT_EQ(Wire([&] { door.ClearForChairHandOver(handOver); }), Wire([] {
                  // Wire keeps the calls in the order they were made, so sending these two deletes
                  // the other way round fails the comparison. The control item's id is built from
                  // takeControlFrom, 3, and not from the new chair's id, 7.
                  theApp.DelMsg("SyncVideoMode", kToEverybodyKept, 0, AMFVariant(0), "SyncVideoMode", "ChairmanChange");
                  theApp.DelMsg("RequestControl", kToEverybodyKept, 3, AMFVariant(0), "RequestControl3", std::string());
              }));
}

// Needs neither fixture nor client, since the id comes from a static function. Two cameras with
// one id would be one item on the bus, so withdrawing one of them could take away the other.
TEST(SyncWatchItemIdTest, IdsOfDifferentCamerasNeverCollide)
{
    EXPECT_EQ(ServerDoor::SyncWatchItemId(12, 0), "SyncWatchVideo12-0");
    // Concatenated without a separator, these pairs gave the same id.
    const std::vector<std::pair<uint32_t, int>> pairs = {{1, 10000}, {11000, 0}, {1, 10}, {11, 0}, {110, 0}};
    // Without the dash, user 1 with camera 10000 and user 11000 with camera 0 would both read
    // "110000", and 1 with 10 and 11 with 0 would both read "110". With it they become "1-10000"
    // and "11000-0", "1-10" and "11-0".
    std::set<std::string> ids;
    for (const auto& [user, camera] : pairs)
        ids.insert(ServerDoor::SyncWatchItemId(user, camera));
    // The set keeps one copy of equal ids, so it reaches five entries only when the five ids all
    // differ.
    EXPECT_EQ(ids.size(), pairs.size());
}

// The participant list's commands, each against the records and calls the
// list sent before the door built them: a granted request is forced and
// carries the participant's summary, a withdrawn one carries the body its
// receivers read (true: the floor dropped to make room).
TEST_F(ServerDoorTest, EachUserListCommandPutsTodaysBytesOnTheWire)
{
    ServerDoor door;
    // The target is written as a number here, so these cases also hold the value itself in place
    // if the named constant used elsewhere is changed.
    constexpr uint32_t kAll = 0xFFFFFFFF;
    // The floor's body has no status entry, while the body shared by control and operate below
    // starts with one. Both are spelled out key by key, so they check the bodies without relying
    // on RequestBody.
    AMFVariant floorGrant = AMFVariant::MakeObject();
    floorGrant["force"] = true;
    floorGrant["userInfo"] = Summary();
    AMFVariant statusGrant = AMFVariant::MakeObject();
    statusGrant["status"] = 1;
    statusGrant["force"] = true;
    statusGrant["userInfo"] = Summary();
    // One menu command on participant 9. The command, the tick and the kind of participant
    // together decide what is sent.
    struct Case
    {
        const char* what;
        int command;
        // The tick the menu item had when it was chosen: unticked means the right is being given,
        // so a record is published, and ticked means it is being taken, so the record is deleted.
        bool wasChecked;
        // Decides what sending away means: 0 gives a relayed kick-out to the participant, 3 hangs
        // up a telephone callee and 4 hangs up an H.323 callee.
        int runtimeType;
        // False for somebody who has already left the list. The kick-out case with it expects no
        // call at all.
        bool inTable;
        // The calls as the list made them; none for a command that only asks the window.
        std::function<void()> today;
    };
    // The bodies of the deletes differ on purpose: taking the floor sends true, taking control or
    // operate sends false. The kick-out carries 1 here, while the case for an earlier login in the
    // previous test passes 2 to KickOut.
    const Case cases[] = {
        {"give the floor", ID_USERLIST_SPEAK, false, 0, true,
         [&] { theApp.PubMsg("RequestSpeak", kAll, 9, floorGrant, "RequestSpeak9", std::string(), 0); }},
        {"take the floor", ID_USERLIST_SPEAK, true, 0, true,
         [] { theApp.DelMsg("RequestSpeak", kAll, 9, AMFVariant(true), "RequestSpeak9", std::string()); }},
        {"give control", ID_USERLIST_CONTROL, false, 0, true,
         [&] { theApp.PubMsg("RequestControl", kAll, 9, statusGrant, "RequestControl9", std::string(), 0); }},
        {"take control", ID_USERLIST_CONTROL, true, 0, true,
         [] { theApp.DelMsg("RequestControl", kAll, 9, AMFVariant(false), "RequestControl9", std::string()); }},
        {"give operate", ID_USERLIST_OPERATE, false, 0, true,
         [&] { theApp.PubMsg("RequestOperate", kAll, 9, statusGrant, "RequestOperate9", std::string(), 0); }},
        {"take operate", ID_USERLIST_OPERATE, true, 0, true,
         [] { theApp.DelMsg("RequestOperate", kAll, 9, AMFVariant(false), "RequestOperate9", std::string()); }},
        {"send away", ID_USERLIST_KICKOUT, false, 0, true,
         [] { theApp.CallClientFunc("ClientFunc_ChairmanKickOut", 9, AMFVariant(1)); }},
        {"hang up a telephone callee", ID_USERLIST_KICKOUT, false, 3, true,
         [] { CallToday("ServerFunc_HangUp", {"2745"}); }},
        {"hang up an H.323 callee", ID_USERLIST_KICKOUT, false, 4, true,
         [] { CallToday("ServerFunc_HangUpH323", {"2745"}); }},
        {"an H.323 callee's video", ID_USERLIST_H323_VIDEO, false, 4, true,
         [] {
             // The same call that ShowH323Video(9) makes, here reached from the menu command
             // through MapUserCommand.
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             parameters[1u] = 9u;
             theApp.GetRtmpClient()->Call("ServerFunc_SetH323Video", parameters);
         }},
        {"a leaver is not sent away", ID_USERLIST_KICKOUT, false, 0, false, nullptr},
        {"hand over the chair", ID_USERLIST_CHANGE_CHAIRMAN, false, 0, true, nullptr},
        {"private chat", ID_USERLIST_WHISPER, false, 0, true, nullptr},
        {"settings", ID_USERLIST_SETTINGS, false, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        UserCommandSubject subject;
        subject.userId = 9;
        subject.inTable = c.inTable;
        subject.runtimeType = c.runtimeType;
        // The hang-up calls name the callee by this text and not by the id 9; commands aimed at a
        // meeting participant are expected to use the id.
        subject.telNumber = "2745";
        subject.userInfo = Summary();
        // Two steps are tested together: MapUserCommand turns the menu choice and the subject into
        // a command, and SendUserCommand turns that into a call. A failure here can come from
        // either.
        const auto sent = Wire([&] { door.SendUserCommand(MapUserCommand(c.command, c.wasChecked, subject)); });
        // A row given nullptr has an empty std::function, which tests as false and would throw if
        // it were called. Such a command must leave the wire silent, so the loop checks that and
        // moves on before the comparison.
        if (!c.today) {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent, Wire(c.today)) << c.what;
    }
}

// Covers a plain server call and a bus item, the two routes by which the door's calls leave.
// Without a client both must return quietly and put nothing on the wire.
TEST_F(ServerDoorTest, NothingGoesOutWithoutAMediaClient)
{
    // Undoes what SetUp installed, before the door is used. TearDown clears the hook again, so the
    // next test is not affected.
    theApp.m_pfnGetRtmpClient = nullptr;
    ServerDoor door;
    door.EnablePresence();
    door.RequestFloor(7, false, Summary());
    EXPECT_TRUE(m_client.Calls().empty());
}

// Every outgoing row of the list is a call some method of the door makes, and
// the door calls nothing the list lacks: a message added to the list without
// a sender, or a sender without its row, fails here.
TEST_F(ServerDoorTest, TheDoorSendsExactlyTheListedCallsAndItems)
{
    // Keeps the parameters as values instead of bytes, because the item and relay names have to be
    // read back out of them below.
    std::vector<std::pair<std::string, AMFVariant>> sent;
    // With a sender of its own the door hands each call to this function, so the recorder stays
    // out of it. The lambda refers to sent, which is declared first and therefore outlives the
    // door.
    ServerDoor door([&](const std::string& name, const AMFVariant& parameters) { sent.emplace_back(name, parameters); });
    // From here on the names matter and the argument values mostly do not. A new door method that
    // sends a new name needs a line in this sequence, or its row in the list will look as if
    // nobody sent it.
    door.EnablePresence();
    door.SendChatLine(AMFVariant::MakeArray());
    door.Publish({"ShowPage", 0, 0, AMFVariant(1), "ShowPage", ""});
    door.Delete({"ShowPage", 0, 0, AMFVariant(), "ShowPage", ""});
    door.PublishBatch(AMFVariant::MakeArray());
    // Exercises the overload that takes records instead of a ready array. Being empty, it can add
    // no item name to those collected below.
    door.PublishBatch(std::vector<BusRecordSpec>{});
    door.RequestFloor(7, false, Summary());
    door.WithdrawFloor(7);
    door.DropFromFloor(7);
    door.SetRoomLocked(true);
    door.SetRoomLocked(false);
    door.SetChairmanMode(true, 0, 1);
    door.SetChairmanMode(false, 0, 1);
    // Switches on each step, so that both deletes and the three batch records are produced and
    // their names are counted.
    HandOverPlan handOver;
    handOver.userId = 7;
    handOver.endSyncVideo = true;
    handOver.takeControlFrom = 9;
    handOver.grantControl = true;
    handOver.grantFloor = true;
    door.ClearForChairHandOver(handOver);
    door.HandOverChair(handOver);
    // Publishing is enough here: the withdrawal uses the same item name, and the sets below ignore
    // how often a name occurs.
    door.PublishMainVideo(7, 0, true);
    door.MoveCamera(7, 1);
    door.SetRemoteDevices(7, AMFVariant::MakeObject());
    door.SetClientProperty("m_AllowVideoControl", AMFVariant(false));
    door.ShowWebUserList(true);
    door.ShowMeetingPeopleCount(false);
    door.SetAutoPushQuestions(true);
    door.SetWebBaseCount("0");
    door.MakePhoneCall("1", "Ann");
    door.HangUpPhoneCall("1");
    door.MakeH323Call("h323:a");
    door.HangUpH323Call("h323:a");
    door.ShowH323Video(9);
    door.StartPrizeDraw();
    door.AnnouncePrizeResult(AMFVariant::MakeObject());
    door.AnnounceAppShare(7, AMFVariant::MakeObject());
    door.WithdrawAppShare(7);
    door.RelayRemoteControl(9, false);
    door.SendWhiteboardChange(AMFVariant::MakeObject());
    door.RelayLaserPointer(AMFVariant("1,1"));
    door.RelayWhiteboardScroll(0, 0);
    door.PublishQuestion(AMFVariant::MakeObject());
    door.PushQuestion(AMFVariant::MakeObject());
    door.AssignAnswerer(9, 3);
    door.SendVoiceResponse(3, "11");
    door.SendClearQuestions(0);
    door.StartBallot(4, 60);
    door.EndBallot(4);
    // Both values are needed, because they take different routes: true publishes the item
    // SystemBroadCast, false relays ClientFunc_SystemBroadCast. Dropping one would leave a listed
    // row without a sender.
    door.SystemBroadcast("a", true);
    door.SystemBroadcast("a", false);
    door.WordBroadcast("a");
    door.AnnounceFileDeleted(AMFVariant::MakeObject());
    door.AnnounceNickName("a");
    door.AnswerRollCall(8);
    door.AnnounceLiveState(1);
    door.PushMessages();
    door.AnnounceServerRecording(true);
    door.AnnounceServerRecording(false);
    door.StartServerRecording(AMFVariant(1));
    door.StopServerRecording();
    door.FollowLayout(true, 1);
    door.FollowLayout(false, 1);
    door.FollowVideo(true);
    door.FollowVideo(false);
    door.PlayRecording(9);
    door.StopRecordingPlayer();
    door.TellOwnerWatched(9, 0);
    door.TellOwnerUnwatched(9, 1);
    door.KickOut(9, 2);
    door.AnswerDeviceReport(9, AMFVariant::MakeObject());
    door.RelayNewAnswer(AMFVariant::MakeArray());
    door.SendQuestionTo(9, AMFVariant::MakeObject());
    door.AnnounceVotesChanged();
    // The right's name is the item's name, so one example stands for the whole family; it is
    // folded into "Allow*" when the names are collected.
    door.PublishRight("AllowRecord", AMFVariant::MakeObject());
    door.Heartbeat();
    door.RequestWebUserList();
    door.RequestWhiteboardDocuments();
    door.RequestWhiteboardShapes(7);
    door.AddWhiteboardPage();
    door.SetClientProperties(AMFVariant::MakeObject());
    door.RequestDeviceReport(9);
    door.RelaySyncCycle();
    door.RelayPreloadPage(AMFVariant::MakeObject());
    door.OfferFile(0, AMFVariant::MakeObject());
    door.PublishLayoutMode(1, LayoutFollowers::FollowLayout);
    door.StartRollCall(7, 30);
    door.SetSyncVideoMode(true, false);
    door.SetSyncVideoMode(false, false);
    door.RequestControl(7, false, Summary());
    door.WithdrawControl(7);
    door.TakeControlBack(9);
    door.RequestOperate(7, false, Summary());
    door.WithdrawOperate(7);
    door.AnnounceVoteDeleted(4);
    door.ReleaseVoteResult(4);
    door.SendOtherVote("a");
    door.ShareWebPage(7, "http://a/");
    door.WithdrawWebPage(7);
    door.ShowWhiteboardPage(AMFVariant::MakeObject());
    door.ShowChosenPage(AMFVariant::MakeObject());
    door.ShowUploadedPage(AMFVariant::MakeObject());
    door.PublishZoom(AMFVariant::MakeObject());
    door.PublishMediaState(0, 7, AMFVariant::MakeObject());
    door.PublishStep(AMFVariant::MakeObject());
    door.AnnounceLiveUser(9, AMFVariant::MakeObject());
    door.WithdrawLiveUser(9);
    door.WithdrawLiveState();
    door.AnnounceSyncWatch(9, 0, AMFVariant::MakeObject(), SyncWatchMode::SyncVideo);
    door.WithdrawSyncWatch(9, 0, AMFVariant::MakeObject(), SyncWatchMode::FollowVideo);
    door.SetBackgroundMusic(true);
    door.EndRollCall(7);
    door.ShowPicture(7, AMFVariant::MakeObject());
    door.WithdrawPicture(7);
    // Every command of the participant list, for a meeting participant and
    // for telephone and H.323 callees.
    for (int runtimeType : {0, 3, 4}) {
        UserCommandSubject subject;
        subject.userId = 9;
        subject.runtimeType = runtimeType;
        subject.telNumber = "1";
        subject.userInfo = Summary();
        // Eight commands, each unticked and ticked, for three kinds of participant: 48 passes.
        // Commands that only ask the window add nothing; the others may repeat names but must not
        // bring in one that the list lacks.
        for (int command : {ID_USERLIST_SPEAK, ID_USERLIST_CONTROL, ID_USERLIST_OPERATE, ID_USERLIST_CHANGE_CHAIRMAN,
                            ID_USERLIST_KICKOUT, ID_USERLIST_WHISPER, ID_USERLIST_SETTINGS, ID_USERLIST_H323_VIDEO})
            for (bool wasChecked : {false, true})
                door.SendUserCommand(MapUserCommand(command, wasChecked, subject));
    }

    // Sets drop repeats and order, so what is compared is which names occur. The bytes and the
    // number of calls are left to the earlier tests.
    std::set<std::string> calls;
    std::set<std::string> items;
    std::set<std::string> relays;
    for (const auto& [name, parameters] : sent) {
        // The outer function name is counted for bus items and relays too, so the carriers, such
        // as Remote_PubMsg and ServerFunc_CallClientFunc, need rows of their own among the listed
        // calls.
        calls.insert(name);
        if (name == "Remote_PubMsg" || name == "Remote_DelMsg") {
            // Slot 0 is the empty value, so the record is in slot 1 and the item's name under its
            // "name" key.
            const std::string item = parameters[1u]["name"].AsString();
            // The search is limited to position 0, so it is true only for names that begin with
            // "Allow": "AllowRecord" becomes "Allow*", while "LockRoom" is kept as it is. The list
            // has one row for the family.
            items.insert(item.rfind("Allow", 0) == 0 ? std::string("Allow*") : item);
        }
        // A batch holds an array of records in slot 1, and each gives a name. An empty batch
        // passes through the loop without adding one.
        if (name == "Remote_PubMsgMulti" || name == "Remote_DelMsgMulti") {
            for (unsigned i = 0; i < parameters[1u].MapSize(); ++i)
                items.insert(parameters[1u][i]["name"].AsString());
        }
        // ServerFunc_CallClientFunc2, which carries chat lines, is deliberately not matched: the
        // line sent above was an empty array with no client function in it, so it counts as a call
        // but not as a relay.
        if (name == "ServerFunc_CallClientFunc")
            relays.insert(parameters[1u].AsString());
    }
    std::set<std::string> listedCalls;
    std::set<std::string> listedItems;
    std::set<std::string> listedRelays;
    // Sorts the listed rows by the way they travel, to match the three sets collected from the
    // door. A row that travels in some other way enters none of them.
    for (const ServerMessage& message : kServerMessages) {
        if (message.way == MessageWay::Call)
            listedCalls.insert(std::string(message.name));
        if (message.way == MessageWay::BusItem)
            listedItems.insert(std::string(message.name));
        if (message.way == MessageWay::Relay)
            listedRelays.insert(std::string(message.name));
        // These two checks stand outside the conditions above, so they hold for rows of every
        // kind, not just those the door sends.
        EXPECT_FALSE(message.arguments.empty()) << message.name;
        EXPECT_FALSE(message.senders.empty()) << message.name;
    }
    // Equality works in both directions: a name sent but not listed fails, and so does a name
    // listed but not sent. googletest prints both sets, which shows the odd one out.
    EXPECT_EQ(calls, listedCalls);
    // A right is compared here under the name "Allow*", so that is how its row must be written in
    // the list.
    EXPECT_EQ(items, listedItems);
    EXPECT_EQ(relays, listedRelays);
    // What this client relays, its peers handle: a relayed function without
    // an invoke row would reach nobody.
    for (const std::string& relay : listedRelays)
        if (relay != "ClientFunc_GetVoteInfo" && relay != "ClientFunc_ReleaseVoteRes")
            EXPECT_GE(FindServerInvoke(relay), 0) << relay;
}

} // namespace

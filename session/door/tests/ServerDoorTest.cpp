// The door's typed methods against the calls the meeting made before it had
// one: each must put the same bytes on the wire. And the message list: every
// outgoing row is sent by some method of the door, every method's call is a
// listed row.

#include "ChairBatch.h"
#include "ChatCallArray.h"
#include "CMeetingApp.h"
#include "MediaClientRecorder.h"
#include "ServerDoor.h"
#include "ServerMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

MediaClientRecorder* g_client = nullptr;
CRtmpClient* GetRecordingClient()
{
    return g_client;
}

struct LocalUser : ILocalUserSource
{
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
        theApp.m_pfnGetRtmpClient = &GetRecordingClient;
        theApp.SetLocalUserSource(&m_user);
    }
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
        m_client.ClearCalls();
        action();
        std::vector<std::pair<std::string, std::string>> wire;
        for (const MediaCall& call : m_client.Calls()) {
            std::string bytes;
            call.Parameters().EncodeAMF0(bytes);
            wire.emplace_back(call.FunctionName(), bytes);
        }
        return wire;
    }

    MediaClientRecorder m_client;
    LocalUser m_user;
};

AMFVariant Summary()
{
    AMFVariant info = AMFVariant::MakeObject();
    info["UserID"] = 7u;
    info["NickName"] = "Ann";
    return info;
}

AMFVariant ChatLine()
{
    AMFVariant record = AMFVariant::MakeObject();
    record["type"] = 0u;
    record["toID"] = 0u;
    record["message"] = "hello";
    return record;
}

TEST_F(ServerDoorTest, EachMethodPutsTodaysBytesOnTheWire)
{
    ServerDoor door;
    const BusRecordSpec item{"ShowPage", kToEverybodyKept, 9, AMFVariant(3), "ShowPage", "ChairmanChange"};
    AMFVariant batch = AMFVariant::MakeArray();
    batch.PushToArray(theApp.BuildRemoteMsg("LockRoom", 0, 0, AMFVariant(0), "LockRoom", "ChairmanChange"));
    const ChatCallArray::Outgoing chat = ChatCallArray::Prepare(ChatLine(), 7, "Ann", 0, false);
    const BusRecordSpec lock = LockRoomRecord(true);
    struct Case
    {
        const char* what;
        std::function<void()> door;
        // The call as the meeting made it before the door.
        std::function<void()> today;
    };
    const Case cases[] = {
        {"presence", [&] { door.EnablePresence(); },
         [] {
             AMFVariant parameters;
             parameters[0u] = AMFVariant();
             theApp.GetRtmpClient()->Call("ServerFunc_EnablePresence", parameters);
         }},
        {"chat line", [&] { door.SendChatLine(chat.parameters); },
         [&] { theApp.GetRtmpClient()->Call("ServerFunc_CallClientFunc2", chat.parameters); }},
        {"publish one item", [&] { door.Publish(item); },
         [&] { theApp.PubMsg(item.name, item.toID, item.associatedUserID, item.body, item.id, item.associatedMsgID); }},
        {"delete one item", [&] { door.Delete(item); },
         [&] { theApp.DelMsg(item.name, item.toID, item.associatedUserID, item.body, item.id, item.associatedMsgID); }},
        {"publish a batch", [&] { door.PublishBatch(batch); }, [&] { theApp.PubMsgMulti(batch); }},
        {"delete a batch", [&] { door.DeleteBatch(batch); }, [&] { theApp.DelMsgMulti(batch); }},
        // The chair's batches were built record by record.
        {"publish the chair mode's items", [&] { door.PublishBatch(ChairmanModeBatch(0, 2)); },
         [] {
             AMFVariant items = AMFVariant::MakeArray();
             items.PushToArray(theApp.BuildRemoteMsg("ChairmanMode", 0, 0, AMFVariant(true), "ChairmanMode", "ChairmanChange", 0));
             items.PushToArray(theApp.BuildRemoteMsg("LayoutMode", 0, 0, AMFVariant(2), "LayoutMode", "ChairmanMode", 0));
             theApp.PubMsgMulti(items);
         }},
        // The top bar's speak button published these itself.
        {"ask for the floor", [&] { door.RequestFloor(7, false, Summary()); },
         [] {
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
        // The broadcast dialogs' sends, as the application object made them.
        {"system broadcast kept for later joiners", [&] { door.SystemBroadcast("注意", true); },
         [] { theApp.PubMsg("SystemBroadCast", 0, 7, AMFVariant("注意"), std::string(), std::string(), 0); }},
        {"system broadcast to those present", [&] { door.SystemBroadcast("注意", false); },
         [] { theApp.CallClientFunc("ClientFunc_SystemBroadCast", 0, AMFVariant("注意")); }},
        {"a shared file is gone", [&] { door.AnnounceFileDeleted(Summary()); },
         [] { theApp.CallClientFunc("ClientFunc_DelNewFile", 0, Summary()); }},
        {"word broadcast line", [&] { door.WordBroadcast("line 1"); },
         [] { theApp.PubMsg("WordBroadCast", 0, 7, AMFVariant("line 1"), std::string(), std::string(), 0); }},
    };
    for (const Case& c : cases) {
        const auto sent = Wire(c.door);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent, Wire(c.today)) << c.what;
    }
}

TEST_F(ServerDoorTest, NothingGoesOutWithoutAMediaClient)
{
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
    std::vector<std::pair<std::string, AMFVariant>> sent;
    ServerDoor door([&](const std::string& name, const AMFVariant& parameters) { sent.emplace_back(name, parameters); });
    door.EnablePresence();
    door.SendChatLine(AMFVariant::MakeArray());
    door.Publish({"ShowPage", 0, 0, AMFVariant(1), "ShowPage", ""});
    door.Delete({"ShowPage", 0, 0, AMFVariant(), "ShowPage", ""});
    door.PublishBatch(AMFVariant::MakeArray());
    door.DeleteBatch(AMFVariant::MakeArray());
    door.PublishBatch(std::vector<BusRecordSpec>{});
    door.RequestFloor(7, false, Summary());
    door.WithdrawFloor(7);
    door.DropFromFloor(7);
    door.SetRoomLocked(true);
    door.SetRoomLocked(false);
    door.SystemBroadcast("a", true);
    door.SystemBroadcast("a", false);
    door.WordBroadcast("a");
    door.AnnounceFileDeleted(AMFVariant::MakeObject());

    std::set<std::string> calls;
    std::set<std::string> items = {"ShowPage"};
    for (const auto& [name, parameters] : sent) {
        calls.insert(name);
        if (name == "Remote_PubMsg" || name == "Remote_DelMsg")
            items.insert(parameters[1u]["name"].AsString());
    }
    std::set<std::string> listedCalls;
    std::set<std::string> listedItems = {"ShowPage"};
    for (const ServerMessage& message : kServerMessages) {
        if (message.way == MessageWay::Call)
            listedCalls.insert(std::string(message.name));
        if (message.way == MessageWay::BusItem)
            listedItems.insert(std::string(message.name));
        EXPECT_FALSE(message.arguments.empty()) << message.name;
        EXPECT_FALSE(message.senders.empty()) << message.name;
    }
    EXPECT_EQ(calls, listedCalls);
    EXPECT_EQ(items, listedItems);
}

} // namespace

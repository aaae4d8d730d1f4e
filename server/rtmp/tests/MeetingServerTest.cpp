/*
 * Checks the meeting server's behaviour through its network interface, with real connections on
 * loopback and a database in a temporary directory. Participants join, send calls, and then wait
 * by name for what the server sends to them or to others; waiting takes a message out of the
 * queue, so tests drain earlier notices before they look for the next one. A refusal is mostly
 * shown by silence for a short time, and what the server has kept by a late joiner's lists or by a
 * restart on the same database. Derived fixtures change the settings before the server is created.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MeetingServerThread.h"
#include "TempDir.h"
#include "TestParticipant.h"

// End-to-end: the meeting server on a free loopback port with a temporary
// database, and participants made of the client-side RTMP connection.
namespace {

// As a relay target this includes the sender, while target 0 reaches the others only.
constexpr uint32_t kEverybodyWithSender = 0xFFFFFFFD;

class MeetingServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    StartServer();
  }
  // Separate from SetUp so that a test can reset the server and start another on the same
  // database. The long silence timeout keeps participants connected while they just wait, and the
  // 10 ms answer delay keeps the call test quick.
  void StartServer() {
    m_settings.silenceTimeout = std::chrono::milliseconds(60000);
    m_settings.room.callAnswerDelayMs = 10;
    m_server = std::make_unique<MeetingServerThread>(m_settings, DatabasePath());
    ASSERT_TRUE(m_server->Start());
  }
  QString DatabasePath() const { return QString::fromStdString(m_dir.File("meetingd.db").string()); }
  // Connects and joins in one step. It uses EXPECT because gtest's ASSERT needs a function
  // returning void; after a failed join the participant is returned all the same and the test goes
  // on.
  std::unique_ptr<TestParticipant> Joined(const std::string& nickname, const std::string& meeting = "42",
                                          uint32_t account = 0) {
    auto participant = std::make_unique<TestParticipant>(m_server->Port(), meeting, nickname, account);
    EXPECT_TRUE(participant->ConnectAndJoin()) << nickname << ": " << participant->Connection().Error();
    return participant;
  }

  // The directory comes before the server so that it is destroyed after it, when the database is
  // no longer in use.
  TempDir m_dir{"meetingd-test-"};
  MeetingRtmpServer::Settings m_settings;
  std::unique_ptr<MeetingServerThread> m_server;
};

// Without an id the name serves as one, so publishing BusItem("ShowPage") twice addresses the same
// item. claimedSender is what the client says about itself, which the server is expected to
// overwrite.
AMFVariant BusItem(const char* name, const char* id = "", uint32_t claimedSender = 0) {
  AMFVariant item = AMFVariant::MakeObject();
  item["senderID"] = claimedSender;
  item["toID"] = 0u;
  item["name"] = name;
  item["id"] = std::string(*id ? id : name);
  return item;
}

TEST_F(MeetingServerTest, ParticipantsJoinAndSeeEachOther) {
  auto a = Joined("Ann");
  // This list is the one Ann got while joining; Bob's arrival reaches her as a separate notice.
  EXPECT_EQ(a->UserList().MapSize(), 0u) << "the joiner is not in its own list";
  EXPECT_EQ(a->MsgList().MapSize(), 0u);

  auto b = Joined("Bob");
  ASSERT_EQ(b->UserList().MapSize(), 1u);
  EXPECT_EQ(b->UserList()[0u]["m_MeetBuddyID"].AsUInt(), a->Id());
  EXPECT_EQ(b->UserList()[0u]["m_NickName"].AsString(), "Ann");
  EXPECT_TRUE(b->UserList()[0u]["m_EnablePresence"].AsBool());
  EXPECT_NE(a->Id(), b->Id());

  RtmpCommand userIn;
  // Taking Bob's notice here matters for the later check: the next ClientFunc_UserIn Ann gets must
  // be Cid's.
  ASSERT_TRUE(a->WaitFor("ClientFunc_UserIn", userIn));
  EXPECT_EQ(userIn.arguments[0]["m_MeetBuddyID"].AsUInt(), b->Id());
  EXPECT_EQ(userIn.arguments[0]["m_NickName"].AsString(), "Bob");

  auto c = Joined("Cid");
  EXPECT_EQ(c->UserList().MapSize(), 2u);
  EXPECT_TRUE(a->Receives("ClientFunc_UserIn", 2000));
  EXPECT_TRUE(b->Receives("ClientFunc_UserIn", 2000));

  b->Connection().Close();
  RtmpCommand userOut;
  ASSERT_TRUE(a->WaitFor("ClientFunc_UserOut", userOut));
  EXPECT_EQ(userOut.arguments[0].AsUInt(), b->Id());
  ASSERT_TRUE(c->WaitFor("ClientFunc_UserOut", userOut));
  // Ann's first notice was consumed above, so anything found here would be a second one for the
  // same departure.
  EXPECT_FALSE(a->Receives("ClientFunc_UserOut", 300)) << "one leave, one notice";
}

TEST_F(MeetingServerTest, MeetingsAreSeparate) {
  auto a = Joined("Ann", "42");
  auto b = Joined("Bob", "43");
  EXPECT_EQ(b->UserList().MapSize(), 0u);
  // Ann was in her room before Bob came, so a notice crossing between meetings would have reached
  // her.
  EXPECT_FALSE(a->Receives("ClientFunc_UserIn", 300));
}

TEST_F(MeetingServerTest, RelayedCallsCarryTheServersSenderId) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  AMFVariant text = AMFVariant::MakeObject();
  text["message"] = "hello";

  struct Case {
    const char* what;
    const char* call;
    uint32_t target;
    // Who is expected to receive the call, in the order of the participants array below.
    bool annGets, bobGets, cidGets;
  };
  const Case cases[] = {
      {"to everybody but the sender", "ServerFunc_CallClientFunc", 0, false, true, true},
      {"to one participant", "ServerFunc_CallClientFunc", b->Id(), false, true, false},
      {"to everybody with the sender", "ServerFunc_CallClientFunc", kEverybodyWithSender, true, true, true},
      {"chat line with a save flag", "ServerFunc_CallClientFunc2", 0, false, true, true},
  };
  TestParticipant* all[] = {a.get(), b.get(), c.get()};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The argument order is function name, target, then the payload. ServerFunc_CallClientFunc2
    // has its save flag between target and payload, so it must be pushed before the text.
    AMFVariant parameters = CallParameters({"ClientFunc_ReceiveText", k.target});
    if (std::string(k.call) == "ServerFunc_CallClientFunc2") parameters.PushToArray(1);  // save flag
    parameters.PushToArray(text);
    parameters.PushToArray(999u);  // a sender id the payload claims
    ASSERT_TRUE(a->Call(k.call, parameters));
    const bool expected[] = {k.annGets, k.bobGets, k.cidGets};
    for (int i = 0; i < 3; ++i) {
      RtmpCommand invoke;
      // An expected call may take up to 5 seconds, but one that must not come is waited for only
      // 300 ms, to keep the test short.
      const bool got = all[i]->WaitFor("ClientFunc_ReceiveText", invoke, expected[i] ? 5000 : 300);
      EXPECT_EQ(got, expected[i]) << "participant " << i;
      if (!got) continue;
      // Of the arguments sent, the function name, the target and any save flag are used up by the
      // server. What arrives is the sender's id, the text and 999, hence three.
      ASSERT_EQ(invoke.arguments.size(), 3u);
      EXPECT_EQ(invoke.arguments[0].AsUInt(), a->Id());
      EXPECT_EQ(invoke.arguments[1]["message"].AsString(), "hello");
      EXPECT_EQ(invoke.arguments[2].AsUInt(), 999u) << "the payload is passed unchanged";
    }
  }
}

// Clients trust ClientFunc_UserOut and ClientFunc_EnablePresence as coming from the server; if
// they could be relayed, one participant could make another vanish from everybody's list.
TEST_F(MeetingServerTest, ServerInvokesCannotBeRelayed) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  // The results of both calls are not checked, since what counts is that nothing reaches Bob.
  a->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_UserOut", 0, b->Id()}));
  a->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_EnablePresence", 0}));
  EXPECT_FALSE(b->Receives("ClientFunc_UserOut", 300));
  EXPECT_FALSE(b->Receives("ClientFunc_EnablePresence", 100));
}

// Follows four publications from Ann: ShowPage, her control request, a batch of StartAppShare and
// ShareIE, and ShowPage again. After the request is deleted, a late joiner must find
// StartAppShare, ShareIE and ShowPage, in that order of sequence numbers.
TEST_F(MeetingServerTest, BusItemsAreStampedForwardedAndReplayedInOrder) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  // Ann's request for the data control, granted while nobody runs the
  // meeting: the shared web page below counts only from its holder.
  const std::string request = "RequestControl" + std::to_string(a->Id());
  // The id carries the user id behind the name, so requests of different participants do not
  // replace each other.
  AMFVariant speak = BusItem("RequestControl", request.c_str());
  speak["associatedUserID"] = a->Id();
  speak["body"]["status"] = 1;
  speak["body"]["force"] = false;
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({BusItem("ShowPage", "", 4242)})));
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({speak})));
  AMFVariant batch = AMFVariant::MakeArray();
  AMFVariant share = BusItem("StartAppShare");
  share["associatedUserID"] = a->Id();  // one's own share only
  batch.PushToArray(share);
  AMFVariant web = BusItem("ShareIE");
  // This link makes the web page depend on the share, which the cascade at the end of the test
  // relies on.
  web["associatedMsgID"] = "StartAppShare";
  batch.PushToArray(web);
  ASSERT_TRUE(a->Call("Remote_PubMsgMulti", CallParameters({batch})));
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({BusItem("ShowPage")})));  // replaces, moves last

  RtmpCommand published;
  // Bob's first single item is the ShowPage that claimed sender 4242.
  ASSERT_TRUE(b->WaitFor("Remote_PubMsg", published));
  EXPECT_EQ(published.arguments[0]["senderID"].AsUInt(), a->Id()) << "not the id the record claimed";
  EXPECT_GT(published.arguments[0]["seq"].AsUInt(), 0u);
  EXPECT_GT(published.arguments[0]["ts"].AsUInt(), 0u);
  ASSERT_TRUE(a->WaitFor("Remote_PubMsg", published)) << "the publisher hears its own item";
  RtmpCommand multi;
  ASSERT_TRUE(b->WaitFor("Remote_PubMsgMulti", multi));
  // A batch is relayed as one call with both items, not as two single publications.
  EXPECT_EQ(multi.arguments[0].MapSize(), 2u);

  ASSERT_TRUE(a->Call("Remote_DelMsg", CallParameters({speak})));
  RtmpCommand deleted;
  ASSERT_TRUE(b->WaitFor("Remote_DelMsg", deleted));
  EXPECT_EQ(deleted.arguments[0]["id"].AsString(), request);

  auto late = Joined("Late");
  const AMFVariant& replay = late->MsgList();
  ASSERT_EQ(replay.MapSize(), 3u);
  EXPECT_FALSE(replay.HasKey(request));
  EXPECT_LT(replay["StartAppShare"]["seq"].AsUInt(), replay["ShareIE"]["seq"].AsUInt());
  // ShowPage was published first, but publishing it again gave it a new sequence number, so it now
  // stands behind the batch.
  EXPECT_LT(replay["ShareIE"]["seq"].AsUInt(), replay["ShowPage"]["seq"].AsUInt());
  EXPECT_EQ(replay["ShowPage"]["senderID"].AsUInt(), a->Id());

  // Deleting an item takes the items that depend on it along.
  ASSERT_TRUE(a->Call("Remote_DelMsg", CallParameters({share})));
  RtmpCommand cascade;
  ASSERT_TRUE(late->WaitFor("Remote_DelMsgMulti", cascade));
  ASSERT_EQ(cascade.arguments[0].MapSize(), 2u);
  // The deleted item comes first in the list and its dependent second.
  EXPECT_EQ(cascade.arguments[0][1u]["id"].AsString(), "ShareIE");
}

// Three kinds of bad input: a record without a name, a body of 200 KiB (204800 characters) and an
// argument that is no record at all.
TEST_F(MeetingServerTest, MalformedBusItemsAreRefused) {
  auto a = Joined("Ann");
  AMFVariant nameless = AMFVariant::MakeObject();
  nameless["body"] = 1;
  AMFVariant huge = BusItem("Huge");
  huge["body"] = std::string(200 * 1024, 'x');
  a->Call("Remote_PubMsg", CallParameters({nameless}));
  a->Call("Remote_PubMsg", CallParameters({huge}));
  a->Call("Remote_PubMsg", CallParameters({"not a record"}));
  // A publisher hears its own accepted items, so silence at Ann means that none was accepted. The
  // late joiner's empty list then shows that none was stored quietly either.
  EXPECT_FALSE(a->Receives("Remote_PubMsg", 300));
  auto late = Joined("Late");
  EXPECT_EQ(late->MsgList().MapSize(), 0u);
}

TEST_F(MeetingServerTest, ExpiredItemsAreDeletedForEverybody) {
  auto a = Joined("Ann");
  // A vote is the chairman's (or a vote operator's): Ann takes the empty chair.
  AMFVariant chair = BusItem("ChairmanChange");
  chair["associatedUserID"] = a->Id();
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({chair})));
  // Takes the echo of the chair item and thereby makes sure that the server has granted the chair
  // before the ballot arrives.
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  AMFVariant ballot = BusItem("BeginBallot");
  ballot["expires"] = 1;
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({ballot})));
  RtmpCommand deleted;
  // Nobody sends a delete here: the notice comes from the server itself when the item runs out,
  // well within the 5 seconds.
  ASSERT_TRUE(a->WaitFor("Remote_DelMsg", deleted, 5000));
  EXPECT_EQ(deleted.arguments[0]["name"].AsString(), "BeginBallot");
  // The expiry is the store's concern and is left out of the record that announces the deletion.
  EXPECT_FALSE(deleted.arguments[0].HasKey("expires"));
}

TEST_F(MeetingServerTest, BallotsCountOnlyFromTheChairmanOrAVoteOperator) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  AMFVariant chair = BusItem("ChairmanChange");
  chair["associatedUserID"] = a->Id();
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({chair})));
  // Both queues are emptied of the chair item; otherwise the check for silence after Bob's ballot
  // would find this older message.
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));
  AMFVariant ballot = BusItem("BeginBallot");
  ballot["body"] = 7u;

  // An attendee without the right starts nothing, and stops nothing.
  ASSERT_TRUE(b->Call("Remote_PubMsg", CallParameters({ballot})));
  // Ann would hear an accepted ballot, so silence means that Bob's was refused.
  EXPECT_FALSE(a->Receives("Remote_PubMsg", 300));
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({ballot})));
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(b->Call("Remote_DelMsg", CallParameters({ballot})));
  EXPECT_FALSE(a->Receives("Remote_DelMsg", 300));
  // Besides the missing notice, the ballot must still be in the stored state after Bob's attempt
  // to delete it.
  EXPECT_TRUE(Joined("Late")->MsgList().HasKey("BeginBallot"));

  // The chairman lets attendees operate votes: now Bob stops and starts one.
  AMFVariant right = BusItem("AllowOperateVote");
  right["body"] = AMFVariant::MakeObject();
  right["body"]["bGuestAllow"] = true;
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({right})));
  // Bob may act only once the right is in force, so both wait for it, which also clears their
  // queues for the ballot checks below.
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(b->Call("Remote_DelMsg", CallParameters({ballot})));
  ASSERT_TRUE(a->Receives("Remote_DelMsg", 5000));
  ASSERT_TRUE(b->Call("Remote_PubMsg", CallParameters({ballot})));
  RtmpCommand started;
  ASSERT_TRUE(a->WaitFor("Remote_PubMsg", started, 5000));
  // The ballot is now recorded as Bob's, although Ann holds the chair.
  EXPECT_EQ(started.arguments[0]["senderID"].AsUInt(), b->Id());
}

TEST_F(MeetingServerTest, ClientPropertiesAreAnnouncedAndKept) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  ASSERT_TRUE(a->Call("ServerFunc_SetClientProperty", CallParameters({"m_NickName", "Anna"})));
  RtmpCommand property;
  ASSERT_TRUE(b->WaitFor("ClientFunc_ClientProperty", property));
  EXPECT_EQ(property.arguments[0]["id"].AsUInt(), a->Id());
  EXPECT_EQ(property.arguments[0]["m_NickName"].AsString(), "Anna");

  AMFVariant several = AMFVariant::MakeObject();
  several["m_VideoStatus"] = 1;
  // The record mixes one permitted property with two that would change whom the notice is about.
  // The server must drop those two and still apply m_VideoStatus.
  several["m_MeetBuddyID"] = 1;  // not a property a client may set
  several["id"] = 1;
  ASSERT_TRUE(a->Call("ServerFunc_SetClientPropertyMulti", CallParameters({several})));
  ASSERT_TRUE(b->WaitFor("ClientFunc_ClientProperty", property));
  // The client sent id 1; the id announced must still be the one the server knows for this
  // connection.
  EXPECT_EQ(property.arguments[0]["id"].AsUInt(), a->Id());
  EXPECT_FALSE(property.arguments[0].HasKey("m_MeetBuddyID"));

  auto late = Joined("Late");
  bool found = false;
  // The order of the user list is not taken for granted, so Ann is searched by her id; `found`
  // keeps the test from passing when she is missing.
  for (size_t i = 0; i < late->UserList().MapSize(); ++i) {
    const AMFVariant& entry = late->UserList()[i];
    if (entry["m_MeetBuddyID"].AsUInt() != a->Id()) continue;
    found = true;
    EXPECT_EQ(entry["m_NickName"].AsString(), "Anna");
    EXPECT_EQ(entry["m_VideoStatus"].AsInt(), 1);
  }
  EXPECT_TRUE(found);
}

// A new display name reaches everybody and is kept, "|" and all; a name that
// is not plain text of a bounded length is ignored (the old name stays).
TEST_F(MeetingServerTest, DisplayNamesAreRelayedOnlyAsPlainText) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  const struct {
    const char* what;
    AMFVariant name;
  } ignored[] = {
      {"a line break", AMFVariant("Ann\nthe chairman")},
      {"a direction override", AMFVariant("\xE2\x80\xAEnnA")},
      {"a control character", AMFVariant("Ann\x1b[2J")},
      {"not UTF-8", AMFVariant("Ann\xff")},
      {"too long", AMFVariant(std::string(257, 'n'))},
      {"not text", AMFVariant(42)},
  };
  // The six bad names go out first on the same connection as the good one. Calls are handled in
  // order, so if any of them were relayed it would reach Bob before the good name, and the single
  // wait below covers them all.
  for (const auto& c : ignored)
    ASSERT_TRUE(a->Call("ServerFunc_SetClientProperty", CallParameters({"m_NickName", c.name}))) << c.what;
  ASSERT_TRUE(a->Call("ServerFunc_SetClientProperty", CallParameters({"m_NickName", "Ann | Sales 测试"})));
  RtmpCommand property;
  ASSERT_TRUE(b->WaitFor("ClientFunc_ClientProperty", property));
  EXPECT_EQ(property.arguments[0]["m_NickName"].AsString(), "Ann | Sales 测试") << "an ignored name was relayed first";

  // The stored name is checked apart from the relayed one, since a late joiner gets it from the
  // server's user list.
  auto late = Joined("Late");
  bool found = false;
  for (size_t i = 0; i < late->UserList().MapSize(); ++i) {
    const AMFVariant& entry = late->UserList()[i];
    if (entry["m_MeetBuddyID"].AsUInt() != a->Id()) continue;
    found = true;
    EXPECT_EQ(entry["m_NickName"].AsString(), "Ann | Sales 测试");
  }
  EXPECT_TRUE(found);
}

TEST_F(MeetingServerTest, WhiteboardPagesAndShapesReachLateJoiners) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  ASSERT_TRUE(a->Call("ServerFunc_WBAddDoc", CallParameters({})));
  EXPECT_TRUE(b->Receives("ClientFunc_AddDoc", 5000));
  AMFVariant shape = AMFVariant::MakeObject();
  shape["eventType"] = "shapeAdd";
  shape["points"] = "1,2,3";
  ASSERT_TRUE(a->Call("ServerFunc_WBChange", CallParameters({shape})));
  RtmpCommand change;
  ASSERT_TRUE(b->WaitFor("ClientFunc_SharpsChange", change));
  EXPECT_EQ(change.arguments[0]["points"].AsString(), "1,2,3");
  EXPECT_FALSE(a->Receives("ClientFunc_SharpsChange", 200)) << "the drawer already has it";

  TestParticipant late(m_server->Port(), "42", "Late");
  // Connected but not yet joined: the document request is answered at this stage already, while
  // the shapes are requested after Join, when the participant has its id.
  ASSERT_TRUE(late.Connect());
  ASSERT_TRUE(late.Call("ServerFunc_WBRequestDocs", CallParameters({0})));
  RtmpCommand docs;
  ASSERT_TRUE(late.WaitFor("ClientFunc_DocsAll", docs));
  // After the one added page the answer is 2.
  EXPECT_EQ(docs.arguments[0].AsUInt(), 2u);
  ASSERT_TRUE(late.Join());
  ASSERT_TRUE(late.Call("ServerFunc_WBRequestSharps", CallParameters({late.Id()})));
  RtmpCommand all;
  ASSERT_TRUE(late.WaitFor("ClientFunc_SharpsChangeAll", all));
  // The shape was drawn before this participant came, so it can only have come from what the
  // server keeps.
  ASSERT_EQ(all.arguments[0].MapSize(), 1u);
  EXPECT_EQ(all.arguments[0][0u]["eventType"].AsString(), "shapeAdd");
}

// Builds a whiteboard change addressed by file, page and shape. Changes to a whole page or
// document pass an empty shape id.
AMFVariant Drawing(const char* type, int fileId, int page, const char* shapeId) {
  AMFVariant change = AMFVariant::MakeObject();
  change["eventType"] = type;
  change["m_FileID"] = fileId;
  change["m_curPageNum"] = page;
  change["shapeID"] = shapeId;
  return change;
}

// The shape ids of a "ClientFunc_SharpsChangeAll", in order.
std::vector<std::string> ShapeIds(const RtmpCommand& all) {
  std::vector<std::string> ids;
  for (size_t i = 0; i < all.arguments[0].MapSize(); ++i) ids.push_back(all.arguments[0][i]["shapeID"].AsString());
  return ids;
}

TEST_F(MeetingServerTest, DrawingsAreKeptUnderTheirPagesAndDroppedWithThem) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  struct Step {
    TestParticipant* drawer;
    AMFVariant change;
  };
  // Traced by file and page: 0/1 gets a1 and c1 and loses c1 to Ann's delete; 0/2 gets b1 and b2
  // and is cleared; 7/3 keeps a2; 9/1 gets b3 and goes with document 9; 0/4 keeps c2. That leaves
  // a1, a2, c2. Note that Ann deletes Cid's shape and Cid clears Bob's page: a change need not
  // come from whoever drew the shape.
  const Step steps[] = {
      {a.get(), Drawing("shapeAdd", 0, 1, "a1")},   {b.get(), Drawing("shapeAdd", 0, 2, "b1")},
      {a.get(), Drawing("shapeAdd", 7, 3, "a2")},   {c.get(), Drawing("shapeAdd", 0, 1, "c1")},
      {b.get(), Drawing("shapeAdd", 0, 2, "b2")},   {a.get(), Drawing("shapeDel", 0, 1, "c1")},
      {c.get(), Drawing("pageClear", 0, 2, "")},    {b.get(), Drawing("shapeAdd", 9, 1, "b3")},
      {a.get(), Drawing("docRemove", 9, 0, "")},    {c.get(), Drawing("shapeAdd", 0, 4, "c2")},
  };
  TestParticipant* all[] = {a.get(), b.get(), c.get()};
  for (const Step& step : steps) {
    ASSERT_TRUE(step.drawer->Call("ServerFunc_WBChange", CallParameters({step.change})));
    // Waiting for both other participants before the next step fixes the order. The steps come
    // over three connections, and without the wait the server could read a later one first, such
    // as a delete before its add.
    for (TestParticipant* other : all) {
      if (other == step.drawer) continue;
      RtmpCommand change;
      ASSERT_TRUE(other->WaitFor("ClientFunc_SharpsChange", change)) << step.change["shapeID"].AsString();
      EXPECT_EQ(change.arguments[0]["eventType"], step.change["eventType"]);
      EXPECT_EQ(change.arguments[0]["shapeID"], step.change["shapeID"]);
    }
  }

  auto d = Joined("Dee");
  ASSERT_TRUE(d->Call("ServerFunc_WBRequestSharps", CallParameters({d->Id()})));
  RtmpCommand kept;
  ASSERT_TRUE(d->WaitFor("ClientFunc_SharpsChangeAll", kept));
  EXPECT_EQ(ShapeIds(kept), (std::vector<std::string>{"a1", "a2", "c2"}))
      << "every page's drawings in order; the deleted shape, the cleared page and the removed document's are gone";
}

TEST_F(MeetingServerTest, CallGatewayRingsAnswersAndHangsUp) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  struct Case {
    const char* make;
    const char* hangUp;
    const char* ringing;
    const char* active;
    const char* hungUp;
    // The m_RuntimeType expected in the callee's user entry: 3 for a plain call, 4 for H.323.
    int kind;
  };
  const Case cases[] = {
      {"ServerFunc_MakeCall", "ServerFunc_HangUp", "ClientFunc_RING", "ClientFunc_ACTIVE", "ClientFunc_HANGUP", 3},
      {"ServerFunc_MakeCallH323", "ServerFunc_HangUpH323", "ClientFunc_H323Ringing", "ClientFunc_H323Connected",
       "ClientFunc_H323Hangup", 4},
  };
  // Both kinds run in the same meeting with the same number, so the second round also depends on
  // the first callee having left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.make);
    ASSERT_TRUE(a->Call(c.make, CallParameters({"2745212345", "Desk phone"})));
    EXPECT_TRUE(a->Receives(c.ringing, 5000));
    EXPECT_TRUE(a->Receives(c.active, 5000));
    RtmpCommand userIn;
    // The callee shows up for the others as a participant of its own, with an id and the name
    // given in the call.
    ASSERT_TRUE(b->WaitFor("ClientFunc_UserIn", userIn));
    EXPECT_EQ(userIn.arguments[0]["m_RuntimeType"].AsInt(), c.kind);
    EXPECT_EQ(userIn.arguments[0]["m_NickName"].AsString(), "Desk phone");
    const uint32_t callee = userIn.arguments[0]["m_MeetBuddyID"].AsUInt();
    EXPECT_FALSE(b->Receives(c.ringing, 100)) << "call states go to the caller only";

    // The user list hangs up with the address the callee's entry carries.
    const std::string address = userIn.arguments[0]["m_telNumber"].AsString();
    EXPECT_EQ(address, "2745212345");
    ASSERT_TRUE(a->Call(c.hangUp, CallParameters({address})));
    EXPECT_TRUE(a->Receives(c.hungUp, 5000));
    RtmpCommand userOut;
    ASSERT_TRUE(b->WaitFor("ClientFunc_UserOut", userOut));
    // The callee's departure must carry the id it was announced with, or the others would keep a
    // dead entry in their lists.
    EXPECT_EQ(userOut.arguments[0].AsUInt(), callee);
  }
}

// Starts a recording, pushes messages, stops it, and then looks at the rows with a database
// connection of its own while the server is still running.
TEST_F(MeetingServerTest, RecordingIsKeptInTheDatabase) {
  auto a = Joined("Ann");
  ASSERT_TRUE(a->Call("Remote_StartRecord", CallParameters({3})));
  ASSERT_TRUE(a->Call("Remote_PushMsgs", CallParameters({0})));
  ASSERT_TRUE(a->Call("Remote_StopRecord", CallParameters({0})));
  // A round trip makes sure the server handled the three calls.
  ASSERT_TRUE(a->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
  ASSERT_TRUE(a->Receives("ClientFunc_DocsAll", 5000));
  {
    // The inner block ends the lifetime of the query and the database handle before
    // removeDatabase; Qt complains about a connection that is still in use when its name is
    // removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "recording-check");
    db.setDatabaseName(DatabasePath());
    ASSERT_TRUE(db.open());
    QSqlQuery query(db);
    // IS NOT NULL yields 1 or 0 in SQLite, so the sum counts the stopped recordings. One row and a
    // sum of one mean a single recording that was properly ended.
    ASSERT_TRUE(query.exec("SELECT COUNT(*), SUM(stopped_at IS NOT NULL) FROM rtmp_recordings WHERE meeting_id = '42'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    EXPECT_EQ(query.value(1).toInt(), 1);
    ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM rtmp_recording_snapshots WHERE meeting_id = '42'"));
    ASSERT_TRUE(query.next());
    // The three calls together leave two snapshots.
    EXPECT_EQ(query.value(0).toInt(), 2);
  }
  QSqlDatabase::removeDatabase("recording-check");
}

// State published before a shutdown must be there after it, and numbering must go on from where it
// was.
TEST_F(MeetingServerTest, BusSurvivesARestart) {
  {
    auto a = Joined("Ann");
    ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({BusItem("LayoutMode")})));
    // The echo proves that the server has taken the item before it is shut down.
    ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  }
  // The reset must come first: StartServer builds the new server before the assignment would
  // destroy the old one, and both would then have the same database open.
  m_server.reset();
  StartServer();
  auto b = Joined("Bob");
  EXPECT_TRUE(b->MsgList().HasKey("LayoutMode"));
  ASSERT_TRUE(b->Call("Remote_PubMsg", CallParameters({BusItem("ShowPage")})));
  RtmpCommand published;
  ASSERT_TRUE(b->WaitFor("Remote_PubMsg", published));
  // If numbering began again at the start, new items would sort before restored ones in a replay.
  EXPECT_GT(published.arguments[0]["seq"].AsUInt(), b->MsgList()["LayoutMode"]["seq"].AsUInt());
}

// The counterpart of the restart test above: an item that describes something running in the old
// server must not be restored, while plain settings such as LayoutMode are.
TEST_F(MeetingServerTest, LiveStateOfAnEarlierRunEndsWithIt) {
  {
    auto a = Joined("Ann");
    AMFVariant live = BusItem("StartLiveMeeting");
    live["body"] = 1;
    ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({live})));
    ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  }
  m_server.reset();
  StartServer();
  auto b = Joined("Bob");
  EXPECT_FALSE(b->MsgList().HasKey("StartLiveMeeting")) << "nobody could end it";
}

TEST_F(MeetingServerTest, LockedRoomRefusesNewcomersWithCode10) {
  auto a = Joined("Ann");
  // The lock is the chairman's; a meeting without chair password lets Ann take the empty chair.
  AMFVariant chair = BusItem("ChairmanChange");
  chair["associatedUserID"] = a->Id();
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({chair})));
  // Each echo is awaited in turn, so the chair is in force before the lock is sent and the lock
  // before Eve connects.
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({BusItem("LockRoom")})));
  ASSERT_TRUE(a->Receives("Remote_PubMsg", 5000));
  TestParticipant refused(m_server->Port(), "42", "Eve");
  RtmpCommand reply;
  // The refusal already comes in answer to connect, so there is no join to attempt.
  EXPECT_FALSE(refused.Connect(&reply));
  EXPECT_EQ(reply.name, "_error");
  // Stops here when the reply has no arguments, since the next lines index into them.
  ASSERT_FALSE(reply.arguments.empty());
  EXPECT_EQ(reply.arguments[0]["code"].AsString(), "NetConnection.Connect.Rejected");
  // The number tells the client why it was rejected: 10 for a locked room, whereas an unknown
  // meeting gets 0 in the room lifetime test.
  EXPECT_EQ(reply.arguments[0]["application"].AsInt(), 10);

  ASSERT_TRUE(a->Call("Remote_DelMsg", CallParameters({BusItem("LockRoom")})));
  ASSERT_TRUE(a->Receives("Remote_DelMsg", 5000));
  // A new participant object is used because the refused connection is not reused.
  TestParticipant admitted(m_server->Port(), "42", "Eve");
  EXPECT_TRUE(admitted.ConnectAndJoin());
}

TEST_F(MeetingServerTest, NothingButPresenceBeforeAdmission) {
  auto a = Joined("Ann");
  TestParticipant early(m_server->Port(), "42", "Early");
  // Connect without Join leaves this participant connected but not admitted, the state under test.
  ASSERT_TRUE(early.Connect());
  early.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ReceiveText", 0, "x"}));
  early.Call("Remote_PubMsg", CallParameters({BusItem("LayoutMode")}));
  EXPECT_FALSE(a->Receives("ClientFunc_ReceiveText", 300));
  // 100 ms is enough here, as the wait before it has already given both calls 300 ms to arrive.
  EXPECT_FALSE(a->Receives("Remote_PubMsg", 100));
}

TEST_F(MeetingServerTest, UserListAnswersWithEveryAdmittedParticipant) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  ASSERT_TRUE(b->Call("Remote_GetUserList", CallParameters({1})));
  RtmpCommand list;
  ASSERT_TRUE(b->WaitFor("Remote_GetUserList", list));
  // Both are counted, the one who asks included; the list received while joining leaves the joiner
  // out.
  EXPECT_EQ(list.arguments[0].MapSize(), 2u);
}

// One participant sends 5000 calls to Bob without a pause. Ann's single call must still get
// through, and of the flood Bob may receive a part but not the whole.
TEST_F(MeetingServerTest, AFloodingClientLosesItsExcessAndOthersAreServed) {
  auto ann = Joined("Ann");
  auto bob = Joined("Bob");
  auto flooder = Joined("Flo");
  constexpr int kFlood = 5000;
  for (int i = 0; i < kFlood; ++i)
    ASSERT_TRUE(flooder->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Flood", bob->Id(), i})));
  ASSERT_TRUE(ann->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bob->Id(), "hi"})));
  RtmpCommand feedback;
  // Waiting by name finds Ann's message even if flood calls lie before it, and those stay queued
  // for the count below.
  ASSERT_TRUE(bob->WaitFor("ClientFunc_FeedBack", feedback, 10000));
  EXPECT_EQ(feedback.arguments[0].AsUInt(), ann->Id());
  // Past its budget the flooder's calls are dropped, not queued for Bob.
  int floods = 0;
  while (bob->Receives("ClientFunc_Flood", 500)) ++floods;
  EXPECT_GT(floods, 0);
  // The count ends at the first 500 ms without a flood call. Its exact value depends on timing, so
  // only the two ends are checked: some were relayed, and some were dropped.
  EXPECT_LT(floods, kFlood);
}

// `count` calls of `bytes` each from `sender` to `target`, written back to
// back: the server relays many of them to the target in one turn of its loop.
void SendBurst(TestParticipant& sender, uint32_t target, int count, size_t bytes) {
  for (int i = 0; i < count; ++i) {
    // The letter changes with each call and repeats after 26, so call 27 is filled with "b". A
    // body mixed up with a neighbour's is therefore noticed.
    const std::string body(bytes, char('a' + i % 26));
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(sender.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Burst", target, i, body})));
  }
}

TEST_F(MeetingServerTest, AReaderThatFallsBehindGetsABurstWholeAndInOrder) {
  auto ann = Joined("Ann");
  auto bob = Joined("Bob");
  // 6 MB: more than the kernel takes while Ann does not read, so part waits
  // in the server behind what was written, and less than the output bound.
  constexpr int kCalls = 300;
  // 300 calls of 20000 bytes make 6000000 bytes.
  constexpr size_t kBytes = 20000;
  SendBurst(*bob, ann->Id(), kCalls, kBytes);
  // Gives the server time to fill Ann's socket and start holding back the rest before she begins
  // to read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < kCalls; ++i) {
    RtmpCommand call;
    ASSERT_TRUE(ann->WaitFor("ClientFunc_Burst", call, 10000)) << "call " << i;
    ASSERT_EQ(call.arguments.size(), 3u);
    EXPECT_EQ(call.arguments[0].AsUInt(), bob->Id());
    // Checking the index each time finds a lost, repeated or swapped call at the place where it
    // happens.
    ASSERT_EQ(call.arguments[1].AsInt(), i) << "in the order sent";
    EXPECT_EQ(call.arguments[2].AsString(), std::string(kBytes, char('a' + i % 26)));
  }
  // After the 300 expected calls nothing may follow, so none was sent twice.
  EXPECT_FALSE(ann->Receives("ClientFunc_Burst", 300));
}

TEST_F(MeetingServerTest, AReaderThatStopsIsDroppedAtItsBoundAndTheSenderIsServed) {
  auto ann = Joined("Ann");
  auto bob = Joined("Bob");
  // Kept now, as the id is needed after the server has dropped Ann.
  const uint32_t annId = ann->Id();
  // 20 MB for Ann, who reads nothing: past the kernel's buffers and 8 MiB.
  SendBurst(*bob, annId, 100, 200000);
  RtmpCommand userOut;
  // Bob learns of it like any other departure, which shows that Ann was removed from the room and
  // not just cut off.
  ASSERT_TRUE(bob->WaitFor("ClientFunc_UserOut", userOut, 10000));
  EXPECT_EQ(userOut.arguments[0].AsUInt(), annId);
  // Bob addresses himself, so the answer depends on nobody else and shows that the sender of the
  // burst is still served.
  ASSERT_TRUE(bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Echo", bob->Id(), "still here"})));
  RtmpCommand echo;
  ASSERT_TRUE(bob->WaitFor("ClientFunc_Echo", echo, 5000));
  EXPECT_EQ(echo.arguments[1].AsString(), "still here");
  // Checked last, because Ann's side first has to read what was already on its way before it sees
  // the end of the connection.
  EXPECT_TRUE(ann->IsDropped(5000));
}

class SilenceTest : public MeetingServerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    // The settings are read when the server is created, so the short timeout has to be set before
    // that. StartServer is not used here because it would put 60 seconds back.
    m_settings.silenceTimeout = std::chrono::milliseconds(800);
    m_server = std::make_unique<MeetingServerThread>(m_settings, DatabasePath());
    ASSERT_TRUE(m_server->Start());
  }
};

TEST_F(SilenceTest, SilentParticipantIsDroppedAndTheOthersAreTold) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  const uint32_t silentId = b->Id();
  // Ann keeps her heartbeat; Bob says nothing more.
  RtmpCommand userOut;
  bool told = false;
  // Each round sends a heartbeat and then waits at most 100 ms, well below the 800 ms limit, so
  // Ann herself stays connected. 50 rounds give the server up to about 5 seconds to notice Bob.
  for (int i = 0; i < 50 && !told; ++i) {
    ASSERT_TRUE(a->Call("ServerFunc_Heart", CallParameters({})));
    told = a->WaitFor("ClientFunc_UserOut", userOut, 100);
  }
  ASSERT_TRUE(told);
  // The notice must name Bob, whose id was taken before he was dropped.
  EXPECT_EQ(userOut.arguments[0].AsUInt(), silentId);
  EXPECT_TRUE(b->IsDropped(2000));
}

// Rooms hold state in memory: only meetings the server knows get one, and a
// room goes once nobody is in it (its state stays in the store).
class RoomLifetimeTest : public MeetingServerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    // Decides which meetings may have a room; here 42 is the only one.
    m_settings.knownMeeting = [](const std::string& id) { return id == "42"; };
    m_settings.silenceTimeout = std::chrono::milliseconds(400);  // housekeeping every 100 ms
    m_server = std::make_unique<MeetingServerThread>(m_settings, DatabasePath());
    ASSERT_TRUE(m_server->Start());
  }
  // Looks the room up inside Run, so that the server's own state is accessed through its thread
  // wrapper and not directly from the test. The result is a local captured by reference, which
  // relies on Run returning only after the lambda has finished.
  bool HasRoom(const std::string& id) {
    bool has = false;
    m_server->Run([&](MeetingRtmpServer& server) { has = server.Room(id) != nullptr; });
    return has;
  }
};

TEST_F(RoomLifetimeTest, OnlyKnownMeetingsGetARoomAndAnEmptyRoomIsFreed) {
  TestParticipant stranger(m_server->Port(), "4242", "Eve");
  RtmpCommand reply;
  EXPECT_FALSE(stranger.Connect(&reply));
  // -1 stands for a reply without arguments, so that it cannot be mistaken for the expected code
  // 0.
  EXPECT_EQ(reply.arguments.empty() ? -1 : reply.arguments[0]["application"].AsInt(), 0);
  EXPECT_FALSE(HasRoom("4242"));

  auto ann = Joined("Ann");
  ASSERT_TRUE(ann->Call("Remote_PubMsg", CallParameters({BusItem("SoakNote")})));
  RtmpCommand published;
  // The item must have reached the server before Ann leaves, or there would be nothing to find
  // again later.
  ASSERT_TRUE(ann->WaitFor("Remote_PubMsg", published));
  EXPECT_TRUE(HasRoom("42"));
  ann->Connection().Close();
  bool freed = false;
  // Freeing happens in the housekeeping and not at the moment Ann leaves, so the test looks every
  // 50 ms for up to 2 seconds.
  for (int i = 0; i < 40 && !freed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    freed = !HasRoom("42");
  }
  EXPECT_TRUE(freed);
  // The next participant finds the meeting's bus as it was left.
  auto bob = Joined("Bob");
  // The room Ann used is gone, so the item must have come back from the store.
  EXPECT_TRUE(bob->MsgList().HasKey("SoakNote"));
}

}  // namespace

namespace {

// Builds a chain of dependent items: LayoutMode hangs on FollowLayout, and FollowLayout and
// FollowVideo hang on ChairmanChange. Late joiners must see them all until the chair item is
// replaced, which removes the whole chain, LayoutMode at its second level included.
TEST_F(MeetingServerTest, FollowItemsReplayToLateJoinersUntilTheChairChanges) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  AMFVariant chair = BusItem("ChairmanChange");
  chair["associatedUserID"] = a->Id();
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({chair})));
  // Each step is awaited at Bob, so the items his later checks look for are not confused with this
  // one.
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));
  AMFVariant follow = BusItem("FollowLayout");
  follow["associatedMsgID"] = "ChairmanChange";
  follow["body"] = 0;
  AMFVariant mode = BusItem("LayoutMode");
  mode["associatedMsgID"] = "FollowLayout";
  mode["body"] = 2;
  AMFVariant batch = AMFVariant::MakeArray();
  // The item that is referred to goes into the batch before the one that refers to it.
  batch.PushToArray(follow);
  batch.PushToArray(mode);
  ASSERT_TRUE(a->Call("Remote_PubMsgMulti", CallParameters({batch})));
  ASSERT_TRUE(b->Receives("Remote_PubMsgMulti", 5000));
  AMFVariant video = BusItem("FollowVideo");
  video["associatedMsgID"] = "ChairmanChange";
  video["body"] = true;
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({video})));
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));

  // Both items and the chairman's mode come back to a late joiner.
  auto late = Joined("Late");
  for (const char* id : {"FollowLayout", "LayoutMode", "FollowVideo"}) EXPECT_TRUE(late->MsgList().HasKey(id)) << id;

  // The chair goes to Bob: the items Ann's chair carried go with it.
  AMFVariant handOver = BusItem("ChairmanChange");
  handOver["associatedUserID"] = b->Id();
  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({handOver})));
  ASSERT_TRUE(b->Receives("Remote_PubMsg", 5000));
  auto later = Joined("Later");
  for (const char* id : {"FollowLayout", "LayoutMode", "FollowVideo"}) EXPECT_FALSE(later->MsgList().HasKey(id)) << id;
  // The new chair item itself stays, so the removal stops at the dependents of the old one.
  EXPECT_TRUE(later->MsgList().HasKey("ChairmanChange"));
}

}  // namespace

/*
 * Runs a meeting server on a port with several test clients and checks which bus items and relayed
 * calls it lets through, depending on who sends them. The fixture prepares a temporary database
 * and the room settings before it starts the server; a test then grants the chair to a web
 * session, joins participants and sends as each of them. The verdict is read from what arrives: an
 * echo or a relayed call means accepted, silence until the timeout means dropped, so expected
 * refusals wait briefly and expected successes long. What the server kept is read through Chairman
 * or from the list replayed to a late joiner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChairGrants.h"
#include "MeetingCatalog.h"
#include "MeetingServerThread.h"
#include "ServerDatabase.h"
#include "TempDir.h"
#include "TestParticipant.h"

// The server as the authority for the chair: meeting 42 has the chair
// password "chair123"; a grant stands for a RequestChairman answered 1 in the
// web session a participant's connection names.
namespace {

class ChairAuthorityTest : public ::testing::Test {
 protected:
  // The settings must be complete before the server is built from them on the last lines. A failed
  // ASSERT here makes gtest skip the test body, so no test runs against a half-prepared server.
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    const QString path = QString::fromStdString(m_dir.File("meetingd.db").string());
    ASSERT_TRUE(m_database.Open(path, nullptr));
    MeetingCatalog catalog(m_database);
    ASSERT_NE(catalog.AddMeeting(42, 42, "Chair test", 4242, "chair123", "test"), 0);
    // Looked up here, on the database's own thread; the server reads the answer kept.
    ASSERT_TRUE(m_grants.HasChairPassword("42"));
    // Meeting 43 is never added to the catalog. It is asked for here as well, before the server
    // starts, because the self-claim test joins it as the meeting without a chair password.
    ASSERT_FALSE(m_grants.HasChairPassword("43"));
    // Far above the longest single wait in these tests (5 s), so a participant who sits idle while
    // another one is tested is not taken for silent.
    m_settings.silenceTimeout = std::chrono::milliseconds(60000);
    // The server gets a pointer, not a copy: grants that a test makes after the start reach it,
    // and m_grants must outlive it.
    m_settings.room.chairGrants = &m_grants;
    // Sessions that logged in to account 77; every other session is a guest's.
    m_settings.room.sessionAccount = [](const std::string& session) -> int64_t {
      // The prefix alone decides: "account77-home" and "account77-work" both give 77, while
      // "guest-session" gives 0 whatever account the participant states on joining.
      return session.starts_with("account77-") ? 77 : 0;
    };
    // File 12 of meeting 42 was stored by Bob's session; the rows say nothing of any other.
    m_settings.room.ownsFile = [](const std::string& meetingId, int64_t fileId, const std::string& session) {
      // All three must match: file 12 asked for with "dave-session" is not owned, and neither is
      // file 13 with "bob-session".
      return meetingId == "42" && fileId == 12 && session == "bob-session";
    };
    m_server = std::make_unique<MeetingServerThread>(m_settings, path);
    ASSERT_TRUE(m_server->Start());
  }

  std::unique_ptr<TestParticipant> Joined(const std::string& nickname, const std::string& session = {},
                                          const std::string& meeting = "42", uint32_t account = 0) {
    auto p = std::make_unique<TestParticipant>(m_server->Port(), meeting, nickname, account);
    // Has to come before ConnectAndJoin, since the connection itself names the session.
    p->SetWebSession(session);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void. A failed join is therefore reported, but the participant is still returned.
    EXPECT_TRUE(p->ConnectAndJoin()) << nickname;
    return p;
  }

  // The id falls back to the name, so two items of one name share an id. Passing an id separately
  // lets a test send one name under the id of another.
  static AMFVariant Item(const std::string& name, uint32_t subject = 0, const std::string& id = {}) {
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id.empty() ? name : id;
    item["toID"] = 0xFFFFFFFFu;
    item["associatedUserID"] = subject;
    item["body"] = 0;
    return item;
  }
  // The subject is part of the id: for participant 2 a control request becomes "RequestControl2",
  // so requests for different participants stay apart. The force flag is not part of it, so the
  // forced and the unforced request for one participant are the same item to publish over or
  // delete.
  static AMFVariant Request(const std::string& name, uint32_t subject, bool force) {
    AMFVariant item = Item(name, subject, name + std::to_string(subject));
    item["body"] = AMFVariant::MakeObject();
    item["body"]["force"] = force;
    item["body"]["status"] = 1;
    return item;
  }
  // Publishes and waits for the echo; false when the server dropped it.
  static bool Publish(TestParticipant& p, const AMFVariant& item, int timeoutMs = 3000) {
    p.Call("Remote_PubMsg", CallParameters({item}));
    // Only the echo of this very item counts, not another's item still waiting.
    RtmpCommand echo;
    // The timeout starts anew after each echo that is skipped, so the whole wait can last longer
    // than timeoutMs when other items keep arriving.
    while (p.WaitFor("Remote_PubMsg", echo, timeoutMs)) {
      const AMFVariant& kept = echo.arguments[0];
      // The id alone would not do: when Ann and Bob both publish "ShareIE", Ann's copy waiting at
      // Bob has the same id as his own, and only the sender tells them apart.
      if (kept["senderID"].AsUInt() == p.Id() && kept["id"].AsString() == item["id"].AsString()) return true;
    }
    return false;
  }
  static bool Delete(TestParticipant& p, const AMFVariant& item, int timeoutMs = 3000) {
    p.Call("Remote_DelMsg", CallParameters({item}));
    // Either form of the notice counts. The second wait needs just 1 ms, because a multi notice
    // would have arrived during the first. Neither id nor sender is compared, so no earlier
    // deletion notice may still be waiting at p.
    return p.Receives("Remote_DelMsg", timeoutMs) || p.Receives("Remote_DelMsgMulti", 1);
  }
  uint32_t Chairman() {
    uint32_t chair = 0;
    // The room belongs to the server's thread, so it is read inside Run. The lambda writes to a
    // local variable by reference and so relies on Run returning only after it has finished.
    // Without a room the result stays 0, the same as for an empty chair.
    m_server->Run([&](MeetingRtmpServer& server) {
      if (MeetingRoom* room = server.Room("42")) chair = room->ChairmanId();
    });
    return chair;
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // server goes before the grants, the database and the directory it works on.
  TempDir m_dir{"chair-authority-"};
  ServerDatabase m_database;
  ChairGrants m_grants;
  MeetingRtmpServer::Settings m_settings;
  std::unique_ptr<MeetingServerThread> m_server;

 public:
  // m_database is declared before m_grants, so it already exists when its address is taken. It is
  // opened only in SetUp, ahead of the first question put to m_grants.
  ChairAuthorityTest() : m_grants(&m_database) {}
};

TEST_F(ChairAuthorityTest, ForgedItemsOfANonChairmanReachNobodyAndAreNotKept) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob", "bob-session");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  // Bob sees the change before he forges anything, so his items meet a room whose chair is already
  // taken.
  ASSERT_TRUE(bob->Receives("Remote_PubMsg", 3000));
  EXPECT_EQ(Chairman(), ann->Id());

  // Two entries are less plain than the rest: "ShowPage" travels under the id "LockRoom", which a
  // check of the name alone would let pass, and the last one is a control request for Ann sent by
  // Bob.
  AMFVariant forged[] = {
      Item("LockRoom"),
      Item("ChairmanMode"),
      Item("AllowRecord"),
      Request("RequestSpeak", bob->Id(), true),
      Item("ChairmanChange", bob->Id()),
      Item("ShowPage", 0, "LockRoom"),
      Request("RequestControl", ann->Id(), false),
  };
  for (const AMFVariant& item : forged) {
    bob->Call("Remote_PubMsg", CallParameters({item}));
  }
  // One batch with a forged item is dropped whole, the harmless item with it.
  AMFVariant batch = AMFVariant::MakeArray();
  batch.PushToArray(Item("ShowPage"));
  batch.PushToArray(Item("AllowRecord"));
  bob->Call("Remote_PubMsgMulti", CallParameters({batch}));
  // One silence covers the seven single items and the batch, since none of them was waited for
  // when sent. Ann's own echo was already consumed by Publish and cannot be mistaken for one of
  // them.
  EXPECT_FALSE(ann->Receives("Remote_PubMsg", 500));
  EXPECT_FALSE(ann->Receives("Remote_PubMsgMulti", 100));
  EXPECT_EQ(Chairman(), ann->Id());

  auto late = Joined("Late");
  EXPECT_EQ(late->MsgList().MapSize(), 1u) << "only the chair is kept";
  EXPECT_TRUE(late->MsgList().HasKey("ChairmanChange"));
}

TEST_F(ChairAuthorityTest, AGrantTakesTheChairOnceAndOnlyFromItsSession) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob", "bob-session");
  // The refusal must also leave Ann's grant untouched, which her successful claim on the next line
  // shows.
  EXPECT_FALSE(Publish(*bob, Item("ChairmanChange", bob->Id()), 500)) << "no grant in Bob's session";
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));

  // Ann hands over to Bob with his waiting control request granted in the same batch.
  AMFVariant batch = AMFVariant::MakeArray();
  // Ann is chairman when she sends the batch, but its first item ends that. The second item must
  // still pass, so the batch has to be judged by the chair as it stood on arrival.
  batch.PushToArray(Item("ChairmanChange", bob->Id()));
  batch.PushToArray(Request("RequestControl", bob->Id(), true));
  ann->Call("Remote_PubMsgMulti", CallParameters({batch}));
  ASSERT_TRUE(bob->Receives("Remote_PubMsgMulti", 3000));
  EXPECT_EQ(Chairman(), bob->Id());

  EXPECT_FALSE(Publish(*ann, Item("ChairmanChange", ann->Id()), 500)) << "the grant was used up";
  EXPECT_FALSE(Publish(*ann, Item("AllowRecord"), 300)) << "Ann is no longer chairman";
  // The counterpart of the refusal above: the same item passes from Bob, so it was the sender that
  // decided.
  EXPECT_TRUE(Publish(*bob, Item("AllowRecord")));
  EXPECT_FALSE(Delete(*ann, Item("ChairmanChange"), 300)) << "nobody deletes the chair";
  EXPECT_FALSE(Delete(*ann, Request("RequestControl", bob->Id(), true), 300));
  EXPECT_TRUE(Delete(*bob, Request("RequestControl", bob->Id(), true)));
}

TEST_F(ChairAuthorityTest, TheChairmansLeaveOpensTheRoomAndLateJoinersSeeNoChair) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  AMFVariant mode = Item("ChairmanMode");
  // Ties the mode to the chair item by its id; the lock below carries no such tie, so both ways of
  // leaving with the chair are covered.
  mode["associatedMsgID"] = "ChairmanChange";
  AMFVariant lock = Item("LockRoom");  // without associatedMsgID: it goes with the chair all the same
  ASSERT_TRUE(Publish(*ann, mode));
  ASSERT_TRUE(Publish(*ann, lock));
  ASSERT_TRUE(Publish(*ann, Item("AllowRecord")));

  // Built directly instead of through Joined, which would report the refused connection as a
  // failure.
  TestParticipant refused(m_server->Port(), "42", "Eve");
  RtmpCommand reply;
  EXPECT_FALSE(refused.Connect(&reply));
  ASSERT_FALSE(reply.arguments.empty());
  EXPECT_EQ(reply.arguments[0]["application"].AsInt(), 10);

  // Destroying the participant ends her connection. Bob's notice that she left shows the server
  // has dealt with it, so the checks that follow do not run too early.
  ann.reset();
  ASSERT_TRUE(bob->Receives("ClientFunc_UserOut", 5000));
  EXPECT_FALSE(bob->Receives("Remote_DelMsg", 300)) << "dropped without notice";
  EXPECT_FALSE(bob->Receives("Remote_DelMsgMulti", 100));
  EXPECT_EQ(Chairman(), 0u);

  // That Late gets in at all already shows the lock is gone, as Joined expects the join to
  // succeed.
  auto late = Joined("Late");
  const AMFVariant& replay = late->MsgList();
  EXPECT_FALSE(replay.HasKey("ChairmanChange"));
  EXPECT_FALSE(replay.HasKey("ChairmanMode"));
  EXPECT_FALSE(replay.HasKey("LockRoom"));
  EXPECT_TRUE(replay.HasKey("AllowRecord")) << "rights outlive the chairman";
}

TEST_F(ChairAuthorityTest, AutoChairBatchOnlyFromTheOnlyParticipant) {
  auto ann = Joined("Ann");
  AMFVariant batch = AMFVariant::MakeArray();
  batch.PushToArray(Item("ChairmanMode"));
  batch.PushToArray(Item("LayoutMode"));
  ann->Call("Remote_PubMsgMulti", CallParameters({batch}));
  // Takes Ann's own echo out of her queue; otherwise the check after Bob's batch would find it and
  // take it for his.
  ASSERT_TRUE(ann->Receives("Remote_PubMsgMulti", 3000));
  auto bob = Joined("Bob");
  bob->Call("Remote_PubMsgMulti", CallParameters({batch}));
  EXPECT_FALSE(ann->Receives("Remote_PubMsgMulti", 500)) << "two in the room: not the automatic chair";
  // The chair is empty, yet without a grant the claim fails. In meeting 43, which has no chair
  // password, the same claim succeeds.
  EXPECT_FALSE(Publish(*bob, Item("ChairmanChange", bob->Id()), 300)) << "a chair password is set";
}

TEST_F(ChairAuthorityTest, AMeetingWithoutChairPasswordLetsASelfClaimTakeAnEmptyChair) {
  auto ann = Joined("Ann", {}, "43");
  auto bob = Joined("Bob", {}, "43");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  EXPECT_FALSE(Publish(*bob, Item("ChairmanChange", bob->Id()), 500)) << "the chair is taken";
}

// Calls that act on another participant are relayed only from whom the
// shared call rules name: the chairman, the caller, the same logged-in account.
TEST_F(ChairAuthorityTest, CallsOnAnotherParticipantComeOnlyFromTheirRightfulSender) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob", "bob-session");
  auto carl = Joined("Carl", "carl-session");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));

  struct Case {
    const char* what;
    TestParticipant* sender;
    const char* function;
    // For the kick-out, 1 is sending away as the chairman and 2 is the claim to be the same
    // account.
    int payload;
    bool relayed;
  };
  // Bob and Carl both joined with account 0 and have sessions that map to 0, so the second case
  // also shows that two zeros do not make a shared account.
  const Case cases[] = {
      {"attendee sends away", bob.get(), "ClientFunc_ChairmanKickOut", 1, false},
      {"attendee claims the same account", bob.get(), "ClientFunc_ChairmanKickOut", 2, false},
      {"attendee asks devices", bob.get(), "ClientFunc_GetAVProp", 0, false},
      {"chairman asks devices", ann.get(), "ClientFunc_GetAVProp", 0, true},
      {"chairman sends away", ann.get(), "ClientFunc_ChairmanKickOut", 1, true},
  };
  for (const Case& c : cases) {
    c.sender->Call("ServerFunc_CallClientFunc", CallParameters({c.function, carl->Id(), c.payload}));
    RtmpCommand got;
    const bool relayed = carl->WaitFor(c.function, got, c.relayed ? 5000 : 500);
    EXPECT_EQ(relayed, c.relayed) << c.what;
    if (relayed) {
      // The relayed call leads with the sender's id. This also exposes a refused call of Bob's
      // that arrives late and is picked up in the chairman's turn.
      EXPECT_EQ(got.arguments[0].AsUInt(), c.sender->Id()) << c.what;
    }
  }

  // Bob's telephone call: Carl may not end it, the chairman may.
  ASSERT_TRUE(bob->Call("ServerFunc_MakeCall", CallParameters({"2745212345", "Desk phone"})));
  RtmpCommand userIn;
  ASSERT_TRUE(carl->WaitFor("ClientFunc_UserIn", userIn, 5000));
  // The telephone joins as a participant with an id of its own. It is kept so that the departure
  // at the end can be matched to the phone and not to Bob, who placed the call.
  const uint32_t phone = userIn.arguments[0]["m_MeetBuddyID"].AsUInt();
  carl->Call("ServerFunc_HangUp", CallParameters({"2745212345"}));
  EXPECT_FALSE(carl->Receives("ClientFunc_HANGUP", 500)) << "a third party ended the call";
  EXPECT_FALSE(bob->Receives("ClientFunc_UserOut", 100));
  ann->Call("ServerFunc_HangUp", CallParameters({"2745212345"}));
  RtmpCommand userOut;
  ASSERT_TRUE(bob->WaitFor("ClientFunc_UserOut", userOut, 5000));
  EXPECT_EQ(userOut.arguments[0].AsUInt(), phone);
}

// The questions page's operations reach every list: only from the chairman
// or a participant the kept right item allows (these guests by its guest flag).
TEST_F(ChairAuthorityTest, QuestionOperationsComeOnlyFromTheChairmanOrARightHolder) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob", "bob-session");
  auto carl = Joined("Carl", "carl-session");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  AMFVariant assignment = AMFVariant::MakeObject();
  assignment["userID"] = bob->Id();
  assignment["chatid"] = 3;
  // Target 0 instead of one participant's id sends the call to the room. Carl listens because he
  // sends nothing himself, so whatever reaches him was relayed from somebody else.
  auto relayed = [&](TestParticipant& sender, const char* function, const AMFVariant& payload, bool expected) {
    sender.Call("ServerFunc_CallClientFunc", CallParameters({function, 0u, payload}));
    RtmpCommand got;
    return carl->WaitFor(function, got, expected ? 5000 : 500);
  };
  EXPECT_FALSE(relayed(*bob, "ClientFunc_PublishProblem", Item("question"), false));
  EXPECT_FALSE(relayed(*bob, "ClientFunc_AssignUser", assignment, false));
  EXPECT_FALSE(relayed(*bob, "ClientFunc_AnswerNewQuestion", AMFVariant::MakeArray(), false));
  // The same assignment as a bus item instead of a call: a second way to the same effect, which
  // has to follow the same rule.
  AMFVariant assignItem = Item("AssignUser");
  assignItem["body"] = assignment;
  EXPECT_FALSE(Publish(*bob, assignItem, 500)) << "the bus item as the call";
  EXPECT_TRUE(relayed(*ann, "ClientFunc_AssignUser", assignment, true));

  AMFVariant right = Item("AllowOperateQuestion");
  right["body"] = AMFVariant::MakeObject();
  right["body"]["bGuestAllow"] = true;
  ASSERT_TRUE(Publish(*ann, right));
  EXPECT_TRUE(relayed(*bob, "ClientFunc_PublishProblem", Item("question"), true));
  EXPECT_TRUE(Publish(*bob, assignItem));
  // The kept right covers publishing and assigning, but not this operation, so Bob is still
  // refused after the right was given.
  EXPECT_FALSE(relayed(*bob, "ClientFunc_AnswerNewQuestion", AMFVariant::MakeArray(), false)) << "another right";
}

TEST_F(ChairAuthorityTest, ASameAccountKickOutNeedsBothConnectionsLoggedInToIt) {
  auto target = Joined("Ann at home", "account77-home", "42", 77);
  // Joins with account 77 like the other two, but "guest-session" maps to 0. The account stated on
  // joining therefore counts for nothing until the session confirms it.
  auto claimer = Joined("Ann claimed", "guest-session", "42", 77);
  claimer->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ChairmanKickOut", target->Id(), 2}));
  EXPECT_FALSE(target->Receives("ClientFunc_ChairmanKickOut", 500)) << "a claimed account id sent a login away";
  auto newer = Joined("Ann at work", "account77-work", "42", 77);
  newer->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ChairmanKickOut", target->Id(), 2}));
  EXPECT_TRUE(target->Receives("ClientFunc_ChairmanKickOut", 5000));
}

}  // namespace

// What everybody's data area follows: a shared web page counts only from the
// chairman or the data control's holder, whatever the sender's client says.
TEST_F(ChairAuthorityTest, ASharedWebPageCountsOnlyFromTheChairmanOrTheControlHolder) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob");
  auto cid = Joined("Cid");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  AMFVariant mode = Item("ChairmanMode");
  mode["body"] = true;
  ASSERT_TRUE(Publish(*ann, mode));

  // Under the chairman's control a request waits: it grants nothing.
  ASSERT_TRUE(Publish(*bob, Request("RequestControl", bob->Id(), false)));
  EXPECT_FALSE(Publish(*bob, Item("ShareIE"), 500)) << "a waiting request shared a page";
  EXPECT_FALSE(Publish(*cid, Item("ShareIE"), 300)) << "a participant without control shared a page";
  EXPECT_TRUE(Publish(*ann, Item("ShareIE"))) << "the chairman shares";

  // Carries the same id as Bob's waiting request, so Ann's forced version takes its place and
  // turns the wait into control.
  ASSERT_TRUE(Publish(*ann, Request("RequestControl", bob->Id(), true)));
  EXPECT_TRUE(Publish(*bob, Item("ShareIE"))) << "the holder shares";
  EXPECT_FALSE(Publish(*cid, Item("ShareIE"), 300));

  // Without the chairman's control the first request holds it; the next waits.
  ASSERT_TRUE(Delete(*ann, Request("RequestControl", bob->Id(), true)));
  // The same mode item is published again with a new body, which switches the chairman's control
  // off rather than adding a second item.
  mode["body"] = false;
  ASSERT_TRUE(Publish(*ann, mode));
  ASSERT_TRUE(Publish(*cid, Request("RequestControl", cid->Id(), false)));
  ASSERT_TRUE(Publish(*bob, Request("RequestControl", bob->Id(), false)));
  EXPECT_TRUE(Publish(*cid, Item("ShareIE")));
  // Bob held control earlier in this test, so the refusal also shows that deleting his granted
  // request really ended it.
  EXPECT_FALSE(Publish(*bob, Item("ShareIE"), 300)) << "the second request shared a page";
}

// A shared file is announced only by whoever stored it, and leaves
// everybody's list only at his word or the chairman's; announcing another's
// file first takes nothing over.
TEST_F(ChairAuthorityTest, ASharedFileIsAnnouncedAndWithdrawnOnlyByItsOwnerOrTheChairman) {
  m_grants.Grant("42", "ann-session");
  auto ann = Joined("Ann", "ann-session");
  auto bob = Joined("Bob", "bob-session");
  auto carl = Joined("Carl", "carl-session");
  auto dave = Joined("Dave", "dave-session");
  ASSERT_TRUE(Publish(*ann, Item("ChairmanChange", ann->Id())));
  // The id is taken as a variant because clients may send it as text or as a number: "12" and 12
  // must lead to the same stored file.
  auto file = [](const AMFVariant& id) {
    AMFVariant record = AMFVariant::MakeObject();
    record["m_FileID"] = id;
    record["m_FileName"] = "plan.pdf";
    record["m_FileSize"] = "12K";
    record["m_FileUrl"] = "/uploads/42/ab_plan.pdf";
    return record;
  };
  auto relayed = [&](TestParticipant& sender, const char* function, const AMFVariant& record, bool expected) {
    sender.Call("ServerFunc_CallClientFunc", CallParameters({function, 0u, record}));
    RtmpCommand got;
    return carl->WaitFor(function, got, expected ? 5000 : 500);
  };
  // Dave tries before Bob has announced the file. Bob's own announcement two lines below must
  // still pass, so a first attempt by another gives no claim to it.
  EXPECT_FALSE(relayed(*dave, "ClientFunc_AddNewFile", file(AMFVariant(12)), false)) << "Dave announced Bob's file";
  EXPECT_FALSE(relayed(*dave, "ClientFunc_AddNewFile", file("13"), false)) << "Dave announced a file nobody stored";
  ASSERT_TRUE(relayed(*bob, "ClientFunc_AddNewFile", file("12"), true));

  struct Case {
    const char* what;
    TestParticipant* sender;
    AMFVariant id;
    bool relayed;
  };
  // The order counts: the owner withdraws file 12 before the chairman does, so the last case shows
  // that the chairman's word is relayed even for a file already withdrawn.
  const Case cases[] = {
      {"a third party", dave.get(), AMFVariant("12"), false},
      {"a third party naming the id as a number", dave.get(), AMFVariant(12), false},
      {"an attendee, of a file nobody announced", dave.get(), AMFVariant("99"), false},
      {"the chairman, of a file nobody announced", ann.get(), AMFVariant("99"), true},
      {"the owner", bob.get(), AMFVariant(12), true},
      {"the chairman, of another's file", ann.get(), AMFVariant(12), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relayed(*c.sender, "ClientFunc_DelNewFile", file(c.id), c.relayed), c.relayed) << c.what;
}

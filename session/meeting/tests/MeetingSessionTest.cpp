// The meeting session without a window: a view that records what it is told
// and a request listener that records the floor's transitions.
#include "MeetingSession.h"

#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRightsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// SetUp files the local participant under this id, so tests use other ids such as 20 and 30 for
// remote peers.
constexpr uint32_t kLocal = 10;

// The recorded callbacks append text to one shared vector, so a test can check the order of calls
// across different callbacks against a single expected list.
struct RecordingView : IMeetingView
{
    void WakeHandOver() override { ++wakes; }
    bool ShowInvoke(std::string_view name, AMFVariant&) override
    {
        shown.emplace_back(name);
        return true;
    }
    bool ShowBusItem(std::string_view name, bool deleted, AMFVariant&) override
    {
        // A publish of LockRoom is kept as "+LockRoom" and its delete as "-LockRoom"; ShowInvoke
        // adds no sign, which keeps window invokes apart from bus items.
        shown.push_back((deleted ? "-" : "+") + std::string(name));
        return true;
    }
    void OnBusReplayed() override { shown.emplace_back("replayed"); }
    void OnParticipantJoined(CParticipant& participant, AMFVariant&) override
    {
        shown.push_back("joined " + std::to_string(participant.GetMeetBuddyID()));
    }
    void OnParticipantLeaving(const CParticipant& participant) override
    {
        shown.push_back("leaving " + std::to_string(participant.GetMeetBuddyID()));
    }
    void OnParticipantLeft(uint32_t id) override { shown.push_back("left " + std::to_string(id)); }
    void OnOwnCameraUnwatched(int camera) override { shown.push_back("unwatched " + std::to_string(camera)); }
    void AddUserFromBus(const AMFVariant&) override {}
    void OnChairmanChanged(uint32_t oldId, uint32_t newId) override
    {
        shown.push_back("chair " + std::to_string(oldId) + ">" + std::to_string(newId));
    }
    uint32_t ShareHostID() const override { return 0; }

    // A plain int is enough although the hand-over test pushes from a second thread, because that
    // test reads it only after joining the thread.
    int wakes = 0;
    std::vector<std::string> shown;
};

struct FloorRecorder : IRequestListener
{
    // Keeps user and new status as "user:status"; the old status is dropped.
    void OnFloorChanged(uint32_t userId, int, int newStatus) override
    {
        floor.push_back(std::to_string(userId) + ":" + std::to_string(newStatus));
    }
    void OnControlChanged(uint32_t, int, int) override {}
    void OnOperateChanged(uint32_t, int, int) override {}
    void OnSpeakerCountChanged(int) override {}
    std::vector<std::string> floor;
};

// Parameter 0 is a null slot and the arguments begin at index 1, so Invoke("ClientFunc_UserOut",
// 20) carries the parameters [null, 20].
AMFVariant Invoke(const std::string& function, const AMFVariant& first, const AMFVariant& second = AMFVariant())
{
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = function;
    invoke["invoke"]["parameters"][0u] = AMFVariant();
    invoke["invoke"]["parameters"][1u] = first;
    // A null second argument leaves index 2 unset instead of storing a null there.
    if (second.Type() != VT_Null)
        invoke["invoke"]["parameters"][2u] = second;
    return invoke;
}

// Passing false for present builds an entry that the roster is expected to refuse; the nickname
// follows from the id, 20 giving "peer20".
AMFVariant RosterEntry(uint32_t id, bool present = true)
{
    AMFVariant entry = AMFVariant::MakeObject();
    entry["m_MeetBuddyID"] = id;
    entry["m_NickName"] = "peer" + std::to_string(id);
    entry["m_EnablePresence"] = present;
    return entry;
}

// The sender puts the item on the bus and the subject is the participant it concerns. The
// permission test lets the two differ, as when 30 sends an item about 20.
AMFVariant BusItem(const std::string& name, uint32_t sender, uint32_t subject, const std::string& id)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = id;
    item["senderID"] = sender;
    item["associatedUserID"] = subject;
    item["body"] = AMFVariant::MakeObject();
    return item;
}

class MeetingSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto local = std::make_unique<CParticipant>();
        local->SetLocal();
        // The id has to be set before AddUser, which files the record under the id it carries at
        // that moment.
        local->SetMeetBuddyID(kLocal);
        // The table takes ownership and the session borrows the returned pointer, which is valid
        // until the record is replaced, removed or destroyed in TearDown.
        session.m_pLocalUser = CParticipantManager::GetInstance()->AddUser(std::move(local), true);
        session.m_onBusItem = [this](const AMFVariant& item, bool published, bool applied) {
            // Refused items are noted as well, for example "+RequestSpeak refused", so a test can
            // tell a refusal from an item that never got as far as the hook.
            seen.push_back((published ? "+" : "-") + item["name"].AsString() + (applied ? " applied" : " refused"));
        };
    }
    // The participant table outlives a single test, so without this the next test would start with
    // the participants of this one.
    void TearDown() override
    {
        CRightsManager::DestroyInstance();
        CParticipantManager::DestroyInstance();
    }
    // A failed ASSERT_TRUE ends only Join itself; the calling test is marked as failed but carries
    // on.
    void Join(uint32_t id) { ASSERT_TRUE(session.DispatchInvoke(Invoke("ClientFunc_UserIn", RosterEntry(id)))); }
    static CParticipant* Find(uint32_t id) { return CParticipantManager::GetInstance()->FindUser(id); }

    RecordingView view;
    FloorRecorder floor;
    // Declared after view and floor because its constructor receives both; members are destroyed
    // in reverse order, so the two outlive the session.
    MeetingSession session{view, &floor};
    std::vector<std::string> seen;
};

TEST_F(MeetingSessionTest, JoinKeepsThePropertiesWholeAndSetsWhatTheyDecide)
{
    struct Case
    {
        int productType;
        bool syncVideo;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        JoinProperties properties;
        properties.m_strMeetingID = "4711";
        properties.m_strMeetingName = "Board";
        properties.m_nLayoutMode = 3;
        properties.m_nMaxSpeakerNum = 2;
        properties.m_nProductType = c.productType;
        // Set to true before each pass, so product 0 passes only if ApplyJoinProperties clears the
        // flag, while product 1 must end with it true.
        session.m_bAutoSendQuestion = true;
        session.ApplyJoinProperties(properties);
        EXPECT_EQ(session.m_Join.m_strMeetingID, "4711");
        EXPECT_EQ(session.m_Join.m_strMeetingName, "Board");
        EXPECT_EQ(session.m_nLayoutMode, 3);
        // The speaker limit has to reach the request queues, not just the stored join properties.
        EXPECT_EQ(session.m_RequestQueues.GetMaxSpeakerNum(), 2);
        EXPECT_EQ(session.m_bSyncVideoMode, c.syncVideo) << "product " << c.productType;
        EXPECT_EQ(session.m_bAutoSendQuestion, c.syncVideo) << "product " << c.productType;
    }
}

TEST_F(MeetingSessionTest, RosterTakesOnlyPresentPeersAndALeaverTakesTheChairAndHisWatchesAlong)
{
    // Absent, id 0 and the local id never enter the table.
    for (const AMFVariant& refused : {RosterEntry(20, false), RosterEntry(0), RosterEntry(kLocal)})
        session.DispatchInvoke(Invoke("ClientFunc_UserIn", refused));
    // The one record left is the local participant from SetUp.
    EXPECT_EQ(CParticipantManager::GetInstance()->GetUserCount(), 1);
    Join(20);
    ASSERT_NE(Find(20), nullptr);
    session.OnChairmanChange(20);
    // Makes 20 the sole watcher of the local camera 1, so his departure empties that camera's list
    // and must produce "unwatched 1".
    session.m_pLocalUser->AddVideoWatcher(1, 20);
    // Drops "joined 20" and "chair 0>20", so the comparison below covers the departure alone.
    view.shown.clear();

    ASSERT_TRUE(session.DispatchInvoke(Invoke("ClientFunc_UserOut", AMFVariant(20u))));
    EXPECT_EQ(Find(20), nullptr);
    EXPECT_EQ(session.m_nChairmanID, 0u);
    // The order matters: "leaving" receives the record itself and so must come while it still
    // exists, whereas "left" carries only the id.
    const std::vector<std::string> expected = {"leaving 20", "chair 20>0", "left 20", "unwatched 1"};
    EXPECT_EQ(view.shown, expected);
    // The local participant never leaves through the roster.
    view.shown.clear();
    session.DispatchInvoke(Invoke("ClientFunc_UserOut", AMFVariant(kLocal)));
    EXPECT_TRUE(view.shown.empty());
    EXPECT_NE(CParticipantManager::GetInstance()->GetLocalUser(), nullptr);
}

TEST_F(MeetingSessionTest, ChairChangeMarksTheRecordsBeforeTheViewHearsOnce)
{
    Join(20);
    Join(30);
    session.OnChairmanChange(20);
    session.OnChairmanChange(30);
    // Naming the current chairman again must add no line, which is why the expected list ends with
    // a single "chair 20>30".
    session.OnChairmanChange(30);
    EXPECT_FALSE(Find(20)->IsChairman());
    EXPECT_TRUE(Find(30)->IsChairman());
    const std::vector<std::string> expected = {"joined 20", "joined 30", "chair 0>20", "chair 20>30"};
    EXPECT_EQ(view.shown, expected);
    EXPECT_FALSE(session.IsLocalChairman());
    session.OnChairmanChange(kLocal);
    EXPECT_TRUE(session.IsLocalChairman());
}

TEST_F(MeetingSessionTest, FloorRequestReachesTheQueueOnlyFromItsOwnerOrTheChairman)
{
    Join(20);
    Join(30);
    session.m_RequestQueues.SetMaxSpeakerNum(4);
    // Participant 30 asks for 20's floor: refused, the queue hears nothing.
    session.DispatchInvoke(Invoke("Remote_PubMsg", BusItem("RequestSpeak", 30, 20, "RequestSpeak20")));
    EXPECT_TRUE(floor.floor.empty());
    // 20's own request goes in; its withdrawal by a stranger does not.
    session.DispatchInvoke(Invoke("Remote_PubMsg", BusItem("RequestSpeak", 20, 20, "RequestSpeak20")));
    // An ASSERT, because front() on an empty vector in the next check would be undefined
    // behaviour.
    ASSERT_FALSE(floor.floor.empty());
    // Only the user part is compared; the test leaves open which status the queue reports.
    EXPECT_EQ(floor.floor.front().substr(0, 3), "20:");
    // The number of transitions a request causes is not fixed here, so the count is compared
    // before and after the stranger's withdrawal.
    const size_t heard = floor.floor.size();
    session.DispatchInvoke(Invoke("Remote_DelMsg", BusItem("RequestSpeak", 30, 20, "RequestSpeak20")));
    EXPECT_EQ(floor.floor.size(), heard);
    const std::vector<std::string> expected = {"+RequestSpeak refused", "+RequestSpeak applied", "-RequestSpeak refused"};
    EXPECT_EQ(seen, expected);
}

TEST_F(MeetingSessionTest, ChairOnlyItemFromANonChairmanIsRefusedLiveButTrustedInTheReplay)
{
    Join(20);
    // With 10 in the chair, sender 20 is certainly not the chairman when the item arrives.
    session.OnChairmanChange(kLocal);
    view.shown.clear();
    session.DispatchInvoke(Invoke("Remote_PubMsg", BusItem("LockRoom", 20, 0, "LockRoom")));
    EXPECT_TRUE(view.shown.empty());
    AMFVariant replay;
    // The same item as in the live attempt, so only the way it arrives can explain the different
    // outcome.
    replay[0u] = BusItem("LockRoom", 20, 0, "LockRoom");
    session.DispatchInvoke(Invoke("Remote_MsgList", replay));
    const std::vector<std::string> expected = {"+LockRoom", "replayed"};
    EXPECT_EQ(view.shown, expected);
    // The replay flag must be down again once the list is done, or later live items would still
    // count as replayed.
    EXPECT_FALSE(session.m_bReplayingBus);
}

TEST_F(MeetingSessionTest, UnknownInvokesAndRefusedSendersReachNoHandler)
{
    EXPECT_FALSE(session.DispatchInvoke(Invoke("ClientFunc_NotAThing", AMFVariant(20u))));
    // A null variant has no function name to look up and must be turned down like an unknown one.
    EXPECT_FALSE(session.DispatchInvoke(AMFVariant()));
    // The camera is steered only by a participant in the roster.
    EXPECT_FALSE(session.DispatchInvoke(Invoke("ClientFunc_MoveCamera", AMFVariant(99u), AMFVariant(1))));
    // Covers the three refused calls above together: none of them may leave a trace in the view.
    EXPECT_TRUE(view.shown.empty());
    // A known invoke that is the window's goes there under its name.
    EXPECT_TRUE(session.DispatchInvoke(Invoke("ClientFunc_ReceiveText", AMFVariant(20u))));
    EXPECT_EQ(view.shown, std::vector<std::string>{"ClientFunc_ReceiveText"});
}

TEST_F(MeetingSessionTest, HandOverWakesTheViewOnceAndRunsInOrder)
{
    std::vector<int> ran;
    std::thread client([&] {
        for (int i = 0; i < 3; ++i)
            session.m_sinkEvents.Push([&ran, i] { ran.push_back(i); });
    });
    // Joining first makes the pushes of the other thread visible here, so the checks below need no
    // lock.
    client.join();
    // Three pushes with no Run in between cost one wake, since a single Run takes them all.
    EXPECT_EQ(view.wakes, 1);
    // Pushing only stores the work; nothing runs until Run is called, here on the test's own
    // thread.
    EXPECT_TRUE(ran.empty());
    session.m_sinkEvents.Run();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

} // namespace

// The bus and relay calls of the application object, through a recording
// media client, and the local participant as the meeting core reports it.
#include "CMeetingApp.h"
#include "MediaClientRecorder.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Global because m_pfnGetRtmpClient is a plain function pointer and cannot carry the fixture.
// SetUp points it at the fixture's recorder, and TearDown clears it before that recorder is
// destroyed.
MediaClientRecorder* g_client = nullptr;
CRtmpClient* GetRecordingClient()
{
    return g_client;
}

// Stands in for the meeting core's participant. Its fields are read at each call, so a test may
// change them after registration.
struct FakeLocalUser : ILocalUserSource
{
    uint32_t id = 0;
    std::string name;
    bool audit = false;
    uint32_t GetLocalUserID() const override { return id; }
    std::string GetLocalNickNameUtf8() const override { return name; }
    bool IsLocalUserAudit() const override { return audit; }
};

class ServerCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        g_client = &m_client;
        // Fills the pointer that BindMediaClient would set, so calls reach the recorder without
        // loading a library.
        m_app.m_pfnGetRtmpClient = &GetRecordingClient;
        m_user.id = 42;
        m_app.SetLocalUserSource(&m_user);
    }
    void TearDown() override { g_client = nullptr; }

    // [null, x] of the only call of that name.
    AMFVariant OnlyCall(const std::string& name) const
    {
        const std::vector<MediaCall> calls = m_client.ServerCalls(name);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. The test for an empty list below then keeps calls[0] from
        // being read.
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? AMFVariant() : calls[0].Parameters();
    }

    // Members are destroyed in reverse order, so m_app goes first and the recorder and user it
    // points to outlive it.
    MediaClientRecorder m_client;
    FakeLocalUser m_user;
    CMeetingApp m_app;
};

TEST_F(ServerCalls, RelayedClientCallCarriesNameTargetAndPayload)
{
    AMFVariant payload = AMFVariant::MakeObject();
    payload["x"] = 1;
    m_app.CallClientFunc("ClientFunc_WatchBuddyVideo", 7, payload);
    const AMFVariant parameters = OnlyCall("ServerFunc_CallClientFunc");
    ASSERT_EQ(parameters.MapSize(), 4u);
    // Place 0 is null, so the real arguments start at 1: function name, target and payload.
    EXPECT_EQ(parameters[0u].Type(), VT_Null);
    EXPECT_EQ(parameters[1u], "ClientFunc_WatchBuddyVideo");
    EXPECT_EQ(parameters[2u].Type(), VT_UInt32);
    EXPECT_EQ(parameters[2u], 7);
    EXPECT_EQ(parameters[3u], payload);
}

// Which keys a record carries, by the rules of each optional field.
TEST_F(ServerCalls, BusRecordWritesOptionalFieldsOnlyWhenSet)
{
    struct Case
    {
        const char* what;
        uint32_t associatedUserID;
        // A default AMFVariant leaves the key out, while false and 0 count as values and are
        // written.
        AMFVariant body;
        std::string id;
        std::string associatedMsgID;
        // 0 means no expiry and leaves the key out; other values, -1 included, are kept.
        int32_t expires;
        std::vector<std::string> keys; // in key order
        // The given ID, or the message name when that is empty.
        std::string expectedId;
    };
    const Case cases[] = {
        {"bare item: id is the name", 0, AMFVariant(), "", "", 0, {"id", "name", "senderID", "toID"}, "LockRoom"},
        {"every field", 9, AMFVariant(true), "LockRoom9", "ChairmanChange", 60,
         {"associatedMsgID", "associatedUserID", "body", "expires", "id", "name", "senderID", "toID"}, "LockRoom9"},
        {"a false body is a body", 0, AMFVariant(false), "", "", 0, {"body", "id", "name", "senderID", "toID"},
         "LockRoom"},
        {"a zero body is a body", 0, AMFVariant(0), "", "", 0, {"body", "id", "name", "senderID", "toID"},
         "LockRoom"},
        {"negative expiry is kept", 0, AMFVariant(), "", "", -1, {"expires", "id", "name", "senderID", "toID"},
         "LockRoom"},
    };
    for (const Case& c : cases) {
        const AMFVariant record =
            m_app.BuildRemoteMsg("LockRoom", 0xFFFFFFFFu, c.associatedUserID, c.body, c.id, c.associatedMsgID, c.expires);
        std::vector<std::string> keys;
        for (const auto& [key, value] : record)
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(record["id"], c.expectedId) << c.what;
        EXPECT_EQ(record["senderID"].Type(), VT_UInt32) << c.what;
        // The sender is no argument of BuildRemoteMsg; it comes from the registered participant,
        // whose ID SetUp made 42.
        EXPECT_EQ(record["senderID"], 42) << c.what;
        EXPECT_EQ(record["toID"].Type(), VT_UInt32) << c.what;
        // Read as unsigned because 0xFFFFFFFF does not fit a signed 32-bit number.
        EXPECT_EQ(record["toID"].AsUInt(), 0xFFFFFFFFu) << c.what;
        if (c.associatedUserID != 0) {
            EXPECT_EQ(record["associatedUserID"].Type(), VT_UInt32) << c.what;
        }
        if (c.expires != 0) {
            // Signed, unlike the IDs, since an expiry may be negative.
            EXPECT_EQ(record["expires"].Type(), VT_Int32) << c.what;
            EXPECT_EQ(record["expires"], c.expires) << c.what;
        }
    }
}

TEST_F(ServerCalls, PublishAndDeleteSendOneRecordAndADeleteNeverExpires)
{
    m_app.PubMsg("BeginBallot", 0, 0, AMFVariant(5), "", "", 300);
    m_app.DelMsg("SyncWatchVideo", 0xFFFFFFFFu, 3, AMFVariant(AMFVariant::MakeObject()), "SyncWatchVideo31",
                 "SyncVideoMode");
    const AMFVariant published = OnlyCall("Remote_PubMsg");
    ASSERT_EQ(published.MapSize(), 2u);
    EXPECT_EQ(published[0u].Type(), VT_Null);
    // Building the record again with the same arguments shows that PubMsg sends just what
    // BuildRemoteMsg returns.
    EXPECT_EQ(published[1u], m_app.BuildRemoteMsg("BeginBallot", 0, 0, AMFVariant(5), "", "", 300));
    EXPECT_EQ(published[1u]["expires"], 300);

    const AMFVariant deleted = OnlyCall("Remote_DelMsg");
    ASSERT_EQ(deleted.MapSize(), 2u);
    // The key must be missing, not 0; the rest of the record follows the same rules as a published
    // one.
    EXPECT_FALSE(deleted[1u].HasKey("expires"));
    EXPECT_EQ(deleted[1u]["id"], "SyncWatchVideo31");
    EXPECT_EQ(deleted[1u]["associatedMsgID"], "SyncVideoMode");
    EXPECT_EQ(deleted[1u]["associatedUserID"], 3);
}

TEST_F(ServerCalls, BatchesSendTheirItemsAsGiven)
{
    AMFVariant items = AMFVariant::MakeArray();
    // The batch calls pass items on unchanged, so each must already be a complete record with its
    // ID and sender.
    items.PushToArray(m_app.BuildRemoteMsg("ChairmanChange", 0xFFFFFFFFu, 42, AMFVariant(1)));
    items.PushToArray(m_app.BuildRemoteMsg("ChairmanMode", 0, 0, AMFVariant(1), "", "ChairmanChange"));
    m_app.PubMsgMulti(items);
    m_app.DelMsgMulti(items);
    EXPECT_EQ(OnlyCall("Remote_PubMsgMulti")[1u], items);
    EXPECT_EQ(OnlyCall("Remote_DelMsgMulti")[1u], items);
    // One call goes out for each batch, not one for each item, and in the order made.
    EXPECT_EQ(m_client.Operations(),
              (std::vector<std::string>{"Call Remote_PubMsgMulti", "Call Remote_DelMsgMulti"}));
}

TEST_F(ServerCalls, NothingIsSentWithoutAMediaClient)
{
    // This object has no client function, although g_client is still set; its calls end quietly.
    CMeetingApp unbound;
    unbound.CallClientFunc("ClientFunc_X", 0, AMFVariant());
    unbound.PubMsg("LockRoom", 0, 0, AMFVariant());
    unbound.DelMsg("LockRoom", 0, 0, AMFVariant());
    EXPECT_TRUE(m_client.Calls().empty());
}

TEST_F(ServerCalls, LocalParticipantComesFromTheRegisteredTable)
{
    m_user.name = "\xE5\xBC\xA0";
    m_user.audit = true;
    EXPECT_EQ(m_app.GetLocalUserID(), 42u);
    EXPECT_EQ(m_app.GetLocalNickNameUtf8(), "\xE5\xBC\xA0");
    EXPECT_TRUE(m_app.IsLocalUserAudit());

    // Null unregisters the source. The getters fall back to 0, empty text and false, and records
    // then carry sender 0.
    m_app.SetLocalUserSource(nullptr);
    EXPECT_EQ(m_app.GetLocalUserID(), 0u);
    EXPECT_EQ(m_app.GetLocalNickNameUtf8(), "");
    EXPECT_FALSE(m_app.IsLocalUserAudit());
    EXPECT_EQ(m_app.BuildRemoteMsg("LockRoom", 0, 0, AMFVariant())["senderID"], 0);
}

TEST(InstanceLockFolder, LivesInTheProfileWhenOneIsSet)
{
    // Kept so that the variable can be put back; later tests in this process read it too.
    const QByteArray home = qgetenv("TESSALY_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(CMeetingApp::InstanceLockPath(), QString::fromLocal8Bit(home) + QStringLiteral("/IvraMeeting.lock"));

    // Two profiles: two instances side by side; one profile: one.
    qputenv("TESSALY_HOME", home + "/second");
    CMeetingApp second;
    ASSERT_TRUE(second.AcquireInstanceLock());
    EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(home) + QStringLiteral("/second/IvraMeeting.lock")));
    qputenv("TESSALY_HOME", home);
    // The path is worked out when it is needed, not once for the program: this object locks the
    // first folder while `second` still holds its own.
    CMeetingApp first;
    EXPECT_TRUE(first.AcquireInstanceLock());
    // Same folder as `first`, which still holds the lock.
    CMeetingApp again;
    EXPECT_FALSE(again.AcquireInstanceLock());

    // Without a profile folder the runtime folder holds it.
    qunsetenv("TESSALY_HOME");
    EXPECT_FALSE(CMeetingApp::InstanceLockPath().startsWith(QString::fromLocal8Bit(home)));
    qputenv("TESSALY_HOME", home);
}

} // namespace

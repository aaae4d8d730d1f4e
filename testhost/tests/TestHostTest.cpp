// Three test hosts meet in meetingd's demo meeting; a test peer asks the
// server for the user list; hosts leave by SIGTERM, by a step and when their
// input ends.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"
#include "TestParticipant.h"
#include "TestTimeScale.h"
#include "WebServiceCalls.h"
#include "WebServiceSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QCoreApplication* App()
{
    return TestHostApp();
}

bool WaitUntil(const std::function<bool()>& done, int limitMs = 30000)
{
    return TestHostWaitUntil(done, limitMs);
}

using Host = TestHostProcess;

class TestHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
    }

    std::unique_ptr<TestHostProcess> StartHost(const char* name, int account, const QProcessEnvironment& extra = {})
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/1001/%2/0/0/%3/1/52013/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(name))
                                    .arg(account);
        const QString home = m_dir.filePath(QLatin1String(name));
        return std::make_unique<TestHostProcess>(address, home, extra);
    }

    QString WebBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_meetingd->HttpPort()); }

    // Logs a session of its own in to the demo account alice: her account id,
    // 0 when refused.
    int AliceAccount() const
    {
        WebServiceSession web;
        AMFVariant param = AMFVariant::MakeArray();
        for (const char* value : {"alice", "alice123", "www"})
            param.PushToArray(AMFVariant(value));
        const auto reply = web.Call(WebBase().toStdString() + "/amfphp/json.php",
                                    *MakeWebServiceRequest(0, "LoginMeeting", "UserLogin", param), true, {});
        if (!reply || !(*reply)["success"].AsBool())
            return 0;
        return QString::fromStdString((*reply)["result"]["userid"].AsString()).toInt();
    }

    // The host logs in to alice before it joins, as the login dialog does.
    QProcessEnvironment AliceLogin() const
    {
        QProcessEnvironment login;
        login.insert(QStringLiteral("TESSALY_TESTHOST_LOGIN"), WebBase() + QStringLiteral(" alice alice123"));
        return login;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(TestHostTest, ThreeHostsMeetSeeAPeerAndEachOtherLeave)
{
    std::unique_ptr<TestHostProcess> hosts[] = {StartHost("Ann", 61), StartHost("Bea", 62), StartHost("Cy", 63)};
    const QStringList three = {QStringLiteral("Ann"), QStringLiteral("Bea"), QStringLiteral("Cy")};
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return host->RosterNames() == three; })) << host->Transcript().toStdString();

    // A peer asks the server for everybody, and the hosts list it while it stays.
    const auto port = static_cast<uint16_t>(hosts[0]->Last(QStringLiteral("state")).value(QStringLiteral("mediaPort")).toString().toUInt());
    ASSERT_NE(port, 0);
    {
        TestParticipant peer(port, "1001", "Dee", 0);
        ASSERT_TRUE(peer.ConnectAndJoin());
        ASSERT_TRUE(peer.Call("Remote_GetUserList", CallParameters({AMFVariant(1)})));
        RtmpCommand answer;
        ASSERT_TRUE(peer.WaitFor("Remote_GetUserList", answer));
        ASSERT_FALSE(answer.arguments.empty());
        QStringList listed;
        for (size_t i = 0; i < answer.arguments[0].MapSize(); ++i)
            listed << QString::fromStdString(answer.arguments[0][static_cast<unsigned>(i)]["m_NickName"].AsString());
        listed.sort();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bea"), QStringLiteral("Cy"), QStringLiteral("Dee")}));
        for (auto& host : hosts)
            ASSERT_TRUE(WaitUntil([&] { return host->RosterNames().size() == 4; })) << host->Transcript().toStdString();
    }
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return host->RosterNames() == three; })) << host->Transcript().toStdString();

    // Steps: a refused leave confirmation keeps the host in; a bad line is reported.
    hosts[0]->Send(R"({"step": "answer-boxes", "result": 7})");
    hosts[0]->Send(R"({"step": "press", "panel": "top", "id": 1070})");
    hosts[0]->Send("not a step");
    const QByteArray wait = QStringLiteral(R"({"step": "wait", "key": "rows", "value": 3, "timeoutMs": %1})")
                                .arg(TestTimeScale::Ms(20000)).toUtf8();
    hosts[0]->Send(wait.constData());
    ASSERT_TRUE(WaitUntil([&] { return !hosts[0]->Last(QStringLiteral("waited")).isEmpty(); }))
        << hosts[0]->Transcript().toStdString();
    EXPECT_TRUE(hosts[0]->Last(QStringLiteral("waited")).value(QStringLiteral("ok")).toBool());
    EXPECT_FALSE(hosts[0]->Last(QStringLiteral("messagebox")).isEmpty()) << "the exit asked";
    EXPECT_FALSE(hosts[0]->Last(QStringLiteral("error")).isEmpty()) << "the bad line was reported";
    EXPECT_EQ(hosts[0]->Process().state(), QProcess::Running);

    // SIGTERM leaves as a confirmed exit does; the others see it go.
    hosts[2]->Process().terminate();
    ASSERT_TRUE(hosts[2]->Process().waitForFinished(TestTimeScale::Ms(30000)));
    EXPECT_EQ(hosts[2]->Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hosts[2]->Process().exitCode(), 0) << hosts[2]->Transcript().toStdString();
    const QStringList two = {QStringLiteral("Ann"), QStringLiteral("Bea")};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WaitUntil([&] { return hosts[i]->RosterNames() == two; })) << hosts[i]->Transcript().toStdString();

    // A leave step, and the end of the input, each leave cleanly.
    hosts[0]->Send(R"({"step": "leave"})");
    hosts[1]->Process().closeWriteChannel();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(hosts[i]->Process().waitForFinished(TestTimeScale::Ms(30000))) << hosts[i]->Transcript().toStdString();
        EXPECT_EQ(hosts[i]->Process().exitCode(), 0) << hosts[i]->Transcript().toStdString();
        EXPECT_FALSE(hosts[i]->Last(QStringLiteral("ended")).isEmpty());
    }
}

TEST_F(TestHostTest, BusItemsAndTheReplayAreReported)
{
    auto ann = StartHost("Ann", 61);
    ASSERT_TRUE(WaitUntil([&] { return ann->RosterNames() == QStringList{QStringLiteral("Ann")}; }))
        << ann->Transcript().toStdString();
    const auto port = static_cast<uint16_t>(ann->Last(QStringLiteral("state")).value(QStringLiteral("mediaPort")).toString().toUInt());
    TestParticipant peer(port, "1001", "Dee", 0);
    ASSERT_TRUE(peer.ConnectAndJoin());
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = "StartRecording";
    item["id"] = "StartRecording";
    item["toID"] = 0;
    item["body"] = 1;
    ASSERT_TRUE(peer.Call("Remote_PubMsg", CallParameters({item})));
    ASSERT_TRUE(WaitUntil([&] { return ann->Last(QStringLiteral("state")).value(QStringLiteral("recordingState")).toInt() == 1; }))
        << ann->Transcript().toStdString();
    EXPECT_TRUE(ann->Has([](const QJsonObject& event) {
        return event.value(QStringLiteral("event")).toString() == QLatin1String("bus")
            && event.value(QStringLiteral("name")).toString() == QLatin1String("StartRecording")
            && event.value(QStringLiteral("applied")).toBool() && !event.value(QStringLiteral("replay")).toBool();
    }));

    // A later host rebuilds the state from the replay.
    auto bea = StartHost("Bea", 62);
    ASSERT_TRUE(WaitUntil([&] { return bea->Last(QStringLiteral("state")).value(QStringLiteral("recordingState")).toInt() == 1; }))
        << bea->Transcript().toStdString();
    EXPECT_TRUE(bea->Has([](const QJsonObject& event) {
        return event.value(QStringLiteral("event")).toString() == QLatin1String("bus")
            && event.value(QStringLiteral("replay")).toBool();
    }));
    for (TestHostProcess* host : {ann.get(), bea.get()}) {
        host->Send(R"({"step": "leave"})");
        ASSERT_TRUE(host->Process().waitForFinished(TestTimeScale::Ms(30000)));
        EXPECT_EQ(host->Process().exitCode(), 0) << host->Transcript().toStdString();
    }
}

// The same account logging in again sends the earlier window away: it shows
// why, leaves the meeting and ends; the later one stays.
TEST_F(TestHostTest, SecondLoginOfTheSameAccountEndsTheFirst)
{
    // meetingd counts an account only when the connection's web session
    // logged in to it: both hosts log in to alice and join as her.
    const int alice = AliceAccount();
    ASSERT_GT(alice, 0) << "the demo login was refused";
    auto first = StartHost("Ann", alice, AliceLogin());
    ASSERT_TRUE(WaitUntil([&] { return first->RosterNames() == QStringList{QStringLiteral("Ann")}; }))
        << first->Transcript().toStdString();
    auto second = StartHost("Ann again", alice, AliceLogin());
    ASSERT_TRUE(first->Process().waitForFinished(TestTimeScale::Ms(30000))) << first->Transcript().toStdString();
    EXPECT_EQ(first->Process().exitCode(), 0) << first->Transcript().toStdString();
    EXPECT_FALSE(first->Last(QStringLiteral("ended")).isEmpty());
    EXPECT_FALSE(first->Last(QStringLiteral("messagebox")).value(QStringLiteral("text")).toString().isEmpty())
        << first->Transcript().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return second->RosterNames() == QStringList{QStringLiteral("Ann again")}; }))
        << second->Transcript().toStdString();
    EXPECT_EQ(second->Process().state(), QProcess::Running);
    second->Send(R"({"step": "leave"})");
    ASSERT_TRUE(second->Process().waitForFinished(TestTimeScale::Ms(30000)));
}

// The top bar among three hosts: the chair through the apply-chairman menu,
// the lock from the chairman menu, and a right ticked in the rights window.
TEST_F(TestHostTest, ChairLockAndRightsFromTheTopBar)
{
    std::unique_ptr<Host> hosts[] = {StartHost("Ann", 61), StartHost("Bea", 62), StartHost("Cy", 63)};
    auto state = [](Host& host, const char* key) { return host.Last(QStringLiteral("state")).value(QLatin1String(key)); };
    // The roster can arrive before the state that carries the host's own id.
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return host->RosterNames().size() == 3 && state(*host, "id").toDouble() != 0; }))
            << host->Transcript().toStdString();
    Host& ann = *hosts[0];
    const double annId = state(ann, "id").toDouble();
    for (int i = 1; i < 3; ++i)
        EXPECT_FALSE(state(*hosts[i], "recordItemEnabled").toBool()) << "attendees may not record at first";

    // A wrong password: the reply's message, and nobody chairs.
    ann.Send(R"({"step": "menu", "panel": "top", "command": 32945})");
    ann.Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair124"})");
    ann.Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
    ASSERT_TRUE(WaitUntil([&] { return !ann.Last(QStringLiteral("messagebox")).isEmpty(); })) << ann.Transcript().toStdString();
    EXPECT_EQ(state(ann, "chairmanID").toDouble(), 0);

    // The right one: the chair comes to Ann everywhere.
    ann.Send(R"({"step": "menu", "panel": "top", "command": 32945})");
    ann.Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair123"})");
    ann.Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return state(*host, "chairmanID").toDouble() == annId; }))
            << host->Transcript().toStdString();

    // The lock: every host learns it and a fourth client is refused.
    ann.Send(R"({"step": "menu", "panel": "top", "command": 32887})");
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return state(*host, "roomLocked").toBool(); })) << host->Transcript().toStdString();
    const auto port = static_cast<uint16_t>(state(ann, "mediaPort").toString().toUInt());
    {
        TestParticipant eve(port, "1001", "Eve", 0);
        RtmpCommand reply;
        EXPECT_FALSE(eve.Connect(&reply));
        ASSERT_FALSE(reply.arguments.empty());
        EXPECT_EQ(reply.arguments[0]["application"].AsInt(), 10);
    }
    ann.Send(R"({"step": "menu", "panel": "top", "command": 32887})");
    for (auto& host : hosts)
        ASSERT_TRUE(WaitUntil([&] { return !state(*host, "roomLocked").toBool(); })) << host->Transcript().toStdString();

    // Recording for attendees, ticked in the rights window: the others may record.
    ann.Send(R"({"step": "menu", "panel": "top", "command": 32957})");
    ann.Send(R"({"step": "check", "panel": "dialog", "id": 1266, "text": "AllowRecord", "column": 2})");
    ann.Send(R"({"step": "end-dialog", "result": 1})");
    for (int i = 1; i < 3; ++i)
        ASSERT_TRUE(WaitUntil([&] { return state(*hosts[i], "recordItemEnabled").toBool(); }))
            << hosts[i]->Transcript().toStdString();
    EXPECT_FALSE(ann.Has([](const QJsonObject& event) { return event.value(QStringLiteral("event")).toString() == QLatin1String("error"); }))
        << ann.Transcript().toStdString();

    for (auto& host : hosts) {
        host->Send(R"({"step": "leave"})");
        ASSERT_TRUE(host->Process().waitForFinished(TestTimeScale::Ms(30000))) << host->Transcript().toStdString();
    }
}

} // namespace

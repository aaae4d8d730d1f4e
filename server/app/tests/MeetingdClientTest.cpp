// The client's own web-service and transfer code against a running meetingd:
// the login, configuration and meeting-property calls as the client makes
// them, and an upload and download through its transfer code.

#include "HttpFileTransfer.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"
#include "WebServiceSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

QCoreApplication* App()
{
    // QCoreApplication keeps references to argc and argv, so they are static and live as long as
    // the application object, which is never deleted.
    static int argc = 1;
    static char name[] = "meetingd_client_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

AMFVariant Request(const std::string& service, const std::string& method, const AMFVariant& param)
{
    AMFVariant request;
    request.IsArray(true);
    request["id"] = 0;
    request["serviceName"] = service;
    request["methodName"] = method;
    request["param"] = param;
    return request;
}

// The order of the elements is the order of the method's parameters.
AMFVariant List(std::initializer_list<AMFVariant> elements)
{
    AMFVariant list;
    list.IsArray(true);
    for (const AMFVariant& element : elements)
        list.PushToArray(element);
    return list;
}

// GoogleTest builds a new fixture object for each test, so the directory, database, server process
// and session are never shared between tests.
class MeetingdClientTest : public ::testing::Test {
protected:
    // The application object must exist before the fixture's Qt members.
    static void SetUpTestSuite() { App(); }

    // A failed ASSERT here keeps the test body from running. The base address is built last
    // because the port is read from the started server.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_session.Valid());
        QString output;
        ASSERT_TRUE(m_meetingd.Start(&output)) << output.toStdString();
        m_base = "http://127.0.0.1:" + std::to_string(m_meetingd.HttpPort());
    }

    // In this file arrayForm is true when param comes from List and false when it is a single
    // value.
    std::unique_ptr<AMFVariant> Call(const std::string& service, const std::string& method, const AMFVariant& param, bool arrayForm)
    {
        return m_session.Call(m_base + "/amfphp/json.php", Request(service, method, param), arrayForm, m_options);
    }

    // Must stay declared before m_meetingd, whose initializer takes the database path from it.
    // Members are destroyed in reverse order, so the directory also outlives the process object.
    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
    std::string m_base;
    WebServiceSession m_session;
    WebServiceSession::Options m_options;
};

TEST_F(MeetingdClientTest, LoginAsTheLoginDialogSendsIt)
{
    const auto refused = Call("LoginMeeting", "UserLogin", List({"test", "wrong", "www"}), true);
    ASSERT_TRUE((*refused)["success"].AsBool());
    // A refused login still reports success; the refusal shows in the result being a bool instead
    // of a user record.
    EXPECT_TRUE((*refused)["result"] == VT_Bool);

    const auto accepted = Call("LoginMeeting", "UserLogin", List({"test", "test123", "www"}), true);
    ASSERT_TRUE((*accepted)["success"].AsBool());
    EXPECT_FALSE((*accepted)["result"]["userid"].AsString().empty());
    EXPECT_EQ((*accepted)["result"]["nickname"].AsString(), "Test User");

    const auto version = Call("Config", "getversion", List({20131204, 1}), true);
    ASSERT_TRUE((*version)["success"].AsBool());
    EXPECT_TRUE((*version)["result"] == VT_Bool);
}

TEST_F(MeetingdClientTest, JoinCallsAsTheMeetingWindowSendsThem)
{
    const auto config = Call("Config", "GetConfig", AMFVariant("1001"), false);
    ASSERT_TRUE((*config)["success"].AsBool());
    EXPECT_FALSE((*config)["result"]["MediaServerPort"].AsString().empty());
    EXPECT_EQ((*config)["result"]["UploadFileAddr"].AsString(), "upload");

    const auto properties = Call("Meeting", "GetMeetingProp", List({1001, 0, 0}), true);
    ASSERT_TRUE((*properties)["success"].AsBool());
    EXPECT_EQ((*properties)["result"]["m_meetingid"].AsString(), "1001");
    EXPECT_EQ((*properties)["result"]["m_useage"].AsString().size(), 22u);

    // A meeting that is not found is still a successful call, with the number 15 in place of the
    // properties. An unknown method, below, clears success itself.
    const auto missing = Call("Meeting", "GetMeetingProp", List({4242, 0, 0}), true);
    ASSERT_TRUE((*missing)["success"].AsBool());
    EXPECT_EQ((*missing)["result"].AsInt(), 15);

    const auto unknown = Call("Meeting", "NoSuchMethod", AMFVariant(1), false);
    EXPECT_FALSE((*unknown)["success"].AsBool());

    const auto location = m_session.GetJson(m_base + "/iplookup", m_options);
    ASSERT_TRUE((*location)["success"].AsBool());
    EXPECT_FALSE((*location)["result"]["city"].AsString().empty());
}

TEST_F(MeetingdClientTest, SharedFileThroughTheClientsTransferCode)
{
    QByteArray data;
    // The cast keeps the low byte: b = 37 gives 259, stored as 3. As 7 is odd, each run of 256
    // bytes holds every byte value once, zero and line ends included, so a transfer that alters
    // binary data shows up.
    for (int b = 0; b < 4096; ++b)
        data.append(static_cast<char>(b * 7));
    const QString source = m_dir.filePath("source file.bin");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    AMFVariant fields;
    fields["meetingid"] = "1001";
    fields["sender"] = "Test User";
    fields["conversion"] = "0";
    fields["fileOldname"] = "source file.bin";
    fields["alluser"] = "1";
    std::string reply;
    // Files are stored only for a client with a web session, which its first call opens...
    EXPECT_FALSE(HttpFileTransfer::Upload(m_base + "/upload", source.toStdString(), fields, {}, {}, reply));
    // Only the presence of a reply is checked, as the call is made for the session it opens.
    // SessionToken is read after it.
    ASSERT_TRUE(Call("Config", "getversion", List({20131204, 1}), true));
    HttpFileTransfer::Options withSession;
    withSession.cookie = std::string(WebServiceSession::kSessionCookieName) + "=" + m_session.SessionToken();
    // ... whose media connection is in the meeting.
    EXPECT_FALSE(HttpFileTransfer::Upload(m_base + "/upload", source.toStdString(), fields, withSession, {}, reply));
    TestParticipant media(m_meetingd.RtmpPort(), "1001", "Test User");
    // The token is set before joining, so that the connection is made with the same web session as
    // the transfers.
    media.SetWebSession(m_session.SessionToken());
    ASSERT_TRUE(media.ConnectAndJoin());
    ASSERT_TRUE(HttpFileTransfer::Upload(m_base + "/upload", source.toStdString(), fields, withSession, {}, reply));
    // The path is what precedes the first '|'; without one, find returns npos and the whole reply
    // is taken.
    const std::string path = reply.substr(0, reply.find('|'));
    ASSERT_EQ(path.rfind("uploads/1001/", 0), 0u) << reply;

    // The transfer worker sends the session with downloads as with uploads:
    // a meeting's shared file goes to its participants only.
    const QString target = m_dir.filePath("downloaded.bin");
    EXPECT_FALSE(HttpFileTransfer::Download(m_base + "/" + path, target.toStdString(), {}, {}));
    // This also ensures that the file read back below comes from the second download.
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_TRUE(HttpFileTransfer::Download(m_base + "/" + path, target.toStdString(), withSession, {}));
    QFile downloaded(target);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), data);

    const auto files = Call("Meeting", "GetFileList", AMFVariant(1001), false);
    ASSERT_TRUE((*files)["success"].AsBool());
    // One entry for three upload attempts: the two refused ones left nothing in the list.
    ASSERT_EQ((*files)["result"].MapSize(), 1u);
    EXPECT_EQ((*files)["result"][0u]["m_FileName"].AsString(), "source file.bin");
}

} // namespace

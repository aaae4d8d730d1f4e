/*
 * Tests the meeting web server from the outside: each test gets a new server on a free loopback
 * port, over a freshly seeded database in a temporary folder, and talks to it by HTTP. Helpers
 * build the client's numbered form bodies and multipart uploads, and Finish waits for the answer
 * in a nested event loop that also drives the server, since both live on the test's thread. The
 * checks then compare replies, database rows and the files left on disk. Tests that change the
 * options either rely on the running server seeing the change or call Restart first. The document
 * conversion tests add helpers of their own and are skipped where the programs they need are not
 * installed.
 */
#include "ChairGrants.h"
#include "DemoSeed.h"
#include "MD5.h"
#include "MeetingHttpServer.h"
#include "RequestBody.h"
#include "SampleDocuments.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QElapsedTimer>
#include <QProcess>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include "VoteResultPage.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Must be a meeting that DemoSeed creates. Upload fields and expected paths below spell it out as
// 1001, so it cannot be changed here alone.
constexpr qint64 kMeeting = 1001;

// What remains of a network reply after Finish has given it up for deletion. The status stays 0
// when no HTTP answer came, for example when the wait ran out, because the missing attribute
// converts to 0.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray setCookie;
    QByteArray contentType;
};

// One application object for the whole test process, created at the first call and never deleted.
// argc and argv are static because QCoreApplication refers to them for as long as it lives.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "server_http_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

QByteArray Escaped(const QJsonValue& value)
{
    // The value is wrapped in an array because a QJsonDocument holds just an array or an object at
    // its top; the two brackets are cut off again. The string 1001 becomes ["1001"], then "1001"
    // with its quotes, and leaves as %221001%22.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2).toPercentEncoding();
}

// The single-parameter form: "0=" and the escaped JSON of the parameter.
QByteArray SingleBody(const QJsonValue& value)
{
    return "0=" + Escaped(value);
}

// The array form: one numbered field per element.
QByteArray ArrayBody(const QJsonArray& elements)
{
    // The elements 1001, 0, 0 give 0=1001&1=0&2=0, and an empty array gives an empty body.
    QByteArray body;
    for (int i = 0; i < elements.size(); ++i)
        body += (i ? "&" : "") + QByteArray::number(i) + '=' + Escaped(elements[i]);
    return body;
}

// The client's libcurl handle keeps no cookies unless told to; neither does this one,
// so every test states the cookie it sends.
class NoCookieJar : public QNetworkCookieJar {
public:
    // Nothing is stored, so the network manager has no cookies of its own to add and the raw
    // Cookie header set by the helpers is the one that is sent.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// A body that does not parse yields Undefined. That differs from every JSON value an answer can
// hold, null and false included, so tests use it to tell a failed call from an unfavourable
// answer.
QJsonValue Json(const Reply& reply)
{
    QJsonValue value;
    if (!RequestBody::ParseValue(reply.body, &value))
        return QJsonValue(QJsonValue::Undefined);
    return value;
}

// gtest builds a new fixture for each test, so sessions, votes, questions and uploads of one test
// never reach the next.
class HttpServerTest : public ::testing::Test {
protected:
    // The application object must exist before the fixture's Qt members.
    static void SetUpTestSuite() { App(); }

    // Fills the database and the options before the server is created from them. A failed ASSERT
    // in here ends the setup, and gtest then leaves the test body out instead of running it
    // without a server.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_database.Open(m_dir.filePath("meetingd.db"), &error)) << error.toStdString();
        // The port given here is the one the configuration test expects back as MediaServerPort.
        // `m_demo` receives the account name and the two passwords that the login and chairman
        // tests use.
        ASSERT_TRUE(DemoSeed::Seed(m_database, QStringLiteral("127.0.0.1"), 1935, &m_demo));
        // Port 0 lets the system pick a free port, so test runs do not collide. Listen returns the
        // port it got, and 0 when it could not listen.
        m_options.httpPort = 0;
        m_options.dataDir = m_dir.filePath("data");
        m_options.webDir = m_dir.filePath("web");
        // Small enough that the oversized upload in RefusedUploadsAnswerFalse takes just 262145
        // bytes. Uploads that are meant to succeed have to stay within it.
        m_options.maxUploadBytes = 256 * 1024;
        // Gives the chair test direct sight of what a granted request leaves behind.
        m_options.chairGrants = &m_grants;
        // The web service alone, without the media application: every caller
        // stands as the chairman (participant 7) of the meeting its call acts
        // on. Who may call what is meetingd_authority_tests' subject.
        m_options.standing = [](const StandingQuestion& question) {
            MeetingStanding standing;
            standing.participantId = 7;
            standing.meetingId = question.meetingId != 0 ? question.meetingId : kMeeting;
            standing.chairman = true;
            standing.holdsRight = true;
            standing.nickname = "Alice";
            return standing;
        };
        // A loaded test machine runs LibreOffice far slower than the server's 25 s.
        m_options.conversionSeconds = 100;
        QDir().mkpath(m_options.webDir);
        QFile page(m_options.webDir + "/index.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>served</html>");
        page.close();
        // The file lies beside the web and data folders, so ../secret.txt from the web folder or
        // ../../secret.txt from data/uploads would reach it. The path tests check that it is
        // neither served nor overwritten.
        QFile secret(m_dir.filePath("secret.txt"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        m_server = std::make_unique<MeetingHttpServer>(m_database, m_options);
        // The network manager takes ownership of the jar, so nothing here deletes it.
        m_network.setCookieJar(new NoCookieJar);
        m_port = m_server->Listen();
        ASSERT_NE(m_port, 0);
    }

    QUrl Url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    // Waits for `reply` and copies out what the tests look at. The server runs on this same
    // thread, so it makes progress just while this loop runs, and so do other requests still under
    // way. When `waitMs` passes first, the result is whatever has arrived, normally status 0 and
    // no body. The reply is handed to deleteLater, so callers must not use it afterwards.
    Reply Finish(QNetworkReply* reply, int waitMs = 20000)
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        // A reply may have finished while another one was being waited for. Its finished signal is
        // then already spent, and the loop would run until the timer ends it.
        if (!reply->isFinished())
            loop.exec();
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.setCookie = reply->rawHeader("Set-Cookie");
        result.contentType = reply->rawHeader("Content-Type");
        reply->deleteLater();
        return result;
    }

    Reply Post(const QString& path, const QByteArray& body, const QByteArray& cookie = {})
    {
        QNetworkRequest request(Url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // An empty cookie sends no header at all, which is how a client without a session looks to
        // the server.
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        return Finish(m_network.post(request, body));
    }

    Reply Call(const QString& call, const QByteArray& body, const QByteArray& cookie = {})
    {
        return Post(QStringLiteral("/amfphp/json.php/") + call, body, cookie);
    }

    // With the session, whose caller stands in every meeting: a meeting's
    // shared files go only to its participants.
    Reply Get(const QString& path)
    {
        QNetworkRequest request(Url(path));
        request.setRawHeader("Cookie", SessionCookie());
        return Finish(m_network.get(request));
    }

    Reply Upload(const QList<QPair<QByteArray, QByteArray>>& fields, const QString& fileName, const QByteArray& data, int waitMs = 20000)
    {
        return Finish(StartUpload(fields, fileName, data), waitMs);
    }

    // Begins an upload without waiting, so a test can have several under way or make other calls
    // meanwhile; each returned reply must go to Finish. The file part stands before the fields, so
    // in the body the data comes ahead of the meeting id. The first call may itself run an event
    // loop, because SessionCookie fetches the session when none is known yet.
    QNetworkReply* StartUpload(const QList<QPair<QByteArray, QByteArray>>& fields, const QString& fileName, const QByteArray& data)
    {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"Filedata\"; filename=\"%1\"").arg(fileName));
        file.setBody(data);
        multipart->append(file);
        for (const auto& [name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QString::fromLatin1(name)));
            part.setBody(value);
            multipart->append(part);
        }
        QNetworkRequest request(Url("/upload"));
        // Uploads are stored only for a client with a web session.
        const QByteArray cookie = m_uploadCookie ? *m_uploadCookie : SessionCookie();
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        QNetworkReply* reply = m_network.post(request, multipart);
        // The parts are read while the request is being sent, so the multipart must live as long
        // as the reply. As its child it is deleted together with it.
        multipart->setParent(reply);
        return reply;
    }

    // A guest's session, as a client gets it at its first web-service call.
    QByteArray SessionCookie()
    {
        // Asks once and reuses the result, so a test's requests share one guest session. The text
        // before the first semicolon is the name and token; attributes such as HttpOnly have no
        // place in a Cookie header.
        if (m_sessionCookie.isEmpty())
            m_sessionCookie = Call("Config.getversion", ArrayBody({20131204, 1})).setCookie.split(';').value(0);
        return m_sessionCookie;
    }

    // A new server on the same database with the options as they are now.
    void Restart()
    {
        // The old cookie is dropped so that the next request gets a session from the new server.
        // The old server is gone before the new one opens, so two never work on the same database.
        // The port may change, which is harmless because Url reads it at each call.
        m_sessionCookie.clear();
        m_server.reset();
        m_server = std::make_unique<MeetingHttpServer>(m_database, m_options);
        m_port = m_server->Listen();
        ASSERT_NE(m_port, 0);
    }

    QByteArray LoginCookie()
    {
        // Signs in anew at each call and keeps nothing, unlike SessionCookie, so the guest session
        // of the other helpers stays as it is.
        const Reply reply = Call("LoginMeeting.UserLogin", ArrayBody({m_demo.userName, m_demo.password, "www"}));
        return reply.setCookie.split(';').value(0);
    }

    QString UploadsRoot() const { return QDir(m_options.dataDir).filePath("uploads"); }

    // The order of these members matters at the end of a test: they are destroyed from the last to
    // the first. The server must go before the grants, the options and the database it was given,
    // and the folder must go last because the database and the uploads lie in it.
    QTemporaryDir m_dir;
    ServerDatabase m_database;
    DemoLogin m_demo;
    ServerOptions m_options;
    ChairGrants m_grants;
    std::unique_ptr<MeetingHttpServer> m_server;
    quint16 m_port = 0;
    QByteArray m_sessionCookie;
    // The Cookie header of the next uploads when set (empty: none).
    std::optional<QByteArray> m_uploadCookie;
    QNetworkAccessManager m_network;
};

// ---- login, version, meeting list -------------------------------------------------

TEST_F(HttpServerTest, LoginAnswersLoginUserAndOpensASession)
{
    // A wrong password is an ordinary answer, the value false with status 200, and not a failed
    // call. Even this refused login brings a session cookie, which the test goes on to use as a
    // guest's.
    const Reply refused = Call("LoginMeeting.UserLogin", ArrayBody({m_demo.userName, "wrong", "www"}));
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(Json(refused), QJsonValue(false));
    // Every web client gets a session at its first call; a guest's lists no meetings.
    const QByteArray guest = refused.setCookie.split(';').value(0);
    EXPECT_TRUE(guest.startsWith("TESSALYSESSION="));
    // The integer division accepts any 4xx status: 403 / 100 is 4.
    EXPECT_EQ(Call("Meeting.GetMeetingGrid", ArrayBody({QJsonObject(), QJsonObject{{"PageIndex", 1}, {"PageItemCount", 10}}}), guest).status / 100, 4);
    EXPECT_TRUE(Call("Config.getversion", ArrayBody({20131204, 1}), guest).setCookie.isEmpty()) << "a known session keeps its cookie";

    const Reply accepted = Call("LoginMeeting.UserLogin", ArrayBody({m_demo.userName, m_demo.password, "www"}));
    const QJsonObject user = Json(accepted).toObject();
    for (const char* key : {"nickname", "realname", "userid", "deptid", "manageroleid", "parentdept", "companyid"})
        EXPECT_TRUE(user.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(user.value("userid").isString());
    EXPECT_TRUE(accepted.setCookie.startsWith("TESSALYSESSION="));
    EXPECT_TRUE(accepted.setCookie.contains("HttpOnly"));
}

TEST_F(HttpServerTest, MeetingGridComesFromTheSessionNotFromTheQuery)
{
    // The query claims to be user 999, which must have no influence. Without a session the call is
    // refused, with the demo login it lists that account's two meetings, and with a made-up token
    // it is refused again.
    const QJsonArray params{QJsonObject{{"UserID", "999"}, {"CompanyID", "www"}}, QJsonObject{{"PageIndex", 1}, {"PageItemCount", 10000}}};
    const Reply anonymous = Call("Meeting.GetMeetingGrid", ArrayBody(params));
    EXPECT_EQ(anonymous.status, 403);
    EXPECT_TRUE(Json(anonymous).isUndefined()) << "an error must not parse as JSON";

    const Reply grid = Call("Meeting.GetMeetingGrid", ArrayBody(params), LoginCookie());
    const QJsonObject rows = Json(grid).toObject().value("rows").toObject();
    ASSERT_EQ(rows.size(), 2) << "both demo meetings";
    // Rows and columns are both objects with numbered keys instead of arrays, so a column is found
    // by its position. Column 0 holds the meeting id as a number and column 3 its name.
    const QJsonObject row = rows.value("__index__value__0").toObject();
    EXPECT_EQ(row.value("__index__value__0").toInteger(), kMeeting);
    EXPECT_EQ(row.value("__index__value__3").toString(), "Demo meeting");
    EXPECT_TRUE(row.value("__index__value__1").isDouble());
    EXPECT_TRUE(row.value("__index__value__15").isDouble());
    EXPECT_TRUE(row.value("__index__value__16").isDouble());

    const Reply forged = Call("Meeting.GetMeetingGrid", ArrayBody(params), "TESSALYSESSION=0123456789abcdef");
    EXPECT_EQ(forged.status, 403);
}

TEST_F(HttpServerTest, VersionCheckAnswersTrueWhenCurrentElseNewVersionAndAddress)
{
    EXPECT_EQ(Json(Call("Config.getversion", ArrayBody({20131204, 1}))), QJsonValue(true));
    // An outdated client gets two elements in place of true: the current version as a string, then
    // the address to fetch it from.
    const QJsonArray newer = Json(Call("Config.getversion", ArrayBody({20120101, 1}))).toArray();
    ASSERT_EQ(newer.size(), 2);
    EXPECT_EQ(newer[0].toString(), "20131204");
    EXPECT_TRUE(newer[1].isString());
}

// ---- join ---------------------------------------------------------------------------

TEST_F(HttpServerTest, ConfigurationAndPropertiesCarryEveryKeyTheJoinReads)
{
    // The values are checked to be strings, numbers included: the port must arrive as "1935" and
    // not as 1935. A key that is missing gives Undefined and fails the same check.
    const QJsonObject config = Json(Call("Config.GetConfig", SingleBody(QString::number(kMeeting)))).toObject();
    for (const char* key : {"EnterPrise", "MediaServerIP", "MediaServerPort", "SlaveMediaServerPort", "MediaServerInstName",
             "UploadFileAddr", "VNCServerIP", "VNCPort", "HDVideo", "Cycle", "DOCDownload", "MultiStream",
             "DocConvertServerAddr", "ServerType", "ProductType"})
        EXPECT_TRUE(config.value(QLatin1String(key)).isString()) << key;
    EXPECT_EQ(config.value("MediaServerPort").toString(), "1935");

    // Array form as the join sends it, and the same list in the single form.
    const Reply arrayForm = Call("Meeting.GetMeetingProp", ArrayBody({kMeeting, 0, 0}));
    // One parameter that is an array counts as the argument list, as MethodCall::Arg says. So
    // 0=[1001,0,0] and 0=1001&1=0&2=0 must produce the same bytes.
    const Reply singleForm = Call("Meeting.GetMeetingProp", SingleBody(QJsonArray{kMeeting, 0, 0}));
    EXPECT_EQ(arrayForm.body, singleForm.body);
    const QJsonObject properties = Json(arrayForm).toObject();
    for (const char* key : {"m_LayoutMode", "m_MaxOpenVideoNum", "m_MaxSpeakerNum", "m_VideoCodecType", "m_VideoSize",
             "m_TimeBegin", "m_TimeEnd", "m_isModifySetting", "m_meetingid", "m_serial", "m_useage", "m_audiomode",
             "m_linkurl", "m_linkname", "m_scheduleinfo", "m_speakerinfo", "m_meetinginfo", "m_MeetingName",
             "m_ProductType", "m_SaveChat", "m_MeetingUserType"})
        EXPECT_TRUE(properties.value(QLatin1String(key)).isString()) << key;
    EXPECT_EQ(properties.value("m_meetingid").toString(), QString::number(kMeeting));
    EXPECT_EQ(properties.value("m_useage").toString().size(), 22);
}

TEST_F(HttpServerTest, OnlyTheSecondMeetingCallsTelephonesAndH323)
{
    // m_useage is a row of one-character flags that are told apart by position alone, so both its
    // length and its order are part of the agreement with the client.
    const auto features = [&](qint64 meeting) {
        return Json(Call("Meeting.GetMeetingProp", ArrayBody({meeting, 0, 0}))).toObject().value("m_useage").toString();
    };
    const QString live = features(1002);
    // Position 22 is read below, which takes at least 23 characters.
    ASSERT_GE(live.size(), 23);
    EXPECT_EQ(live.at(21), u'1') << "telephone";
    EXPECT_EQ(live.at(22), u'1') << "H.323";
    // This meeting's 22 characters end with position 21, which is 0, so it has no telephone and no
    // H.323 flag at all. Compared with it, the string of meeting 1003 has 0 at positions 2, 3, 8,
    // 9, 11 and 19: six flags for the six tools it takes away.
    EXPECT_EQ(features(1001), QStringLiteral("1111111111110011110100"));
    // The third takes the data area's tools away: whiteboard, sharing, votes,
    // shared files, questions and the shared web page.
    EXPECT_EQ(features(1003), QStringLiteral("1100111100100011110000"));
}

TEST_F(HttpServerTest, EachDemoMeetingAnswersItsOwnProductTypeAndSerial)
{
    // The product type reaches the client twice, as ProductType in the configuration and as
    // m_ProductType in the properties. For each meeting the two answers must agree.
    const struct {
        qint64 meeting;
        const char* productType;
        const char* serial;
    } cases[] = {
        {1001, "0", "52013"},
        {1002, "1", "52014"},
        {1003, "0", "52015"},
    };
    for (const auto& c : cases) {
        const QJsonObject config = Json(Call("Config.GetConfig", SingleBody(QString::number(c.meeting)))).toObject();
        EXPECT_EQ(config.value("ProductType").toString(), c.productType) << c.meeting;
        const QJsonObject properties = Json(Call("Meeting.GetMeetingProp", ArrayBody({c.meeting, 0, 0}))).toObject();
        EXPECT_EQ(properties.value("m_ProductType").toString(), c.productType) << c.meeting;
        EXPECT_EQ(properties.value("m_serial").toString(), c.serial) << c.meeting;
    }
}

TEST_F(HttpServerTest, JoinErrorsAndUnknownMeetings)
{
    // GetMeetingProp gives the reason for a refused join as a bare number where the object would
    // be: 15 for an unknown meeting, 10 for status 1 and 12 for status 2. GetConfig instead fails
    // the call with 404.
    EXPECT_EQ(Json(Call("Meeting.GetMeetingProp", ArrayBody({424242, 0, 0}))), QJsonValue(15));
    m_database.Exec("UPDATE meetings SET status = 1 WHERE id = ?", {kMeeting});
    EXPECT_EQ(Json(Call("Meeting.GetMeetingProp", ArrayBody({kMeeting, 0, 0}))), QJsonValue(10));
    // The row changes underneath the running server between two equal calls, so the second answer
    // is right only if the status is read from the database each time.
    m_database.Exec("UPDATE meetings SET status = 2 WHERE id = ?", {kMeeting});
    EXPECT_EQ(Json(Call("Meeting.GetMeetingProp", ArrayBody({kMeeting, 0, 0}))), QJsonValue(12));
    EXPECT_EQ(Call("Config.GetConfig", SingleBody("424242")).status, 404);
}

TEST_F(HttpServerTest, ServerListApplicationsRecordsAndRelatedUsers)
{
    const QJsonArray servers = Json(Call("System.GetSlaveInfo", SingleBody(""))).toArray();
    ASSERT_FALSE(servers.isEmpty());
    EXPECT_TRUE(servers[0].toObject().value("desc").isString());

    const QJsonArray apps = Json(Call("System.GetAppInfo", SingleBody(kMeeting))).toArray();
    ASSERT_FALSE(apps.isEmpty());
    EXPECT_TRUE(apps[0].toObject().value("appname").isString());
    QStringList names;
    for (const QJsonValue& app : apps)
        names.push_back(app.toObject().value("appname").toString());
    // Compares the whole list, so the order of the applications counts as well as their names.
    EXPECT_EQ(names, QStringList({"qq.exe", "thunder.exe", "qbittorrent", "transmission-gtk"}));

    const QJsonArray records = Json(Call("Record.GetMeetingRecord", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toObject().value("duration").toString(), "3723000");
    EXPECT_TRUE(records[0].toObject().value("id").isString());

    // This call takes the meeting's serial and not its id, so the serial is looked up first. The
    // demo serials are 52013 to 52015; adding 1000 to the first gives 53013, which belongs to no
    // meeting.
    const qint64 serial = m_database.Scalar("SELECT serial FROM meetings WHERE id = ?", {kMeeting}).toLongLong();
    const QJsonArray related = Json(Call("Meeting.GetUserRelatedInfo", SingleBody(serial))).toArray();
    EXPECT_EQ(related.size(), 3);
    EXPECT_TRUE(related[0].toObject().value("userid").isString());
    EXPECT_EQ(Call("Meeting.GetUserRelatedInfo", SingleBody(serial + 1000)).status, 404);
}

TEST_F(HttpServerTest, MessengerContactsBelongToTheSession)
{
    // A guest is offered the meeting's invited accounts, by account id.
    const QJsonArray invited = Json(Call("User.GetIMUserList", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(invited.size(), 3);
    for (const QJsonValue& entry : invited) {
        EXPECT_TRUE(entry.toObject().value("nickname").isString());
        // The id travels as a string. toLongLong gives 0 for text that is no number, so this rules
        // out both a missing and a non-numeric id.
        EXPECT_GT(entry.toObject().value("userid").toString().toLongLong(), 0);
    }
    EXPECT_EQ(Call("User.GetIMUserList", SingleBody(4242)).status, 404) << "an unknown meeting lists nobody";
    // The same call with a signed-in session answers with that account's contacts, two entries
    // here, instead of the meeting's three invited accounts.
    const QJsonArray contacts = Json(Call("User.GetIMUserList", SingleBody(kMeeting), LoginCookie())).toArray();
    ASSERT_EQ(contacts.size(), 2);
    EXPECT_TRUE(contacts[0].toObject().contains("nickname"));
    EXPECT_TRUE(contacts[0].toObject().contains("userid"));
}

TEST_F(HttpServerTest, ChairmanRequestChecksTheDigestTheClientSends)
{
    // The client sends the MD5 digest of the chair password as hex text, so the plain password
    // itself must be turned down. An unknown meeting answers 0 just as a wrong password does, not
    // with an error status.
    const QString digest = QString::fromStdString(MD5HexDigest(m_demo.chairPassword.toStdString()));
    EXPECT_EQ(Json(Call("Meeting.RequestChairman", SingleBody(QJsonObject{{"MeetingID", kMeeting}, {"pwd", digest}}))), QJsonValue(1));
    EXPECT_EQ(Json(Call("Meeting.RequestChairman", SingleBody(QJsonObject{{"MeetingID", kMeeting}, {"pwd", m_demo.chairPassword}}))), QJsonValue(0));
    EXPECT_EQ(Json(Call("Meeting.RequestChairman", SingleBody(QJsonObject{{"MeetingID", 424242}, {"pwd", digest}}))), QJsonValue(0));
}

TEST_F(HttpServerTest, AGrantedChairRequestGrantsTheCallersSessionOnly)
{
    const QString digest = QString::fromStdString(MD5HexDigest(m_demo.chairPassword.toStdString()));
    const Reply first = Call("Config.getversion", ArrayBody({20131204, 1}));
    const QByteArray cookie = first.setCookie.split(';').value(0);
    // The token is what follows the equals sign of the cookie: TESSALYSESSION=abc gives abc.
    // Grants are kept under the meeting id and this token, both as text.
    const std::string token = cookie.mid(cookie.indexOf('=') + 1).toStdString();
    ASSERT_FALSE(token.empty());
    const std::string meeting = std::to_string(kMeeting);
    EXPECT_EQ(Json(Call("Meeting.RequestChairman", SingleBody(QJsonObject{{"MeetingID", kMeeting}, {"pwd", "0123"}}), cookie)), QJsonValue(0));
    EXPECT_FALSE(m_grants.Has(meeting, token)) << "a wrong password grants nothing";
    EXPECT_EQ(Json(Call("Meeting.RequestChairman", SingleBody(QJsonObject{{"MeetingID", kMeeting}, {"pwd", digest}}), cookie)), QJsonValue(1));
    // Has merely looks, while Take uses the grant up, so the second Take finds nothing. Putting
    // another Take ahead of this one would make the expectation fail.
    EXPECT_TRUE(m_grants.Take(meeting, token));
    EXPECT_FALSE(m_grants.Take(meeting, token)) << "once";
}

TEST_F(HttpServerTest, LiveAndLoginReportsAreStored)
{
    EXPECT_EQ(Json(Call("Meeting.AddTimeDate", SingleBody(QJsonObject{{"timetype", 0}, {"meetingid", kMeeting}}))), QJsonValue(true));
    EXPECT_EQ(Call("Meeting.AddTimeDate", SingleBody(QJsonObject{{"timetype", 0}, {"meetingid", 424242}})).status, 404);
    EXPECT_EQ(Json(Call("Meeting.UpdateLoginInfo", ArrayBody({7, "Local network (meetingd)"}))), QJsonValue(true));
    // The answer true alone would not show that anything was stored. The database is new for this
    // test, so one report must mean one row.
    EXPECT_EQ(m_database.Scalar("SELECT COUNT(*) FROM login_info", {}).toInt(), 1);
}

// ---- questions and answers ------------------------------------------------------------

TEST_F(HttpServerTest, QuestionAnswerRoundTrip)
{
    // A question_id of 0 marks an entry as a question; an answer carries the id of its question
    // there. An id of 0 would therefore be read as no question at all, which is why the stored id
    // must be above 0.
    const QJsonObject question{{"message", "Why?"}, {"question_id", 0}, {"buddy_id", 0}, {"meeting_id", kMeeting},
        {"name", "Alice"}, {"flag", "22"}};
    const QJsonArray saved = Json(Call("Meeting.SaveQ", SingleBody(question))).toArray();
    ASSERT_EQ(saved.size(), 1);
    const QJsonObject stored = saved[0].toObject();
    EXPECT_GT(stored.value("id").toInteger(), 0);
    EXPECT_EQ(stored.value("question_id").toInteger(), 0);

    const QJsonObject answer{{"message", "Because."}, {"question_id", stored.value("id")}, {"buddy_id", 9},
        {"meeting_id", QString::number(kMeeting)}, {"name", "Bob"}, {"flag", "21"}};
    // The question and its answer go in as a list, the question first, in the form SaveQ returned
    // it.
    const QJsonArray answered = Json(Call("Meeting.SaveA", SingleBody(QJsonArray{stored, answer}))).toArray();
    ASSERT_EQ(answered.size(), 2);
    // The reply turns the order round: element 0 is the answer, known by the question's id in its
    // question_id, and element 1 is the question. The question went in with flag 22 and now
    // carries 21, because it has been answered.
    EXPECT_EQ(answered[0].toObject().value("question_id").toInteger(), stored.value("id").toInteger());
    EXPECT_EQ(answered[1].toObject().value("flag").toString(), "21");

    EXPECT_EQ(Json(Call("Meeting.SetQAFlag", SingleBody(QJsonObject{{"id", stored.value("id")}, {"flag", "11"}}))), QJsonValue(true));
    EXPECT_EQ(Call("Meeting.SetQAFlag", SingleBody(QJsonObject{{"id", stored.value("id")}, {"flag", "1x"}})).status, 400);

    const QJsonArray list = Json(Call("Meeting.GetMeetingQANew", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(list.size(), 2);
    // The list gives ids as strings, where SaveQ gave numbers. The flag below is still 11, so the
    // refused value 1x changed nothing.
    EXPECT_TRUE(list[0].toObject().value("id").isString());
    EXPECT_EQ(list[0].toObject().value("question_id").toString(), "0");
    EXPECT_EQ(list[0].toObject().value("flag").toString(), "11");
    EXPECT_EQ(list[1].toObject().value("question_id").toString(), list[0].toObject().value("id").toString());

    // Removing the question takes its answer along: the list goes from two entries to none.
    EXPECT_EQ(Json(Call("Meeting.clearQAByID", SingleBody(stored.value("id")))), QJsonValue(true));
    EXPECT_EQ(Json(Call("Meeting.GetMeetingQANew", SingleBody(kMeeting))).toArray().size(), 0);
    // Saved once more so that clearing the whole meeting has something to remove.
    Call("Meeting.SaveQ", SingleBody(question));
    EXPECT_EQ(Json(Call("Meeting.clearAllQA", SingleBody(QString::number(kMeeting)))), QJsonValue(true));
    EXPECT_EQ(Json(Call("Meeting.GetMeetingQANew", SingleBody(kMeeting))).toArray().size(), 0);
}

// An answer pushes its question to everybody; one answered by voice stays marked so.
TEST_F(HttpServerTest, AnAnswerKeepsTheQuestionsVoiceMark)
{
    // The first character of the flag is the voice mark and must survive an answer, while the
    // second becomes 1. So 12 turns into 11 and 22 into 21, both in the reply and in the list read
    // afterwards.
    for (const char* flag : {"12", "22"}) {
        const QJsonObject question{{"message", "Why?"}, {"question_id", 0}, {"buddy_id", 0}, {"meeting_id", kMeeting},
            {"name", "Alice"}, {"flag", flag}};
        const QJsonObject stored = Json(Call("Meeting.SaveQ", SingleBody(question))).toArray()[0].toObject();
        const QJsonObject answer{{"message", "Because."}, {"question_id", stored.value("id")},
            {"meeting_id", QString::number(kMeeting)}, {"name", "Bob"}, {"flag", "21"}};
        const QJsonArray answered = Json(Call("Meeting.SaveA", SingleBody(QJsonArray{stored, answer}))).toArray();
        ASSERT_EQ(answered.size(), 2) << flag;
        const QString expected = flag[0] == '1' ? QStringLiteral("11") : QStringLiteral("21");
        EXPECT_EQ(answered[1].toObject().value("flag").toString(), expected) << flag;
        EXPECT_EQ(Json(Call("Meeting.GetMeetingQANew", SingleBody(kMeeting))).toArray()[0].toObject().value("flag").toString(),
                  expected) << flag;
        // Empties the list for the next round, which looks at element 0 and must find its own
        // question there.
        Call("Meeting.clearAllQA", SingleBody(QString::number(kMeeting)));
    }
}

TEST_F(HttpServerTest, EmptyQuestionsAndForeignAnswersAreRefused)
{
    // The message is two blanks, which count as empty.
    const QJsonObject empty{{"message", "  "}, {"question_id", 0}, {"meeting_id", kMeeting}, {"name", "A"}, {"flag", "22"}};
    EXPECT_EQ(Call("Meeting.SaveQ", SingleBody(empty)).status, 400);
    // The answer names no question itself, and the question sent along with it, id 999, was never
    // saved in this test's database.
    const QJsonObject answerToNothing{{"message", "x"}, {"meeting_id", QString::number(kMeeting)}, {"flag", "21"}};
    EXPECT_EQ(Call("Meeting.SaveA", SingleBody(QJsonArray{QJsonObject{{"id", 999}}, answerToNothing})).status, 400);
}

// ---- votes ----------------------------------------------------------------------------

TEST_F(HttpServerTest, AVoteWithANullQuestionKeepsEveryOtherQuestionForTheWizardAndTheResults)
{
    // Two empty lines in another client's editor: "002" null, the next question under "003".
    const QJsonObject voteInfo{{"MeetingID", QString::number(kMeeting)}, {"Title", "Gaps"}, {"Type", 1}, {"IsMustAnswer", 0},
        {"VoteArray", QJsonObject{{"001", QJsonObject{{"Content", "Where?"}, {"Item", QJsonArray{"Here", "There"}}}},
                          {"002", QJsonValue()}, {"003", QJsonObject{{"Content", "Why?"}, {"Item", QJsonArray()}}}}},
        {"expiretime", 0}, {"ResultShow", 1}};
    const qint64 voteId = Json(Call("Vote.AddVote", SingleBody(voteInfo))).toInteger();
    ASSERT_GT(voteId, 0);
    const QJsonArray stored = Json(Call("Vote.GetVote", SingleBody(voteId))).toObject().value("VoteArray").toArray();
    // Questions go in as an object with numbered keys and come back as an array. The null under
    // 002 is left out, so the question from 003 moves up to index 1 and no gap remains.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].toObject().value("Content").toString(), "Why?");

    // Status 2 starts the vote, and 3 further down stops it. A vote that has just been added has
    // status 1, as the grid in VoteLifecycle shows.
    const QJsonObject start{{"mid", QString::number(kMeeting)}, {"voteid", voteId}, {"status", 2}};
    EXPECT_EQ(Json(Call("Meeting.ChangeVoteStatusObj", SingleBody(start))), QJsonValue(true));
    const QJsonArray themes = Json(Call("Meeting.GetInfoByVoteIDObj",
        SingleBody(QJsonObject{{"mid", QString::number(kMeeting)}, {"voteid", voteId}, {"beginvotetime", "0"}})))
                                  .toObject().value("m_BallotThemeList").toArray();
    ASSERT_EQ(themes.size(), 2) << "one wizard page per question";
    EXPECT_EQ(themes[1].toObject().value("m_ThemeName").toString(), "Why?");
    // The question has an empty Item list, so there is nothing to choose from and it becomes type
    // 2. In VoteLifecycle a question of this type is answered with text, and one with options has
    // type 0.
    EXPECT_EQ(themes[1].toObject().value("m_ThemeType").toInt(), 2);

    const QJsonObject stop{{"mid", QString::number(kMeeting)}, {"voteid", voteId}, {"status", 3}};
    EXPECT_EQ(Json(Call("Meeting.ChangeVoteStatusObj", SingleBody(stop))), QJsonValue(true));
    // The result page is rendered straight from the database, without an HTTP request, after the
    // vote has been stopped.
    const VoteResultPage::Page page = VoteResultPage::Render(m_database, QString::number(voteId), false);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.html.contains("Where?")) << page.html.toStdString();
    EXPECT_TRUE(page.html.contains("Why?")) << page.html.toStdString();
}

// Each step builds on the one before it: the vote is added, changed while that is still allowed,
// started, fetched as a ballot, answered and deleted. A step moved elsewhere can fail for its
// order alone; an update after the start, for instance, answers 400.
TEST_F(HttpServerTest, VoteLifecycle)
{
    const QJsonObject voteInfo{{"MeetingID", QString::number(kMeeting)}, {"Title", "Lunch"}, {"Type", 1}, {"IsMustAnswer", 1},
        {"VoteArray", QJsonObject{{"001", QJsonObject{{"Content", "Where?"}, {"Item", QJsonArray{"Here", "There"}}}},
                          {"002", QJsonObject{{"Content", "Why?"}, {"Item", QJsonArray()}}}}},
        {"expiretime", 5}, {"ResultShow", 1}};
    const qint64 voteId = Json(Call("Vote.AddVote", SingleBody(voteInfo))).toInteger();
    ASSERT_GT(voteId, 0);

    const QJsonArray grid = Json(Call("Vote.GetVoteGridObj", SingleBody(QJsonObject{{"MeetingID", kMeeting}, {"Flag", 1}}))).toArray();
    ASSERT_EQ(grid.size(), 2) << "the demo vote and this one";
    // The demo vote comes from the seed and stands in row 0, so the one added here is row 1.
    const QJsonObject row = grid[1].toObject();
    EXPECT_EQ(row.value("voteid").toString(), QString::number(voteId));
    EXPECT_EQ(row.value("status").toInt(), 1);
    for (const char* key : {"title", "type", "ismustanswer", "expiretime", "isresultshow"})
        EXPECT_TRUE(row.contains(QLatin1String(key))) << key;

    const QJsonObject vote = Json(Call("Vote.GetVote", SingleBody(voteId))).toObject();
    EXPECT_EQ(vote.value("Title").toString(), "Lunch");
    EXPECT_EQ(vote.value("VoteArray").toArray()[0].toObject().value("Item").toArray().size(), 2);

    QJsonObject changed = voteInfo;
    changed.insert("Title", "Dinner");
    // The update carries the whole vote again with a new title, not just the changed field.
    EXPECT_EQ(Json(Call("Vote.UpdateVoteObj", SingleBody(QJsonObject{{"VoteInfo", changed}, {"VoteID", QString::number(voteId)}}))), QJsonValue(true));

    const QJsonObject start{{"mid", QString::number(kMeeting)}, {"voteid", voteId}, {"status", 2}};
    EXPECT_EQ(Json(Call("Meeting.ChangeVoteStatusObj", SingleBody(start))), QJsonValue(true));
    EXPECT_EQ(Call("Vote.UpdateVoteObj", SingleBody(QJsonObject{{"VoteInfo", changed}, {"VoteID", QString::number(voteId)}})).status, 400)
        << "a running vote cannot change";

    const QJsonObject ballot = Json(Call("Meeting.GetInfoByVoteIDObj",
        SingleBody(QJsonObject{{"mid", QString::number(kMeeting)}, {"voteid", voteId}, {"beginvotetime", "1700000000"}}))).toObject();
    // The new title shows that the ballot reflects the update. Numbers are strings in this answer:
    // type 1 gives "1", an expiretime of 5 gives "5" as m_ElapseTime, and the begin time the
    // caller sent comes back unchanged.
    EXPECT_EQ(ballot.value("m_BallotName").toString(), "Dinner");
    EXPECT_EQ(ballot.value("m_BallotType").toString(), "1");
    EXPECT_EQ(ballot.value("m_ElapseTime").toString(), "5");
    EXPECT_EQ(ballot.value("beginvotetime").toString(), "1700000000");
    const QJsonArray themes = ballot.value("m_BallotThemeList").toArray();
    ASSERT_EQ(themes.size(), 2);
    // The options of one question arrive as a single string with |~~| between them, so the two
    // items Here and There take one separator.
    EXPECT_EQ(themes[0].toObject().value("m_ThemeSolution").toString(), "Here|~~|There");
    EXPECT_EQ(themes[0].toObject().value("m_ThemeType").toInt(), 0);
    EXPECT_EQ(themes[1].toObject().value("m_ThemeType").toInt(), 2);

    // Each answer is tied to its question by the m_ThemeID from the ballot, so the ballot has to
    // be fetched before anything can be committed. The first entry fills the selected answer and
    // the second the open one. Two entries must give two rows in vote_answers.
    const QJsonObject commit{{"m_MeetingID", QString::number(kMeeting)}, {"m_MeetBuddyID", 5}, {"m_NickName", "Alice"},
        {"m_VoteID", QString::number(voteId)},
        {"m_NewResult", QJsonArray{QJsonObject{{"m_ThemeID", themes[0].toObject().value("m_ThemeID")}, {"m_SelectAnswer", "B"}, {"m_OpenAnswer", ""}},
                            QJsonObject{{"m_ThemeID", themes[1].toObject().value("m_ThemeID")}, {"m_SelectAnswer", ""}, {"m_OpenAnswer", "Hungry"}}}}};
    EXPECT_EQ(Json(Call("Meeting.CommitVote", SingleBody(commit))), QJsonValue(true));
    EXPECT_EQ(m_database.Scalar("SELECT COUNT(*) FROM vote_answers WHERE vote_id = ?", {voteId}).toInt(), 2);

    // A vote id of this meeting named with another meeting is refused.
    EXPECT_EQ(Call("Meeting.ChangeVoteStatusObj", SingleBody(QJsonObject{{"mid", "424242"}, {"voteid", voteId}, {"status", 3}})).status, 400);
    // The request for status 3 just above was refused, so the vote is still running here; deleting
    // it works all the same.
    EXPECT_EQ(Json(Call("Vote.DeleteVote", SingleBody(voteId))), QJsonValue(true));
    EXPECT_EQ(Call("Vote.GetVote", SingleBody(voteId)).status, 404);
}

// ---- gateway errors -------------------------------------------------------------------

TEST_F(HttpServerTest, UnknownCallsAndMalformedBodiesGetAnErrorThatIsNotJson)
{
    struct Case {
        const char* call;
        QByteArray body;
        int status;
    };
    // Service and method names must match exactly, upper and lower case included. Fields have to
    // start at 0 and run on without a gap, so 1= alone and 0= followed by 2= are malformed, and
    // 1,2 is not one JSON value. The last two cases are well-formed calls that name no existing
    // meeting or vote, which gives 404 and not 400.
    const Case cases[] = {
        {"Nothing.GetConfig", SingleBody("1001"), 404},
        {"Config.Nothing", SingleBody("1001"), 404},
        {"config.getconfig", SingleBody("1001"), 404},
        {"Meeting.GetMeetingPropBySerial", SingleBody(1), 404},
        {"ConfigGetConfig", SingleBody("1001"), 404},
        {"Config.GetConfig", "0={not json", 400},
        {"Config.GetConfig", "1=%221001%22", 400},
        {"Config.GetConfig", "0=1&2=2", 400},
        {"Config.GetConfig", "0=1,2", 400},
        {"Config.GetConfig", "garbage", 400},
        {"Config.GetConfig", QByteArray(70, '&'), 400},
        {"LoginMeeting.UserLogin", ArrayBody({1, 2, 3}), 400},
        {"Meeting.GetMeetingDocList", SingleBody("abc"), 404},
        {"Vote.GetVote", SingleBody(-3), 404},
    };
    for (const Case& c : cases) {
        const Reply reply = Call(QLatin1String(c.call), c.body);
        EXPECT_EQ(reply.status, c.status) << c.call << " " << c.body.constData();
        // The client recognises a failed call by a body that is not JSON, so a readable JSON error
        // text would be mistaken for an answer.
        EXPECT_TRUE(Json(reply).isUndefined()) << c.call << " " << c.body.constData();
    }
    // A call is a POST; the same address fetched with GET answers 404, although the service and
    // the method exist.
    EXPECT_EQ(Get("/amfphp/json.php/Config.GetConfig").status, 404);
}

// ---- uploads and downloads ------------------------------------------------------------

QByteArray AllBytes()
{
    // Four rounds of all 256 byte values, 1024 bytes in all. Zero bytes, line ends and dashes are
    // among them, so a transfer that treated the data as text would not return it unchanged.
    QByteArray data;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            data.append(static_cast<char>(b));
    return data;
}

TEST_F(HttpServerTest, SharedFileUploadDownloadAndDelete)
{
    const QByteArray data = AllBytes();
    const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "0"}, {"fileOldname", "report.bin"}, {"alluser", "1"}},
        "/home/alice/report.bin", data);
    ASSERT_EQ(upload.status, 200) << upload.body.constData();
    // With conversion 0 the reply is the path, the id and a closing bar, so splitting it must give
    // three pieces. The file part was sent with a full local path, of which just the file name may
    // end up in the stored path.
    const QList<QByteArray> pieces = upload.body.split('|');
    ASSERT_EQ(pieces.size(), 3) << upload.body.constData(); // path, id, then the client's own name
    EXPECT_TRUE(pieces[0].startsWith("uploads/1001/"));
    EXPECT_TRUE(pieces[0].endsWith("report.bin"));

    const Reply download = Get("/" + QString::fromUtf8(pieces[0]));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, data);

    const QJsonArray files = Json(Call("Meeting.GetFileList", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_EQ(file.value("m_FileID").toString(), QString::fromUtf8(pieces[1]));
    EXPECT_EQ(file.value("m_FileName").toString(), "report.bin");
    // The size is text too: 1024 bytes give "1024". The id must equal the one in the upload's
    // reply, because that is the one DeleteUploadFile takes.
    EXPECT_EQ(file.value("m_FileSize").toString(), QString::number(data.size()));
    EXPECT_EQ(file.value("m_FileUrl").toString(), "/" + QString::fromUtf8(pieces[0]));
    EXPECT_EQ(file.value("m_Sender").toString(), "Alice");
    EXPECT_EQ(file.value("m_FileType").toString(), "bin");

    // Deleting removes both the download and the list entry. A second attempt finds nothing and
    // answers 404.
    EXPECT_EQ(Json(Call("Meeting.DeleteUploadFile", SingleBody(pieces[1].toLongLong()))), QJsonValue(true));
    EXPECT_EQ(Get("/" + QString::fromUtf8(pieces[0])).status, 404);
    EXPECT_EQ(Json(Call("Meeting.GetFileList", SingleBody(kMeeting))).toArray().size(), 0);
    EXPECT_EQ(Call("Meeting.DeleteUploadFile", SingleBody(pieces[1].toLongLong())).status, 404);
}

// A file shared with chosen receivers reaches them by its announcement only:
// a later joiner's file list holds just the files shared with everybody.
TEST_F(HttpServerTest, AFileSharedWithChosenReceiversStaysOutOfTheFileList)
{
    const Reply chosen = Upload({{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "0"}, {"fileOldname", "private.bin"}, {"alluser", "0"}},
        "private.bin", AllBytes());
    ASSERT_EQ(chosen.status, 200) << chosen.body.constData();
    const Reply everybody = Upload({{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "0"}, {"fileOldname", "public.bin"}, {"alluser", "1"}},
        "public.bin", AllBytes());
    ASSERT_EQ(everybody.status, 200) << everybody.body.constData();
    const QJsonArray files = Json(Call("Meeting.GetFileList", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value("m_FileName").toString(), "public.bin");
}

TEST_F(HttpServerTest, MediaDocumentStaysWholeAndJoinsTheDocumentList)
{
    const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "1"}, {"fileOldname", "talk.mp4"}},
        "talk.mp4", "not converted: played as it is");
    // With conversion 1 the reply has five pieces: the file or folder, the page count, the
    // document id, a 0, and an empty place after the last bar. A media file counts as one page.
    const QList<QByteArray> pieces = upload.body.split('|');
    ASSERT_EQ(pieces.size(), 5) << upload.body.constData();
    EXPECT_EQ(pieces[1], "1");
    EXPECT_EQ(pieces[3], "0");
    EXPECT_TRUE(pieces[4].isEmpty()); // the client appends its own name and "|"
    const QJsonArray documents = Json(Call("Meeting.GetMeetingDocList", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(documents.size(), 1);
    const QJsonObject document = documents[0].toObject();
    EXPECT_EQ(document.value("m_FileID").toInteger(), pieces[2].toLongLong());
    EXPECT_EQ(document.value("m_DocName").toString(), "talk.mp4");
    EXPECT_EQ(document.value("m_DocType").toInt(), 4);
    EXPECT_EQ(document.value("m_FileType").toString(), "mp4");
    EXPECT_EQ(document.value("m_NewFileName").toString(), QString::fromUtf8(pieces[0]));
    EXPECT_EQ(document.value("m_PageCount").toInt(), 1);
    // For a media file the first piece is the bare stored name, so the meeting's folder has to be
    // put in front of it. For documents made of pages it is already the full folder path.
    EXPECT_EQ(Get("/uploads/1001/" + QString::fromUtf8(pieces[0])).body, "not converted: played as it is");
}

TEST_F(HttpServerTest, ConvertedPagesMakeOneDocumentListedAfterTheLastPage)
{
    // The fields shared by all page uploads of one document. The client converted it itself and
    // sends one file per request; writeDB is 0 until the last, whose 1 puts the document on the
    // list. Until then the list must stay empty.
    const QList<QPair<QByteArray, QByteArray>> base{{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "1"},
        {"fileOldname", "deck.pptx"}, {"isConversionDone", "1"}, {"convertedName", "deck.swf"}, {"pageCount", "2"}};
    auto fields = base;
    fields.append(qMakePair(QByteArray("writeDB"), QByteArray("0")));
    const Reply first = Upload(fields, "/tmp/x/1.jpg", "jpeg-1");
    EXPECT_EQ(Json(Call("Meeting.GetMeetingDocList", SingleBody(kMeeting))).toArray().size(), 0);
    fields = base;
    fields.append(qMakePair(QByteArray("writeDB"), QByteArray("1")));
    const Reply last = Upload(fields, "/tmp/x/2.swf", "movie-2");
    const QList<QByteArray> firstPieces = first.body.split('|');
    const QList<QByteArray> lastPieces = last.body.split('|');
    ASSERT_EQ(lastPieces.size(), 5) << last.body.constData();
    // One scheme for pages converted here and by the client: the document's folder.
    EXPECT_EQ(lastPieces[0], "uploads/1001/doc" + lastPieces[2]);
    EXPECT_EQ(lastPieces[1], "2");
    // Both requests must land in the same document, so they report the same id.
    EXPECT_EQ(firstPieces.value(2), lastPieces[2]);
    const QJsonArray documents = Json(Call("Meeting.GetMeetingDocList", SingleBody(kMeeting))).toArray();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].toObject().value("m_PageCount").toInt(), 2);
    EXPECT_EQ(documents[0].toObject().value("m_NewFileName").toString(), QString::fromUtf8(lastPieces[0]));
    // With deck.swf as the converted name a slide file would be deck2.swf. 2.swf does not follow
    // that scheme, so it is kept under its own name with its bytes untouched, which is why text
    // can stand in for a picture here.
    EXPECT_EQ(Get("/" + QString::fromUtf8(lastPieces[0]) + "/2.swf").body, "movie-2");
}

// A client's slide files are filed by slide number, the page image always as
// PNG (also the picture a client sends when it could not make a page image),
// and served where the document's folder says.
TEST_F(HttpServerTest, ClientConvertedSlidesAreFiledBySlideNumber)
{
    const QList<QPair<QByteArray, QByteArray>> base{{"meetingid", "1001"}, {"sender", "Alice"}, {"conversion", "1"},
        {"fileOldname", "deck.pptx"}, {"isConversionDone", "1"}, {"convertedName", "20261215_101500_0000ABCD.swf"},
        {"pageCount", "2"}};
    const QByteArray png = SampleDocuments::Png(1280, 960, Qt::red);
    QImage green(96, 72, QImage::Format_RGB32);
    green.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "JPEG");
    struct Step {
        const char* file;
        QByteArray data;
        const char* writeDB;
    };
    // Slide 1 sends a picture and a real page image. Slide 2 sends the JPEG under the .swf name as
    // well, which must be turned into a PNG. Just the last step sets writeDB to 1.
    const Step steps[] = {
        {"20261215_101500_0000ABCD1.jpg", jpeg, "0"},
        {"20261215_101500_0000ABCD1.swf", png, "0"},
        {"20261215_101500_0000ABCD2.jpg", jpeg, "0"},
        {"20261215_101500_0000ABCD2.swf", jpeg, "1"},
    };
    QByteArray folder;
    for (const Step& step : steps) {
        auto fields = base;
        fields.append(qMakePair(QByteArray("writeDB"), QByteArray(step.writeDB)));
        const Reply reply = Upload(fields, QString::fromLatin1(step.file), step.data);
        ASSERT_EQ(reply.status, 200) << step.file;
        folder = reply.body.split('|').value(0);
    }
    ASSERT_TRUE(folder.startsWith("uploads/1001/doc")) << folder.constData();
    struct Served {
        const char* name;
        QSize size;
    };
    // The sizes tell which data was filed where: 1.png has the PNG's 1280 by 960, so the slide's
    // small picture did not replace it. 2.png has the JPEG's 96 by 72, so it was made from that.
    for (const Served& served : {Served{"1.png", {1280, 960}}, Served{"2.png", {96, 72}}, Served{"1.jpg", {96, 72}}}) {
        const Reply page = Get("/" + QString::fromUtf8(folder) + "/" + QLatin1String(served.name));
        ASSERT_EQ(page.status, 200) << served.name;
        const QImage image = QImage::fromData(page.body);
        EXPECT_EQ(image.size(), served.size) << served.name;
        if (QByteArray(served.name).endsWith(".png"))
            EXPECT_TRUE(page.body.startsWith("\x89PNG")) << served.name;
    }
    // A slide is reachable under its number alone, not under the name it was uploaded with.
    EXPECT_EQ(Get("/" + QString::fromUtf8(folder) + "/20261215_101500_0000ABCD1.swf").status, 404);
    // A page image that is no picture is refused.
    auto fields = base;
    fields.append(qMakePair(QByteArray("writeDB"), QByteArray("0")));
    EXPECT_EQ(Upload(fields, QStringLiteral("20261215_101500_0000ABCD1.swf"), "<script>").body, "false");
}

TEST_F(HttpServerTest, HostileFileNamesStayInsideTheUploadFolder)
{
    // Each name strains another part of the path from request to reply: parent folders with either
    // slash, the bar that separates the reply's pieces, a leading dot, an absolute path, no name
    // at all, a line break that could start a header, encoded dots, and letters outside ASCII. The
    // upload must succeed for all of them, with the name made harmless.
    const QString names[] = {"../../secret.txt", "..\\..\\secret.txt", "a|b|c.txt", ".htaccess", "/etc/passwd",
        "", "x\r\nSet-Cookie: a=b", "%2e%2e%2fsecret.txt", QString::fromUtf8("résumé final.pdf")};
    for (const QString& name : names) {
        const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Eve"}, {"conversion", "0"}, {"fileOldname", name.toUtf8()}, {"alluser", "1"}},
            name, "payload");
        ASSERT_EQ(upload.status, 200) << name.toStdString() << " " << upload.body.constData();
        const QList<QByteArray> pieces = upload.body.split('|');
        // Three pieces also for a|b|c.txt: a bar left in the path would shift the id the client
        // reads from the second piece.
        ASSERT_EQ(pieces.size(), 3) << upload.body.constData();
        EXPECT_FALSE(pieces[0].contains("..")) << pieces[0].constData();
        // The client hands the address to libcurl unescaped.
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9._/-]+$").match(QString::fromUtf8(pieces[0])).hasMatch()) << pieces[0].constData();
        EXPECT_EQ(Get("/" + QString::fromUtf8(pieces[0])).body, "payload") << name.toStdString();
    }
    QFile secret(m_dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), "secret");
    // Counts files in the temporary folder that lie outside the places where files are expected:
    // the uploads, the web folder, the database with any companion files whose names contain its
    // own, and the secret. One stray file means that a name led out of the upload folder.
    int outside = 0;
    QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(UploadsRoot()) && !path.startsWith(m_options.webDir) && !path.contains("meetingd.db")
            && !path.endsWith("secret.txt"))
            ++outside;
    }
    EXPECT_EQ(outside, 0);
}

// Only a client that has a web session (it signed in, or joined as a guest)
// may store files; the refusal comes before the body is read and says why.
TEST_F(HttpServerTest, UploadsNeedAWebSession)
{
    // The third case sends the real token under another cookie name, so the name has to match and
    // not just the value. The last one places the session between two other cookies, so the header
    // must be taken apart and not compared as a whole.
    const struct {
        const char* what;
        QByteArray cookie;
        int status;
    } cases[] = {
        {"no cookie", "", 401},
        {"a token the server never gave", "TESSALYSESSION=0123456789abcdef0123456789abcdef", 401},
        {"another cookie", "OTHER=" + SessionCookie().mid(SessionCookie().indexOf('=') + 1), 401},
        {"an empty token", "TESSALYSESSION=", 401},
        {"the session", SessionCookie(), 200},
        {"the session among others", "a=b; " + SessionCookie() + "; c=d", 200},
    };
    int stored = 0;
    for (const auto& c : cases) {
        m_uploadCookie = c.cookie;
        const Reply reply = Upload({{"meetingid", "1001"}, {"conversion", "0"}, {"fileOldname", "notes.txt"}}, "notes.txt", "notes");
        EXPECT_EQ(reply.status, c.status) << c.what;
        if (c.status == 401) {
            EXPECT_TRUE(reply.body.startsWith("no session")) << c.what << ": " << reply.body.constData();
        } else {
            ++stored;
            EXPECT_TRUE(reply.body.startsWith("uploads/1001/")) << c.what;
        }
    }
    // The two accepted uploads have the same name, notes.txt, and yet two files are expected, so
    // the second must not overwrite the first.
    EXPECT_EQ(QDir(UploadsRoot() + QStringLiteral("/1001")).entryList(QDir::Files).size(), stored) << "a refused upload keeps nothing";
    m_uploadCookie.reset();
}

// What one meeting keeps of its uploads together stays within a bound; a
// refusal keeps nothing, and a withdrawn file makes room again.
TEST_F(HttpServerTest, AMeetingsUploadsStayWithinTheirBound)
{
    // The server is already running and is not restarted, so it has to read this limit at the time
    // of the upload. One 60 KiB part fits into 100 KiB, and a second would make 120. Each part
    // alone is well below the 256 KiB allowed for a single file, so a refusal can come just from
    // the meeting's bound.
    m_options.maxMeetingUploadBytes = 100 * 1024;
    const QByteArray part(60 * 1024, 'x');
    const auto upload = [&](const QByteArray& meeting, const QByteArray& name) {
        return Upload({{"meetingid", meeting}, {"conversion", "0"}, {"fileOldname", name}, {"alluser", "1"}}, QString::fromLatin1(name), part);
    };
    const Reply first = upload("1001", "a.bin");
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const Reply over = upload("1001", "b.bin");
    EXPECT_EQ(over.status, 403) << over.body.constData();
    EXPECT_EQ(QDir(UploadsRoot() + QStringLiteral("/1001")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(Json(Call("Meeting.GetFileList", SingleBody(kMeeting))).toArray().size(), 1);
    EXPECT_EQ(upload("1002", "c.bin").status, 200) << "another meeting has a bound of its own";
    // The id is the second piece of the reply. Once that file is withdrawn nothing counts against
    // the bound, and b.bin, refused before, now fits.
    const qint64 firstId = first.body.split('|').value(1).toLongLong();
    ASSERT_EQ(Call("Meeting.DeleteUploadFile", SingleBody(firstId)).status, 200);
    EXPECT_EQ(upload("1001", "b.bin").status, 200);
}

// The folder is measured beside the event loop, while other uploads may be
// filed: two that come together and fit only one at a time, one of them is kept.
TEST_F(HttpServerTest, UploadsThatComeTogetherStayWithinTheMeetingsBound)
{
    m_options.maxMeetingUploadBytes = 100 * 1024;
    const QByteArray part(60 * 1024, 'x');
    std::vector<QNetworkReply*> replies;
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        replies.push_back(StartUpload({{"meetingid", "1001"}, {"conversion", "0"}, {"fileOldname", name}, {"alluser", "1"}},
            QString::fromLatin1(name), part));
    int stored = 0;
    // Waiting for one reply moves the others along too, since they share the event loop. Which of
    // the three wins is not fixed, so the loop counts successes and accepts either status for
    // each.
    for (QNetworkReply* reply : replies) {
        const Reply answer = Finish(reply);
        EXPECT_TRUE(answer.status == 200 || answer.status == 403) << answer.status << answer.body.constData();
        stored += answer.status == 200 ? 1 : 0;
    }
    // One part of 60 KiB fits and two would take 120 of the 100 KiB allowed, so exactly one may be
    // kept, however the requests overlap.
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(QDir(UploadsRoot() + QStringLiteral("/1001")).entryList(QDir::Files).size(), 1);
}

TEST_F(HttpServerTest, RefusedUploadsAnswerFalse)
{
    const QByteArray big(m_options.maxUploadBytes + 1, 'x');
    struct Case {
        const char* what;
        QByteArray meeting;
        QByteArray data;
        int status;
    };
    // The last meeting value begins with a valid id, so the field must be a number as a whole;
    // reading just its leading digits would let the upload through as meeting 1001.
    const Case cases[] = {
        {"oversized", "1001", big, 413},
        {"unknown meeting", "424242", "x", 404},
        {"meeting not a number", "1001; DROP TABLE files", "x", 404},
    };
    for (const Case& c : cases) {
        const Reply reply = Upload({{"meetingid", c.meeting}, {"conversion", "0"}, {"fileOldname", "a.txt"}}, "a.txt", c.data);
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.body, "false") << c.what;
    }
    // The request has a valid session and names a meeting, so it fails for its form alone: the
    // body is URL-encoded where multipart is required.
    const Reply notMultipart = Post("/upload", "meetingid=1001", SessionCookie());
    EXPECT_EQ(notMultipart.body, "false");
    EXPECT_EQ(Get("/uploads/../meetingd.db").status, 404);
    EXPECT_EQ(Get("/uploads/1001/%2e%2e/%2e%2e/meetingd.db").status, 404);
}

// ---- documents converted into pages ------------------------------------------------------

class DocumentConversionTest : public HttpServerTest {
protected:
    // A file that cannot be opened reads as empty, so a problem with a sample shows up later, as
    // an upload that does not match.
    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file is closed when `file` leaves scope, so its content is complete before the caller
    // passes the path to another program.
    QString WriteFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // Uploads a document and checks what every participant will see: the
    // reply's folder and page count, the pages served from it as PNGs 1280 px
    // wide, and the document list naming the same.
    void ExpectConverted(const QString& name, const QByteArray& data, int pages)
    {
        SCOPED_TRACE(name.toStdString());
        // The wait of 110 s is longer than the 100 s the fixture grants a conversion, so a slow
        // one is ended by the server's own answer and not by the test giving up.
        const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Test"}, {"conversion", "1"}, {"fileOldname", name.toUtf8()}},
            name, data, 110000);
        const QList<QByteArray> pieces = upload.body.split('|');
        ASSERT_EQ(pieces.size(), 5) << upload.status << " " << upload.body.constData();
        EXPECT_EQ(pieces[0], "uploads/1001/doc" + pieces[2]);
        EXPECT_EQ(pieces[1].toInt(), pages);
        // Goes one page past the end on purpose: for three pages, 1 to 3 must be pictures and 4
        // must answer 404.
        for (int page = 1; page <= pages + 1; ++page) {
            const Reply image = Get(QStringLiteral("/%1/%2.png").arg(QString::fromUtf8(pieces[0])).arg(page));
            if (page > pages) {
                EXPECT_EQ(image.status, 404) << "a page after the last";
                continue;
            }
            int width = 0;
            EXPECT_TRUE(SampleDocuments::IsPng(image.body, &width)) << page;
            EXPECT_EQ(width, 1280) << page;
        }
        bool listed = false;
        for (const QJsonValue& value : Json(Call("Meeting.GetMeetingDocList", SingleBody(kMeeting))).toArray()) {
            const QJsonObject document = value.toObject();
            // The list may hold documents of earlier calls in the same test, so the entry is
            // picked by the id from the reply. `listed` catches the case that none matches.
            if (document.value("m_FileID").toInteger() != pieces[2].toLongLong())
                continue;
            listed = true;
            EXPECT_EQ(document.value("m_PageCount").toInt(), pages);
            EXPECT_EQ(document.value("m_NewFileName").toString(), QString::fromUtf8(pieces[0]));
            EXPECT_EQ(document.value("m_DocName").toString(), name);
            EXPECT_EQ(document.value("m_DocType").toInt(), 2);
        }
        EXPECT_TRUE(listed);
    }

    // Nothing of a refused document is listed, served or left waiting.
    void ExpectNothingKept()
    {
        // A folder that was never created lists as empty too, so these checks hold whether the
        // server removed its files or never wrote any.
        EXPECT_TRUE(Json(Call("Meeting.GetMeetingDocList", SingleBody(kMeeting))).toArray().isEmpty());
        const QDir uploads(UploadsRoot() + "/1001");
        EXPECT_TRUE(uploads.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << uploads.entryList().join(' ').toStdString();
        const QDir staging(m_options.dataDir + "/convert");
        EXPECT_TRUE(staging.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
};

TEST_F(DocumentConversionTest, PdfAndPictureBecomePagesEveryoneCanFetch)
{
    // A machine without the tool skips the test instead of failing it; the same goes for the tests
    // below that need LibreOffice.
    if (!SampleDocuments::HasProgram("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is not installed (scripts/setup)";
    ExpectConverted("paper.pdf", SampleDocuments::PdfWithPages(3), 3);
    // The name has a blank and an ending in capitals, and still counts as a picture.
    // ExpectConverted demands pages 1280 pixels wide, so this 64 by 48 picture must be scaled up.
    ExpectConverted("Flat Colour.PNG", SampleDocuments::Png(64, 48, QColor(0, 128, 255)), 1);
}

TEST_F(DocumentConversionTest, OfficeFilesBecomeOnePagePerSlide)
{
    if (!SampleDocuments::HasProgram("soffice") || !SampleDocuments::HasProgram("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed (scripts/setup)";
    // LibreOffice makes the sample from a generated text file, so the upload is a genuine pptx
    // with a known number of slides. An empty path means that this preparation failed, not the
    // server.
    const QString pptx = SampleDocuments::ConvertWithOffice(WriteFile("deck.fodp", SampleDocuments::FlatPresentation(2)), "pptx");
    ASSERT_FALSE(pptx.isEmpty());
    ExpectConverted("deck.pptx", ReadFile(pptx), 2);
}

TEST_F(DocumentConversionTest, TextDocumentBecomesItsPage)
{
    if (!SampleDocuments::HasProgram("soffice") || !SampleDocuments::HasProgram("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed (scripts/setup)";
    const QString docx = SampleDocuments::ConvertWithOffice(WriteFile("letter.fodt", SampleDocuments::FlatText({"One page."})), "docx");
    ASSERT_FALSE(docx.isEmpty());
    ExpectConverted("letter.docx", ReadFile(docx), 1);
}

TEST_F(DocumentConversionTest, MediaIsNotConverted)
{
    // Without ffmpeg this text serves as the film. The server must hand the bytes back unchanged
    // in either case, so they need not be playable; a real film just has to stay within the upload
    // limit.
    QByteArray movie = "a 2 s film";
    if (SampleDocuments::HasProgram("ffmpeg")) {
        const QString path = m_dir.filePath("talk.mp4");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", path});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        movie = ReadFile(path);
    }
    const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Test"}, {"conversion", "1"}, {"fileOldname", "talk.mp4"}}, "talk.mp4", movie);
    const QList<QByteArray> pieces = upload.body.split('|');
    ASSERT_EQ(pieces.size(), 5) << upload.body.constData();
    EXPECT_EQ(pieces[1], "1");
    EXPECT_EQ(Get("/uploads/1001/" + QString::fromUtf8(pieces[0])).body, movie);
}

TEST_F(DocumentConversionTest, DamagedDocumentsAnswerFalseAndKeepNothing)
{
    if (!SampleDocuments::HasProgram("soffice") || !SampleDocuments::HasProgram("pdftoppm"))
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed (scripts/setup)";
    struct Case {
        const char* name;
        QByteArray data;
    };
    // Each sample starts like its format, with the ZIP, PDF or JPEG signature, and continues with
    // rubbish. The explicit length of 4 fixes how many signature bytes are taken.
    const Case cases[] = {
        {"broken.pptx", QByteArray("PK\x03\x04", 4) + QByteArray(2000, 'x')},
        {"broken.pdf", "%PDF-1.4 nothing"},
        {"broken.jpg", "\xff\xd8 not a picture"},
    };
    for (const Case& c : cases) {
        const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Test"}, {"conversion", "1"}, {"fileOldname", c.name}}, c.name, c.data, 110000);
        EXPECT_EQ(upload.body, "false") << c.name;
        // 422 puts the failure down to the document. The two tests that follow expect 503, where
        // the server's own conversion is at fault.
        EXPECT_EQ(upload.status, 422) << c.name;
    }
    ExpectNothingKept();
}

// Qt takes a plain function as its message handler, so the lambda below cannot capture anything
// and collects into this global instead.
QStringList g_warnings;

TEST_F(DocumentConversionTest, WithoutLibreOfficeTheUploadFailsAndTheLogSaysWhy)
{
    m_options.sofficeProgram = m_dir.filePath("no-such-office");
    Restart();
    g_warnings.clear();
    // Stays installed until the call that restores `previous`. No ASSERT may stand between the
    // two, because it would leave the test early with this handler still in place.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        g_warnings.append(text);
    });
    const Reply upload = Upload({{"meetingid", "1001"}, {"sender", "Test"}, {"conversion", "1"}, {"fileOldname", "letter.docx"}}, "letter.docx", "PK");
    qInstallMessageHandler(previous);
    EXPECT_EQ(upload.body, "false");
    EXPECT_EQ(upload.status, 503);
    EXPECT_TRUE(g_warnings.join('\n').contains("letter.docx\" failed: a conversion program is missing")) << g_warnings.join('\n').toStdString();
    ExpectNothingKept();
}

TEST_F(DocumentConversionTest, TheServerAnswersOthersWhileItConverts)
{
    // An office program that takes its time: the upload waits, the web service does not.
    const QString slow = WriteFile("slow-office", "#!/bin/sh\nexec sleep 30\n");
    // The script is written as an ordinary file. Without the execute right it could not be
    // started, and the upload would fail at once instead of running into the time limit.
    QFile::setPermissions(slow, QFile::permissions(slow) | QFileDevice::ExeOwner);
    m_options.sofficeProgram = slow;
    // The script sleeps for 30 s but is given up after 3, which keeps the test short and still
    // leaves time for another call while the conversion runs.
    m_options.conversionSeconds = 3;
    Restart();
    QNetworkReply* upload = StartUpload({{"meetingid", "1001"}, {"sender", "Test"}, {"conversion", "1"}, {"fileOldname", "slow.ppt"}}, "slow.ppt", "x");
    QElapsedTimer clock;
    clock.start();
    const Reply version = Call("Config.getversion", ArrayBody({20131204, 1}));
    EXPECT_EQ(version.status, 200);
    EXPECT_FALSE(upload->isFinished()) << "the conversion was still under way";
    // The bound lies below the 3 s limit: a server that was blocked by the conversion could not
    // have answered the version call before that limit ended it.
    EXPECT_LT(clock.elapsed(), 2500);
    const Reply refused = Finish(upload);
    EXPECT_EQ(refused.body, "false");
    EXPECT_EQ(refused.status, 503) << "a conversion that takes too long is the server's failure";
    ExpectNothingKept();
}

// ---- static content and the location lookup ---------------------------------------------

TEST_F(HttpServerTest, StaticContentIsServedOnlyFromTheWebFolder)
{
    // The folder's address and its index.html give the same page. The three requests for
    // secret.txt write the step upwards plainly, with encoded dots and with an encoded slash,
    // since each could be decoded at a different point.
    EXPECT_EQ(Get("/index.html").body, "<html>served</html>");
    EXPECT_EQ(Get("/").body, "<html>served</html>");
    EXPECT_EQ(Get("/missing.swf").status, 404);
    EXPECT_EQ(Get("/../secret.txt").status, 404);
    EXPECT_EQ(Get("/%2e%2e/secret.txt").status, 404);
    EXPECT_EQ(Get("/..%2fsecret.txt").status, 404);
}

TEST_F(HttpServerTest, TheWhiteboardMovieIsItsPageWhateverTheQuery)
{
    QDir().mkpath(m_options.webDir + "/static/flex/wb");
    QFile page(m_options.webDir + "/static/flex/wb/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html>movie</html>");
    page.close();
    // The movie's name is answered with the index.html of the same folder and as HTML, although no
    // such .swf exists there. What follows the question mark, even encoded markup, must neither
    // change the page nor appear in it.
    for (const char* address : {"/static/flex/wb/Brisela.swf?ver=1.2", "/static/flex/wb/Brisela.swf", "/static/flex/wb/Brisela.swf?x=%3Cb%3E"}) {
        const Reply reply = Get(address);
        EXPECT_EQ(reply.status, 200) << address;
        EXPECT_EQ(reply.body, "<html>movie</html>") << address;
        EXPECT_TRUE(reply.contentType.startsWith("text/html")) << address << " " << reply.contentType.constData();
    }
    // The replacement is made for that one name; another .swf in the same folder is looked up as a
    // file and is missing.
    EXPECT_EQ(Get("/static/flex/wb/Other.swf").status, 404);
}

TEST_F(HttpServerTest, LocationLookupIsAnsweredLocallyInsideAScriptStatement)
{
    const Reply reply = Get("/iplookup");
    ASSERT_EQ(reply.status, 200);
    // The object sits inside a script statement, so the text from the first opening to the last
    // closing brace is cut out and parsed. The position must be above 0, because a bare object at
    // the very start would not be a statement.
    const qsizetype open = reply.body.indexOf('{');
    const qsizetype close = reply.body.lastIndexOf('}');
    ASSERT_GT(open, 0);
    const QJsonObject location = QJsonDocument::fromJson(reply.body.mid(open, close - open + 1)).object();
    EXPECT_TRUE(location.value("city").isString());
    EXPECT_TRUE(location.value("isp").isString());
}

// ---- stopping -----------------------------------------------------------------------------------

TEST_F(HttpServerTest, AServerThatGoesEndsTheConnectionsStillOpen)
{
    // A kept-alive connection and one whose request is half sent: when the
    // server goes (meetingd stopping), nothing of them stays behind.
    QTcpSocket keptAlive;
    // Plain sockets are used because the test has to see the state of each connection, which the
    // network manager keeps to itself.
    keptAlive.connectToHost(QHostAddress::LocalHost, m_port);
    ASSERT_TRUE(keptAlive.waitForConnected(5000));
    keptAlive.write("GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    // The server needs this thread's event loop to answer, so the test waits in short loops of 10
    // ms, at most 200 of them or about 2 s, and collects what has arrived after each.
    for (int i = 0; i < 200 && !answer.contains("remote_ip_info"); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        answer += keptAlive.readAll();
    }
    ASSERT_TRUE(answer.contains("remote_ip_info"));
    QTcpSocket halfSent;
    halfSent.connectToHost(QHostAddress::LocalHost, m_port);
    ASSERT_TRUE(halfSent.waitForConnected(5000));
    // Announces 14 bytes, the length of 0=20131204&1=1, but sends just the first 4, so the server
    // is left waiting for the rest of the request.
    halfSent.write("POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 14\r\n\r\n0=20");
    halfSent.flush();
    // About 200 ms for the server to accept the connection and read the unfinished request, so
    // that it holds both connections when it goes.
    for (int i = 0; i < 20; ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }

    m_server.reset();
    for (QTcpSocket* socket : {&keptAlive, &halfSent}) {
        // The server no longer exists, so no event loop is needed and a blocking wait is enough to
        // notice its close. Each socket gets at most 300 rounds of 10 ms, about 3 s.
        for (int i = 0; i < 300 && socket->state() == QAbstractSocket::ConnectedState; ++i)
            socket->waitForDisconnected(10);
        EXPECT_EQ(socket->state(), QAbstractSocket::UnconnectedState) << "the server's end of the connection was left open";
    }
}

} // namespace

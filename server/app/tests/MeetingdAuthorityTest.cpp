// meetingd as the meeting's authority, tried as an attacker would against the
// built server on 127.0.0.1: web calls from sessions that are not the
// chairman's (or the right holder's, or the caller's own participant's),
// ballots under other names or after the end, roles and account ids the
// connect object only claims, locked and ended meetings, meeting id aliases.
// Each refusal is checked by what the database still holds.

#include "MeetingdProcess.h"
#include "PasswordHash.h"
#include "TestParticipant.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QCoreApplication* App()
{
    // Qt keeps references to argc and argv for as long as the application lives, hence the
    // statics. The object is made on the first call and never deleted; the network classes and
    // event loops below need it to exist.
    static int argc = 1;
    static char name[] = "meetingd_authority_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Accounts whose stored hash takes long to check (its iteration count is part
// of the hash): a check is still under way while the test does other things.
constexpr int kSlowIterations = 3000000;
constexpr char kSlowPassword[] = "slow-password";

// The status stays 0 when no HTTP answer came, for instance after a timeout, so a comparison with
// an expected code fails instead of passing by chance.
struct WebReply {
    int status = 0;
    QByteArray body;
};

// One web client: its own cookie jar, so its own session.
class WebCaller {
public:
    explicit WebCaller(quint16 port) : m_port(port) {}

    // Blocks until the answer is there, running the event loop meanwhile, so replies of other
    // callers that are still open make progress too.
    WebReply Post(const QString& call, const QJsonArray& arguments) { return Finish(Send(call, arguments)); }
    // A call whose answer is waited for later (Finish).
    QNetworkReply* Send(const QString& call, const QJsonArray& arguments)
    {
        // Arguments travel as form fields named by their position, each value being
        // percent-encoded JSON: the list {"bob", 7} becomes 0=%22bob%22&1=7.
        QByteArray body;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            // QJsonDocument takes only an array or an object at its top, so a single value is
            // wrapped in an array and the two brackets are cut off again: 1001 is written as
            // [1001] and sent as 1001.
            const QByteArray json = QJsonDocument(QJsonArray{arguments.at(i)}).toJson(QJsonDocument::Compact);
            body += (i ? "&" : "") + QByteArray::number(i) + '=' + json.mid(1, json.size() - 2).toPercentEncoding();
        }
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/amfphp/json.php/%2").arg(m_port).arg(call)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = m_network.post(request, body);
        // Remembers on the reply itself that its whole body has left, because the signal may come
        // before anybody waits for it. Progress with a total of 0 or an unknown total says nothing
        // about the body and is passed over.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [reply](qint64 done, qint64 total) {
            if (total > 0 && done == total)
                reply->setProperty(kSent, true);
        });
        return reply;
    }
    // Runs the event loop until the call's request has left for the server.
    static void WaitSent(QNetworkReply* reply)
    {
        QEventLoop loop;
        // This slot is connected after the one in Send. Qt runs the slots of a signal in the order
        // of their connection, so the property is already set when it is read here.
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] {
            if (reply->property(kSent).toBool())
                loop.quit();
        });
        // A reply that fails early never reports a full upload; its finish, or the 10 s timer,
        // ends the wait instead.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // Checked before entering the loop: a signal that has already fired will not come again,
        // and the wait would run to its time limit.
        if (!reply->property(kSent).toBool() && !reply->isFinished())
            loop.exec();
    }
    static WebReply Finish(QNetworkReply* reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The timer belongs to the local loop and dies with it, so it cannot fire into a loop
            // that is gone. After 60 s the reply is taken as it stands.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        WebReply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        // The reply is deleted once control is back in an event loop, so each reply may be
        // finished once and its pointer must not be used afterwards.
        reply->deleteLater();
        return result;
    }
    // A shared file stored with this client's session, as the files page
    // sends it (announced to nobody yet); with `conversion` "1" a document
    // as the upload dialog sends it.
    WebReply UploadSharedFile(int meetingId, const QString& name, const QByteArray& data, const QByteArray& conversion = "0")
    {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"Filedata\"; filename=\"%1\"").arg(name));
        file.setBody(data);
        multipart->append(file);
        // The sender field says "Bea" whoever uploads. What the tests find out about ownership
        // therefore comes from the session cookie, not from this name.
        const QList<QPair<QString, QByteArray>> fields = {{"meetingid", QByteArray::number(meetingId)}, {"sender", "Bea"},
            {"conversion", conversion}, {"fileOldname", name.toUtf8()}, {"alluser", "1"}};
        for (const auto& [field, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(field));
            part.setBody(value);
            multipart->append(part);
        }
        QNetworkReply* reply = m_network.post(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(m_port))), multipart);
        // The network manager does not take over the multipart, which has to live as long as the
        // upload reads from it. As a child of the reply it is deleted together with it.
        multipart->setParent(reply);
        return Finish(reply);
    }
    // A GET with this client's cookies.
    WebReply Get(const QString& pathAndQuery)
    {
        return Finish(m_network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery)))));
    }
    // The session cookie meetingd gave this client (after its first call).
    std::string Session()
    {
        if (!m_network.cookieJar())
            return {};
        // Asks the jar for the cookies that would go to this server, so the value is the one the
        // next call will send. It is empty before the first answer that sets the cookie.
        for (const QNetworkCookie& cookie : m_network.cookieJar()->cookiesForUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port))))
            if (cookie.name() == "TESSALYSESSION")
                return cookie.value().toStdString();
        return {};
    }
    // A first call, which opens the session.
    std::string OpenSession()
    {
        // Any method open to everybody would do; the answer is ignored and only the cookie that
        // comes with it matters.
        Post(QStringLiteral("System.GetSlaveInfo"), {QString()});
        return Session();
    }

private:
    // Name of the dynamic property that Send sets and WaitSent reads.
    static constexpr char kSent[] = "sent";
    quint16 m_port;
    // Has a cookie jar of its own, which keeps two callers from sharing a session. It also has to
    // outlive the replies it handed out, so a test keeps the caller until each reply is finished.
    QNetworkAccessManager m_network;
};

// One HTTP request from a loopback address of the test's choice (the
// server tells callers apart by address), answered whenever it is.
class RawRequest {
public:
    // Connects and sends with blocking calls and no event loop, so the request is on its way when
    // the constructor returns. Any step failing, a short send included, leaves the object closed,
    // which IsOpen shows.
    RawRequest(quint16 port, const QString& from, const QByteArray& request)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.toLatin1().constData(), &source.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding before connecting fixes the source address; the port is left at 0 for the system
        // to choose.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0
            || ::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0
            || ::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawRequest()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RawRequest(const RawRequest&) = delete;
    RawRequest& operator=(const RawRequest&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    // What has come back so far, waiting at most the time for more.
    QByteArray Read(int timeoutMs)
    {
        char buffer[4096];
        pollfd ready{m_fd, POLLIN, 0};
        // The answer is kept in the object between calls, so a caller can come back with short
        // waits and go on where it stopped. The time applies to each wait for data, not to the
        // whole call. A finished header ends the reading at once.
        while (!m_answer.contains("\r\n\r\n") && ::poll(&ready, 1, timeoutMs) > 0) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_answer.append(buffer, got);
        }
        return m_answer;
    }

private:
    int m_fd = -1;
    QByteArray m_answer;
};

// A message for the meeting's bus with the same text as name and id. The subject is the
// participant it is about, such as the new chairman; the body is 0 unless a test puts something
// else there.
AMFVariant BusItem(const std::string& name, uint32_t subject = 0)
{
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = name;
    item["id"] = name;
    item["toID"] = 0xFFFFFFFFu;
    item["associatedUserID"] = subject;
    item["body"] = 0;
    return item;
}

// One participant: a web client and its media connection, linked by the session.
struct Member {
    // Held by pointer so that it can be moved out and handed to another Join: the participant
    // comes back over a new connection with the same session.
    std::unique_ptr<WebCaller> web;
    std::unique_ptr<TestParticipant> media;
    // Becomes 0 once the media connection has been reset, so a test that needs the id after that
    // has to keep it.
    uint32_t Id() const { return media ? media->Id() : 0; }
};

class MeetingdAuthorityTest : public ::testing::Test {
protected:
    // The Qt application has to exist before the first test builds network objects.
    static void SetUpTestSuite() { App(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_meetingd.Start()) << m_meetingd.Said().toStdString();
        // A second connection to the server's own SQLite file, under its own name. Through it the
        // tests see what is really stored, and change rows behind the server's back where waiting
        // or clicking would be needed.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("authority-test"));
        m_db.setDatabaseName(m_dir.filePath("meetingd.db"));
        ASSERT_TRUE(m_db.open());
    }
    void TearDown() override
    {
        // The order matters: Qt wants no handle left on a connection when it is removed, so the
        // member is closed and replaced by an empty one first. Queries are local to the tests and
        // are gone by now.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("authority-test"));
        m_meetingd.Stop();
    }

    std::unique_ptr<WebCaller> Web() { return std::make_unique<WebCaller>(m_meetingd.HttpPort()); }

    // A web client that joins: its session goes with its connect.
    Member Join(const std::string& meeting, const std::string& name, int userType = 0, uint32_t account = 0,
        std::unique_ptr<WebCaller> web = {})
    {
        Member member;
        member.web = web ? std::move(web) : Web();
        // A web client that already has a session keeps it, which is how a logged-in account or a
        // returning participant joins as itself; any other gets one here. The cookie must be there
        // before the connect, as it is handed to the media connection.
        const std::string session = member.web->Session().empty() ? member.web->OpenSession() : member.web->Session();
        member.media = std::make_unique<TestParticipant>(m_meetingd.RtmpPort(), meeting, name, account);
        member.media->SetWebSession(session);
        member.media->SetUserType(userType);
        // EXPECT rather than ASSERT, because the fatal form works only in functions returning
        // void. A test goes on after a failed join and reports what follows from it as well.
        EXPECT_TRUE(member.media->ConnectAndJoin()) << name;
        return member;
    }
    // The chair password in the session, then the self-claim over the bus.
    void TakeChair(Member& member, int meetingId)
    {
        // The password is sent as the hex text of its MD5 digest. The web call gives the session
        // the right to the chair; only the bus message that follows makes the participant the
        // chairman.
        const QString digest = QString::fromLatin1(QCryptographicHash::hash("chair123", QCryptographicHash::Md5).toHex());
        const WebReply granted = member.web->Post(QStringLiteral("Meeting.RequestChairman"),
            {QJsonObject{{"MeetingID", meetingId}, {"pwd", digest}}});
        ASSERT_EQ(granted.body, "1");
        ASSERT_TRUE(member.media->Call("Remote_PubMsg", CallParameters({BusItem("ChairmanChange", member.Id())})));
        RtmpCommand echo;
        // Waiting for the echo makes sure that the server has handled the claim before the test
        // relies on it; without it the next web call could overtake the change of chair.
        ASSERT_TRUE(member.media->WaitFor("Remote_PubMsg", echo));
        ASSERT_EQ(echo.arguments[0]["name"].AsString(), "ChairmanChange");
    }

    // First column of the first row, with the values bound in order. A failed statement or an
    // empty result gives an invalid QVariant, which reads as 0 or an empty text. A statement
    // without rows, such as an UPDATE, is still carried out.
    QVariant Scalar(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(m_db);
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return {};
        return query.value(0);
    }
    // What the calls could change, as text: compared before and after a refusal.
    QString Snapshot()
    {
        QString text;
        // Rows are read in rowid order, so unchanged tables give the same text twice and an added,
        // removed or altered row gives another. A table missing from this list could change
        // without a test noticing, so a method that writes elsewhere needs its table added.
        for (const char* table : {"questions", "votes", "vote_answers", "vote_questions", "files", "login_info", "time_dates", "meetings"}) {
            QSqlQuery query(m_db);
            query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
            text += QLatin1String(table) + u'\n';
            while (query.next()) {
                for (int i = 0; i < query.record().count(); ++i)
                    text += query.value(i).toString() + u'|';
                text += u'\n';
            }
        }
        return text;
    }

    static QString SlowHash()
    {
        // Computed once for the whole test program and then reused: with this many iterations
        // making the hash is as slow as checking it.
        static const QString hash = PasswordHash::Make(kSlowPassword, kSlowIterations);
        return hash;
    }
    // The account's password becomes kSlowPassword, slow to check.
    void SlowAccount(const QString& userName)
    {
        QSqlQuery update(m_db);
        update.prepare(QStringLiteral("UPDATE accounts SET password_hash = ? WHERE username = ?"));
        update.addBindValue(SlowHash());
        update.addBindValue(userName);
        ASSERT_TRUE(update.exec());
        // Exactly one row must change. With a misspelled user name the account would keep its
        // quick hash, and the tests that need a slow check would prove nothing.
        ASSERT_EQ(update.numRowsAffected(), 1);
    }

    QTemporaryDir m_dir;
    // Declared after m_dir on purpose: members are built in the order of their declaration and
    // this one needs the directory's path. Destruction runs the other way, so the directory goes
    // last.
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
    QSqlDatabase m_db;
};

// ---- who may call which web method ------------------------------------------------------

enum Caller { Stranger, Guest, Audience, OtherChairman, Chairman, kCallers };
// Indexed by Caller, so the order must match the enum.
constexpr const char* kCallerNames[] = {"stranger", "guest", "audience", "another meeting's chairman", "chairman"};
// One bit for each of the five callers: 1 + 2 + 4 + 8 + 16. A sixth caller needs a wider mask.
constexpr unsigned kEverybody = 0x1F;
constexpr unsigned kNobody = 0;
constexpr unsigned Only(Caller c) { return 1u << c; }
// Those who joined meeting 1001: 2 + 4 + 16 = 22. The other chairman's bit, 8, is left out, since
// he is a participant of 1002 only.
constexpr unsigned kParticipants = Only(Guest) | Only(Audience) | Only(Chairman);

// Ids the table's bodies name, made afresh for every row.
struct Fixture {
    qint64 question = 0;
    qint64 vote = 0;        // created, not started
    qint64 runningVote = 0; // started
    qint64 theme = 0;       // a question of the running vote
    qint64 file = 0;        // a shared file of meeting 1001
    // Sent by all five callers alike, so a row that lets only the guest through shows that the
    // server compares the id with the participant of the calling session.
    uint32_t guestId = 0;
};

QJsonObject VoteInfo(const QString& title)
{
    // One question with two options, for meeting 1001. A vote made from this has a single row in
    // vote_questions, which is why the tests can fetch its theme id as one scalar.
    return QJsonObject{{"MeetingID", 1001}, {"Title", title}, {"Type", 0}, {"IsMustAnswer", 0}, {"expiretime", 5},
        {"ResultShow", 1},
        {"VoteArray", QJsonArray{QJsonObject{{"Content", "Which?"}, {"Item", QJsonArray{"A", "B"}}}}}};
}

struct MethodRow {
    const char* call;
    // Built with Only and the masks above; the big test asks for a 403 from each caller whose bit
    // is not set.
    unsigned allowed; // bit per Caller
    // A plain function pointer, so the lambdas in the table cannot capture anything. Ids that
    // exist only at run time reach them through the Fixture argument.
    QJsonArray (*arguments)(const Fixture& f);
};

// Every method of the web service (server/README.md's table), with the
// callers it lets through in meeting 1001. Nobody has been given a right.
const MethodRow kMethodRows[] = {
    {"System.GetSlaveInfo", kEverybody, [](const Fixture&) { return QJsonArray{""}; }},
    {"System.GetAppInfo", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
    {"LoginMeeting.UserLogin", kEverybody, [](const Fixture&) { return QJsonArray{"nobody", "wrong", "www"}; }},
    {"Config.getversion", kEverybody, [](const Fixture&) { return QJsonArray{20131204, 1}; }},
    {"Config.GetConfig", kEverybody, [](const Fixture&) { return QJsonArray{"1001"}; }},
    // The session's own list: nobody here logged in.
    {"Meeting.GetMeetingGrid", kNobody, [](const Fixture&) { return QJsonArray{QJsonObject{}, QJsonObject{{"PageIndex", 1}, {"PageItemCount", 10}}}; }},
    {"Meeting.GetMeetingProp", kEverybody, [](const Fixture&) { return QJsonArray{1001, 0, 0}; }},
    {"Meeting.RequestChairman", kEverybody, [](const Fixture&) { return QJsonArray{QJsonObject{{"MeetingID", 1001}, {"pwd", "00"}}}; }},
    {"Meeting.AddTimeDate", Only(Chairman), [](const Fixture&) { return QJsonArray{QJsonObject{{"timetype", 0}, {"meetingid", 1001}}}; }},
    // The guest's own participant only.
    {"Meeting.UpdateLoginInfo", Only(Guest), [](const Fixture& f) { return QJsonArray{qint64(f.guestId), "Somewhere"}; }},
    {"Meeting.GetUserRelatedInfo", kEverybody, [](const Fixture&) { return QJsonArray{52013}; }},
    {"Meeting.GetMeetingDocList", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
    {"Meeting.GetFileList", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
    {"Meeting.DeleteUploadFile", Only(Chairman), [](const Fixture& f) { return QJsonArray{f.file}; }},
    {"Meeting.SaveQ", kParticipants, [](const Fixture&) {
         return QJsonArray{QJsonObject{{"meeting_id", 1001}, {"question_id", 0}, {"message", "Why?"}, {"name", "x"}, {"flag", "00"}}};
     }},
    {"Meeting.SaveA", Only(Chairman), [](const Fixture& f) {
         // The question answered is the one made for this row, and the meeting id stands in the
         // second record.
         return QJsonArray{QJsonObject{{"id", f.question}}, QJsonObject{{"meeting_id", 1001}, {"message", "Forged answer"}, {"name", "x"}, {"flag", "00"}}};
     }},
    {"Meeting.GetMeetingQANew", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
    {"Meeting.SetQAFlag", Only(Chairman), [](const Fixture& f) { return QJsonArray{QJsonObject{{"id", f.question}, {"flag", "11"}}}; }},
    {"Meeting.clearAllQA", Only(Chairman), [](const Fixture&) { return QJsonArray{"1001"}; }},
    {"Meeting.clearQAByID", Only(Chairman), [](const Fixture& f) { return QJsonArray{f.question}; }},
    {"Meeting.ChangeVoteStatusObj", Only(Chairman), [](const Fixture& f) {
         // Works on the vote that has not been started; the tests use status 2 to start a vote and
         // 3 to end it.
         return QJsonArray{QJsonObject{{"mid", 1001}, {"voteid", f.vote}, {"status", 2}}};
     }},
    {"Meeting.GetInfoByVoteIDObj", kEverybody, [](const Fixture& f) {
         return QJsonArray{QJsonObject{{"mid", 1001}, {"voteid", f.runningVote}, {"beginvotetime", "0"}}};
     }},
    {"Meeting.CommitVote", kParticipants, [](const Fixture& f) {
         // Uses the started vote, since one that is not running turns ballots away. Each caller
         // sends the guest's id and a made-up nickname, and participants are still let through:
         // the server goes by the session, as the ballot test below shows in the stored rows.
         return QJsonArray{QJsonObject{{"m_MeetingID", 1001}, {"m_VoteID", f.runningVote}, {"m_MeetBuddyID", qint64(f.guestId)},
             {"m_NickName", "Forged"}, {"m_NewResult", QJsonArray{QJsonObject{{"m_ThemeID", f.theme}, {"m_SelectAnswer", "A"}}}}}};
     }},
    {"Vote.GetVoteGridObj", kEverybody, [](const Fixture&) { return QJsonArray{QJsonObject{{"MeetingID", 1001}, {"Flag", 0}}}; }},
    {"Vote.AddVote", Only(Chairman), [](const Fixture&) { return QJsonArray{VoteInfo("Forged vote")}; }},
    {"Vote.UpdateVoteObj", Only(Chairman), [](const Fixture& f) {
         return QJsonArray{QJsonObject{{"VoteInfo", VoteInfo("Renamed")}, {"VoteID", f.vote}}};
     }},
    {"Vote.GetVote", kEverybody, [](const Fixture& f) { return QJsonArray{f.vote}; }},
    {"Vote.DeleteVote", Only(Chairman), [](const Fixture& f) { return QJsonArray{f.vote}; }},
    {"User.GetIMUserList", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
    {"Record.GetMeetingRecord", kEverybody, [](const Fixture&) { return QJsonArray{1001}; }},
};

TEST_F(MeetingdAuthorityTest, EveryWebMethodAnswersOnlyTheCallersItsRuleAllows)
{
    // The five callers differ only in what their sessions have done: nothing, joined, joined with
    // user type 2, taken the chair of 1002, taken the chair of 1001.
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    Member guest = Join("1001", "Guest");
    Member audience = Join("1001", "Audience", 2);
    Member otherChairman = Join("1002", "Other chair");
    TakeChair(otherChairman, 1002);
    std::unique_ptr<WebCaller> stranger = Web();
    stranger->OpenSession();
    // The position is the Caller value, so this list has to follow the order of the enum.
    WebCaller* callers[kCallers] = {stranger.get(), guest.web.get(), audience.web.get(), otherChairman.web.get(), chairman.web.get()};

    for (const MethodRow& row : kMethodRows) {
        SCOPED_TRACE(row.call);
        // Fresh ids for every row: the chairman's calls delete and change them.
        Fixture f;
        f.guestId = guest.Id();
        const WebReply question = chairman.web->Post(QStringLiteral("Meeting.SaveQ"),
            {QJsonObject{{"meeting_id", 1001}, {"question_id", 0}, {"message", "Fixture?"}, {"name", "Chair"}, {"flag", "00"}}});
        ASSERT_EQ(question.status, 200) << question.body.toStdString();
        // The answer is an array whose first record carries the new question's id. Going through
        // QVariant reads it whether it is written as a number or as text.
        f.question = QJsonDocument::fromJson(question.body).array().at(0).toObject().value("id").toVariant().toLongLong();
        f.vote = chairman.web->Post(QStringLiteral("Vote.AddVote"), {VoteInfo("Fixture vote")}).body.toLongLong();
        f.runningVote = chairman.web->Post(QStringLiteral("Vote.AddVote"), {VoteInfo("Running vote")}).body.toLongLong();
        ASSERT_GT(f.vote, 0);
        // Started here because the ballot row and the vote info row need a vote that runs.
        ASSERT_EQ(chairman.web->Post(QStringLiteral("Meeting.ChangeVoteStatusObj"),
                      {QJsonObject{{"mid", 1001}, {"voteid", f.runningVote}, {"status", 2}}}).status, 200);
        f.theme = Scalar(QStringLiteral("SELECT id FROM vote_questions WHERE vote_id = ?"), {f.runningVote}).toLongLong();
        QSqlQuery insert(m_db);
        // Written straight into the table: the rows need a file's id, not its contents.
        insert.prepare(QStringLiteral("INSERT INTO files (meeting_id, kind, file_name, url, file_size, file_type, sender, all_users)"
                                      " VALUES (1001, 1, 'shared.txt', '/uploads/1001/x-shared.txt', 3, 'txt', 'Chair', 1)"));
        ASSERT_TRUE(insert.exec());
        f.file = insert.lastInsertId().toLongLong();

        // The chairman comes last in the enum, and that order is needed: his calls delete or
        // change the row's question, vote and file, while the callers before him must be refused
        // on objects that still exist.
        for (int c = 0; c < kCallers; ++c) {
            SCOPED_TRACE(kCallerNames[c]);
            // Taken anew for each caller, because the calls that were let through before may have
            // changed the database rightly.
            const QString before = Snapshot();
            const WebReply reply = callers[c]->Post(QLatin1String(row.call), row.arguments(f));
            // For a mask of 22 the guest's bit, 2, is set and he must get through; the other
            // chairman's bit, 8, is not, and he must get a 403 that leaves the tables as they
            // were.
            if (row.allowed & (1u << c)) {
                // Wrong passwords from one address are slowed (429), not refused as callers.
                EXPECT_TRUE(reply.status == 200 || reply.status == 429) << reply.status << " " << reply.body.toStdString();
            } else {
                EXPECT_EQ(reply.status, 403) << reply.body.toStdString();
                EXPECT_FALSE(reply.body.isEmpty()) << "a refusal says why";
                EXPECT_EQ(Snapshot(), before) << "a refused call changed the database";
            }
        }
    }
    // All five callers asked for an extension in the AddTimeDate row, and one row may come of it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM time_dates")).toInt(), 1) << "only the chairman's extension";
}

// A participant who stops an upload before announcing it withdraws the file
// he stored; nobody else's session may.
TEST_F(MeetingdAuthorityTest, AnUnannouncedSharedFileIsWithdrawnByItsUploaderOnly)
{
    Member bea = Join("1001", "Bea");
    Member cid = Join("1001", "Cid");
    const WebReply stored = bea.web->UploadSharedFile(1001, QStringLiteral("notes.txt"), "stopped upload");
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    // The upload's answer is a text with fields between bars: first the path of the stored file,
    // then its id.
    const QList<QByteArray> pieces = stored.body.split('|');
    ASSERT_GE(pieces.size(), 2) << stored.body.constData();
    const qint64 fileId = pieces[1].toLongLong();
    ASSERT_GT(fileId, 0);

    // Cid takes part in the same meeting, so his being refused can only be about whose file it is.
    const WebReply other = cid.web->Post(QStringLiteral("Meeting.DeleteUploadFile"), {fileId});
    EXPECT_EQ(other.status, 403) << other.body.constData();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM files WHERE id = ?"), {fileId}).toInt(), 1);

    const WebReply own = bea.web->Post(QStringLiteral("Meeting.DeleteUploadFile"), {fileId});
    EXPECT_EQ(own.status, 200) << own.body.constData();
    EXPECT_EQ(own.body, "true");
    // Withdrawing marks the row and keeps it, so the query for the flag still finds the file by
    // its id.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT withdrawn FROM files WHERE id = ?"), {fileId}).toInt(), 1);
}

// A shared file's owner is the session that stored it, kept with its row:
// announcing another's file (before it exists, or after its id was seen)
// takes nothing over, an id is never given out twice, and the owner stays
// the owner when the room empties and fills again.
TEST_F(MeetingdAuthorityTest, ASharedFileBelongsToTheSessionThatStoredIt)
{
    Member ann = Join("1001", "Ann");
    Member bea = Join("1001", "Bea");
    const auto upload = [](Member& member, const QString& name) {
        const WebReply stored = member.web->UploadSharedFile(1001, name, "contents of " + name.toUtf8());
        EXPECT_EQ(stored.status, 200) << stored.body.constData();
        // value(1) gives an empty text when the answer has no second field; the id is then 0, and
        // the checks on it fail without reading past the list.
        return stored.body.split('|').value(1).toLongLong();
    };
    const auto record = [](qint64 id) {
        AMFVariant file = AMFVariant::MakeObject();
        // The id goes into the announcement as text.
        file["m_FileID"] = std::to_string(id);
        file["m_FileName"] = "plan.txt";
        return file;
    };
    // Whether `to` hears `function` of that file from `from`.
    const auto heard = [&](Member& from, Member& to, const char* function, qint64 id, bool expected) {
        EXPECT_TRUE(from.media->Call("ServerFunc_CallClientFunc", CallParameters({function, 0u, record(id)})));
        RtmpCommand got;
        // A message that should come gets up to 5 s, so a slow machine does not fail the test.
        // Silence can be shown only by waiting, and 500 ms keeps those checks short.
        return to.media->WaitFor(function, got, expected ? 5000 : 500);
    };
    const auto remove = [](Member& member, qint64 id) {
        return member.web->Post(QStringLiteral("Meeting.DeleteUploadFile"), {id}).status;
    };
    const auto kept = [&](qint64 id) {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM files WHERE id = ? AND withdrawn = 0"), {id}).toInt() == 1;
    };

    // Bea names the id Ann's upload is about to get, before it exists.
    const qint64 beas = upload(bea, QStringLiteral("mine.txt"));
    ASSERT_GT(beas, 0);
    // Ids go up by one, which the assertion after Ann's upload confirms, so Bea can guess the
    // next. The early announcement must reach nobody, and must not leave her as owner once the
    // file is there.
    EXPECT_FALSE(heard(bea, ann, "ClientFunc_AddNewFile", beas + 1, false)) << "an announcement of a file nobody stored";
    const qint64 anns = upload(ann, QStringLiteral("plan.txt"));
    ASSERT_EQ(anns, beas + 1);
    EXPECT_TRUE(heard(ann, bea, "ClientFunc_AddNewFile", anns, true)) << "the owner's own announcement";
    EXPECT_FALSE(heard(bea, ann, "ClientFunc_AddNewFile", anns, false)) << "Bea announced Ann's file";
    // Her refused announcement must not have made her the owner: deleting the file and taking it
    // off the lists are both tried after it, and the row must still stand unwithdrawn.
    EXPECT_EQ(remove(bea, anns), 403);
    EXPECT_FALSE(heard(bea, ann, "ClientFunc_DelNewFile", anns, false)) << "Bea took Ann's file off the lists";
    EXPECT_TRUE(kept(anns));

    // The highest file withdrawn: the next upload gets a new id, still Ann's alone.
    EXPECT_EQ(remove(ann, anns), 200);
    EXPECT_TRUE(heard(ann, bea, "ClientFunc_DelNewFile", anns, true)) << "the owner withdraws his file from the lists after deleting it";
    const qint64 next = upload(ann, QStringLiteral("plan2.txt"));
    // The withdrawn file had the highest id, the case in which a table that reuses free ids would
    // hand the same one out again, and with it whatever is remembered about the old file.
    EXPECT_GT(next, anns) << "a withdrawn file's id came back";
    EXPECT_EQ(remove(bea, next), 403);
    EXPECT_TRUE(kept(next));

    // The room empties and fills again: Bea, back first, is still not the owner.
    ann.media.reset();
    bea.media.reset();
    // Bea joins before Ann, so an owner worked out from who is in the room first would now be
    // wrong.
    Member beaAgain = Join("1001", "Bea", 0, 0, std::move(bea.web));
    Member annAgain = Join("1001", "Ann", 0, 0, std::move(ann.web));
    EXPECT_FALSE(heard(beaAgain, annAgain, "ClientFunc_AddNewFile", next, false));
    EXPECT_EQ(remove(beaAgain, next), 403);
    EXPECT_TRUE(kept(next));
    // The same session under a new connection still owns its file, so ownership does not hang on
    // the participant's id of one stay.
    EXPECT_EQ(remove(annAgain, next), 200);
}

TEST_F(MeetingdAuthorityTest, ARightTheChairmanGivesOpensItsMethodsToItsHolders)
{
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    Member guest = Join("1001", "Guest");
    // The same call is made before and after the right is given, so the change from 403 to 200 can
    // come only from the right.
    const auto clearAll = [&] { return guest.web->Post(QStringLiteral("Meeting.clearAllQA"), {"1001"}).status; };
    EXPECT_EQ(clearAll(), 403);
    AMFVariant right = BusItem("AllowOperateQuestion");
    // The body is a record here, not BusItem's 0, and bGuestAllow inside it opens the right to
    // guests.
    right["body"] = AMFVariant::MakeObject();
    right["body"]["bGuestAllow"] = true;
    ASSERT_TRUE(chairman.media->Call("Remote_PubMsg", CallParameters({right})));
    RtmpCommand echo;
    // The guest hearing the message shows that the server has handled it; asking earlier could
    // still meet the old rights.
    ASSERT_TRUE(guest.media->WaitFor("Remote_PubMsg", echo));
    EXPECT_EQ(clearAll(), 200);
    // A right to operate questions is not one to operate votes.
    EXPECT_EQ(guest.web->Post(QStringLiteral("Vote.AddVote"), {VoteInfo("Guest's vote")}).status, 403);
}

// ---- ballots ------------------------------------------------------------------------------

TEST_F(MeetingdAuthorityTest, ABallotIsTheCallersOwnOnceAndOnlyWhileItsVoteRuns)
{
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    Member ann = Join("1001", "Ann");
    Member bob = Join("1001", "Bob");
    const qint64 vote = chairman.web->Post(QStringLiteral("Vote.AddVote"), {VoteInfo("Lunch")}).body.toLongLong();
    ASSERT_GT(vote, 0);
    const qint64 theme = Scalar(QStringLiteral("SELECT id FROM vote_questions WHERE vote_id = ?"), {vote}).toLongLong();
    // The claimed id is a parameter and the nickname is always made up, so a stored row tells
    // which of the two the server took from the request and which from the session.
    const auto commit = [&](Member& voter, qint64 claimedId, const char* answer) {
        return voter.web->Post(QStringLiteral("Meeting.CommitVote"),
            {QJsonObject{{"m_MeetingID", 1001}, {"m_VoteID", vote}, {"m_MeetBuddyID", claimedId}, {"m_NickName", "Forged"},
                {"m_NewResult", QJsonArray{QJsonObject{{"m_ThemeID", theme}, {"m_SelectAnswer", answer}}}}}}).status;
    };
    const auto ballots = [&](const QString& where, const QVariantList& values = {}) {
        // The vote id is bound first because its placeholder stands first; the added condition's
        // values have to follow in the order of their own question marks.
        QVariantList all{vote};
        all += values;
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM vote_answers WHERE vote_id = ?") + where, all).toInt();
    };
    EXPECT_EQ(commit(ann, ann.Id(), "A"), 409) << "not started yet";
    ASSERT_EQ(chairman.web->Post(QStringLiteral("Meeting.ChangeVoteStatusObj"), {QJsonObject{{"mid", 1001}, {"voteid", vote}, {"status", 2}}}).status, 200);

    // Ann claims Bob's id and invented ones: every ballot is hers, under her roster name.
    EXPECT_EQ(commit(ann, bob.Id(), "A"), 200);
    EXPECT_EQ(commit(ann, 999999, "B"), 200);
    // Ann has committed twice under two different claimed ids, and one row under her real id
    // remains, holding the later answer.
    EXPECT_EQ(ballots(QStringLiteral(" AND meet_buddy_id = ?"), {ann.Id()}), 1) << "a second commit replaced her first";
    EXPECT_EQ(ballots(QStringLiteral(" AND select_answer = 'B' AND nickname = 'Ann'")), 1);
    EXPECT_EQ(ballots(QString()), 1) << "nothing under Bob's or an invented id";

    // A stranger who never joined votes nothing.
    std::unique_ptr<WebCaller> stranger = Web();
    // The stranger's session was never opened and belongs to no participant, so the answer is 403,
    // not the 409 that a participant gets for a vote that is not open.
    EXPECT_EQ(stranger->Post(QStringLiteral("Meeting.CommitVote"),
                  {QJsonObject{{"m_MeetingID", 1001}, {"m_VoteID", vote}, {"m_MeetBuddyID", 424242}, {"m_NewResult", QJsonArray{}}}}).status, 403);

    ASSERT_EQ(chairman.web->Post(QStringLiteral("Meeting.ChangeVoteStatusObj"), {QJsonObject{{"mid", 1001}, {"voteid", vote}, {"status", 3}}}).status, 200);
    // The wizards commit what they hold when the end reaches them: a first
    // ballot right after the end counts, a changed one does not.
    EXPECT_EQ(commit(bob, bob.Id(), "A"), 200);
    // Bob had no ballot when the vote ended, and his first one was taken; Ann had one, so hers is
    // refused although it comes at the same moment.
    EXPECT_EQ(commit(ann, ann.Id(), "A"), 409) << "Ann already voted: the end froze her ballot";
    EXPECT_EQ(ballots(QStringLiteral(" AND meet_buddy_id = ? AND select_answer = 'B'"), {ann.Id()}), 1);
    // Long after the end, nothing: an ended vote whose end is old.
    QSqlQuery age(m_db);
    // Moves the stored end 3600 into the past instead of waiting for it. The server has to read
    // the end from the database for this to have an effect.
    ASSERT_TRUE(age.exec(QStringLiteral("UPDATE votes SET ended_at = ended_at - 3600 WHERE id = %1").arg(vote)));
    Member late = Join("1001", "Late");
    EXPECT_EQ(commit(late, late.Id(), "A"), 409);
    // Ann's and Bob's ballots are there, and the late one left nothing. With one question in this
    // vote, rows and ballots are the same number.
    EXPECT_EQ(ballots(QString()), 2);
}

// A ballot holds one answer per question of its vote, each within the
// question's options; anything else is refused whole, and the results page
// counts ballots, never rows.
TEST_F(MeetingdAuthorityTest, ABallotHoldsOneAnswerPerQuestionWithinItsOptions)
{
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    Member ann = Join("1001", "Ann");
    // The demo vote: single choice (3 options), multiple choice (4), open answer.
    const qint64 vote = Scalar(QStringLiteral("SELECT id FROM votes WHERE meeting_id = 1001 AND title = 'Demo vote'")).toLongLong();
    ASSERT_GT(vote, 0);
    // Sorted by position, so themes[0] is the single choice, themes[1] the multiple choice and
    // themes[2] the open answer; the cases below rely on these places.
    QList<qint64> themes;
    QSqlQuery query(m_db);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT id FROM vote_questions WHERE vote_id = %1 ORDER BY position").arg(vote)));
    while (query.next())
        themes.append(query.value(0).toLongLong());
    ASSERT_EQ(themes.size(), 3);
    // A second vote in the same meeting, which supplies a question id that exists but does not
    // belong to the vote being answered.
    const qint64 otherVote = chairman.web->Post(QStringLiteral("Vote.AddVote"), {VoteInfo("Other")}).body.toLongLong();
    const qint64 otherTheme = Scalar(QStringLiteral("SELECT id FROM vote_questions WHERE vote_id = ?"), {otherVote}).toLongLong();
    ASSERT_GT(otherTheme, 0);
    ASSERT_EQ(chairman.web->Post(QStringLiteral("Meeting.ChangeVoteStatusObj"), {QJsonObject{{"mid", 1001}, {"voteid", vote}, {"status", 2}}}).status, 200);

    const auto choice = [](qint64 theme, const QString& letters) {
        // The key "m_ThemeType " is sent with the space at its end; without it the record would
        // hold a different key.
        return QJsonObject{{"m_ThemeID", theme}, {"m_SelectAnswer", letters}, {"m_OpenAnswer", ""}, {"m_ThemeType ", 0}};
    };
    const auto open = [](qint64 theme, const QString& text) {
        return QJsonObject{{"m_ThemeID", theme}, {"m_SelectAnswer", ""}, {"m_OpenAnswer", text}, {"m_ThemeType ", 2}};
    };
    const auto commit = [&](Member& voter, const QJsonArray& answers) {
        return voter.web->Post(QStringLiteral("Meeting.CommitVote"),
            {QJsonObject{{"m_MeetingID", 1001}, {"m_VoteID", vote}, {"m_MeetBuddyID", qint64(voter.Id())}, {"m_NickName", "x"},
                {"m_NewResult", answers}}});
    };
    // Fifty equal answers to one question: each of them would be valid alone, so only the rule of
    // one answer per question can refuse them.
    QJsonArray stuffed;
    for (int i = 0; i < 50; ++i)
        stuffed.append(choice(themes[0], "A"));
    // Each case breaks one rule. The single choice has options A to C, so D is past them; the
    // multiple choice has A to D, so in "AE" the A is valid and the E is not, and the whole ballot
    // must go.
    const struct {
        const char* what;
        QJsonArray answers;
    } refused[] = {
        {"fifty answers to one question", stuffed},
        {"one question answered twice", {choice(themes[0], "A"), choice(themes[0], "B")}},
        {"several letters to a single choice", {choice(themes[0], "ABC")}},
        {"a letter past the options", {choice(themes[0], "D")}},
        {"a repeated letter of a multiple choice", {choice(themes[1], "AA")}},
        {"a multiple choice past its options", {choice(themes[1], "AE")}},
        {"a lower-case letter", {choice(themes[1], "a")}},
        {"another vote's question", {choice(otherTheme, "A")}},
        {"no question", {choice(0, "A")}},
        {"an answer that is no record", {QJsonValue("A")}},
    };
    for (const auto& c : refused) {
        // Ann has no ballot yet at this point, so an unchanged snapshot also shows that no valid
        // part of a refused ballot was kept.
        const QString before = Snapshot();
        const WebReply reply = commit(ann, c.answers);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body.constData();
        EXPECT_EQ(Snapshot(), before) << c.what << " changed the database";
    }

    // What the answering wizard sends: every question once, letters of its options.
    const QString essay(300000, u'x');
    // The letters of a multiple choice need not be in order: "DA" is accepted, and the query
    // further down finds it stored as it was sent.
    EXPECT_EQ(commit(ann, {choice(themes[0], "B"), choice(themes[1], "DA"), open(themes[2], essay)}).status, 200);
    // One ballot, but three rows, one for each question. The results page must not take these rows
    // for voters.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM vote_answers WHERE vote_id = ?"), {vote}).toInt(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LENGTH(open_answer) FROM vote_answers WHERE theme_id = ?"), {themes[2]}).toInt(), 4000)
        << "an open answer is cut as a question is";
    // A question left without a letter, and one left out (the end reached the wizard first).
    EXPECT_EQ(commit(chairman, {choice(themes[0], "")}).status, 200);
    // A refused ballot keeps the earlier one.
    EXPECT_EQ(commit(ann, {choice(themes[0], "AB")}).status, 400);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT select_answer FROM vote_answers WHERE theme_id = ? AND nickname = 'Ann'"), {themes[1]}).toString(), "DA");

    ASSERT_EQ(chairman.web->Post(QStringLiteral("Meeting.ChangeVoteStatusObj"), {QJsonObject{{"mid", 1001}, {"voteid", vote}, {"status", 3}}}).status, 200);
    // A manager of its own without cookies, so the results page is fetched with no session at all.
    QNetworkAccessManager network;
    QNetworkReply* page = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/QPX/VoteResult.swf?VoteID=%2").arg(m_meetingd.HttpPort()).arg(vote))));
    const WebReply results = WebCaller::Finish(page);
    ASSERT_EQ(results.status, 200);
    // Ann and the chairman. Ann's three rows alone would already give a higher number if rows were
    // counted.
    EXPECT_TRUE(results.body.contains("Ballots: 2")) << results.body.constData();
    const QRegularExpression share(QStringLiteral("width:(\\d+)%"));
    // Shares are taken from the ballots, so an option chosen on each of them reaches 100 and no
    // bar goes beyond it.
    for (auto match = share.globalMatch(QString::fromUtf8(results.body)); match.hasNext();)
        EXPECT_LE(match.next().captured(1).toInt(), 100) << results.body.constData();
}

// ---- uploads ------------------------------------------------------------------------------

// Files are stored only for a participant of the meeting the upload names,
// and only of a kind its features turn on; a refusal stores nothing.
TEST_F(MeetingdAuthorityTest, UploadsComeOnlyFromParticipantsOfTheMeetingTheyName)
{
    std::unique_ptr<WebCaller> stranger = Web();
    // Gives the stranger a session that has asked about meeting 1001 without joining it, so what
    // is refused later is the missing participant and not a missing cookie.
    ASSERT_EQ(stranger->Post(QStringLiteral("Config.GetConfig"), {"1001"}).status, 200);
    Member other = Join("1002", "Other");
    Member plain = Join("1003", "Plain");
    Member ann = Join("1001", "Ann");
    const QString uploads = m_dir.filePath(QStringLiteral("meetingd-data/uploads"));
    // Counts directories as well as files, so a folder left behind by a half-done upload shows up.
    // A meeting directory that does not exist counts as 0.
    const auto filesIn = [&](int meetingId) {
        return QDir(uploads + QStringLiteral("/%1").arg(meetingId)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    // Besides strangers the list has a participant of 1003 uploading into his own meeting, where
    // both kinds of file are turned off: taking part is needed but is not enough.
    const struct {
        const char* what;
        WebCaller* caller;
        int meetingId;
        QByteArray conversion;
    } refused[] = {
        {"a session that never joined", stranger.get(), 1001, "0"},
        {"a session that never joined, into a meeting without shared files", stranger.get(), 1003, "0"},
        {"another meeting's participant", other.web.get(), 1001, "0"},
        {"another meeting's participant, a document", other.web.get(), 1001, "1"},
        {"a participant, into his meeting without shared files", plain.web.get(), 1003, "0"},
        {"a participant, a document into his meeting without a whiteboard", plain.web.get(), 1003, "1"},
    };
    for (const auto& c : refused) {
        const QString before = Snapshot();
        const WebReply reply = c.caller->UploadSharedFile(c.meetingId, QStringLiteral("flood.txt"), QByteArray(4096, 'x'), c.conversion);
        EXPECT_EQ(reply.status, 403) << c.what << ": " << reply.body.constData();
        EXPECT_EQ(Snapshot(), before) << c.what;
        // The snapshot covers the files table and this the disk; a refusal must leave neither a
        // row nor stored data.
        EXPECT_EQ(filesIn(c.meetingId), 0) << c.what << ": a file was kept";
    }
    const WebReply own = ann.web->UploadSharedFile(1001, QStringLiteral("plan.txt"), "plan");
    EXPECT_EQ(own.status, 200) << own.body.constData();
    // The same call from a participant of 1001 goes through, so the refusals above were not caused
    // by the form of the request.
    EXPECT_EQ(filesIn(1001), 1);
}

// ---- downloads ----------------------------------------------------------------------------

// A meeting's recordings and shared files go to its participants and its
// accounts' sessions only; the player page gives its video a signed address;
// documents' pages stay public, as the whiteboard's browser engine fetches
// them without a session.
TEST_F(MeetingdAuthorityTest, ARecordingOrSharedFileGoesOnlyToItsMeeting)
{
    const QString uploads = m_dir.filePath(QStringLiteral("meetingd-data/uploads"));
    // QFile does not create directories, so the deepest one is made first; the recording goes into
    // its parent.
    ASSERT_TRUE(QDir().mkpath(uploads + QStringLiteral("/1001/doc9")));
    // Puts files where the server serves them from, without an upload. An ASSERT inside a lambda
    // leaves only the lambda, so a failed write shows and the test carries on.
    const auto write = [&](const QString& relative, const QByteArray& data) {
        QFile file(uploads + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    // Record 2 is meeting 1002's "Product demo".
    write(QStringLiteral("record-2.mp4"), "movie of 1002");
    write(QStringLiteral("1001/doc9/1.png"), "page one");

    std::unique_ptr<WebCaller> stranger = Web();
    stranger->OpenSession();
    Member attendee = Join("1001", "Attendee");
    Member live = Join("1002", "Live");
    // This caller only logs in and never joins, which separates the access of an account from that
    // of a participant.
    std::unique_ptr<WebCaller> account = Web();
    ASSERT_EQ(account->Post(QStringLiteral("LoginMeeting.UserLogin"), {"test", "test123", "www"}).status, 200);

    const QString recording = QStringLiteral("/uploads/record-2.mp4");
    // Each Web() makes a new caller with an empty cookie jar, so this request carries no session
    // at all; the next line tries one that exists but never joined.
    EXPECT_EQ(Web()->Get(recording).status, 403) << "no cookie";
    EXPECT_EQ(stranger->Get(recording).status, 403) << "a session that never joined";
    EXPECT_EQ(attendee.web->Get(recording).status, 403) << "another meeting's participant";
    const WebReply own = live.web->Get(recording);
    EXPECT_EQ(own.status, 200);
    EXPECT_EQ(own.body, "movie of 1002");
    EXPECT_EQ(account->Get(recording).status, 200) << "a session logged in to one of the meeting's accounts";

    // The player page: for the meeting's own, with its video's address signed.
    const QString player = QStringLiteral("/static/flex/VODPlayer.swf?recordid=2&meetingid=1002");
    EXPECT_EQ(attendee.web->Get(player).status, 403);
    EXPECT_EQ(Web()->Get(player).status, 403);
    const WebReply page = live.web->Get(player);
    ASSERT_EQ(page.status, 200);
    // Takes the video's address with its whole query out of the page, for record 2 only; without a
    // query the pattern does not match and the test stops.
    const QRegularExpression source(QStringLiteral("src=\"(/uploads/record-2\\.mp4\\?[^\"]+)\""));
    const QRegularExpressionMatch found = source.match(QString::fromUtf8(page.body));
    ASSERT_TRUE(found.hasMatch()) << page.body.constData();
    // In an HTML attribute the ampersand is written as an entity; it has to be turned back before
    // the address can be requested.
    const QString signedAddress = found.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&"));
    EXPECT_EQ(Web()->Get(signedAddress).body, "movie of 1002") << "the player's video needs no session";
    // The file name changes while expiry and signature stay, so a 403 here shows that the
    // signature covers the name.
    EXPECT_EQ(Web()->Get(QString(signedAddress).replace(QLatin1String("record-2"), QLatin1String("record-1"))).status, 403)
        << "a signature for one recording opens another";
    QString tampered = signedAddress;
    // Swaps the last character for a digit it is not: a 0 becomes 1 and anything else becomes 0,
    // so the address is changed in each case.
    tampered[tampered.size() - 1] = tampered.endsWith(u'0') ? u'1' : u'0';
    EXPECT_EQ(Web()->Get(tampered).status, 403);
    const QRegularExpression expires(QStringLiteral("expires=(\\d+)"));
    const qint64 until = expires.match(signedAddress).captured(1).toLongLong();
    // Moves the expiry later by 3600 and leaves the signature as it was. If the time were not
    // signed, anybody holding an address could keep it open for as long as he likes.
    EXPECT_EQ(Web()->Get(QString(signedAddress).replace(QString::number(until), QString::number(until + 3600))).status, 403)
        << "a signature lengthened";

    // A shared file of 1001: its participants only. A document's page: anybody.
    const WebReply stored = attendee.web->UploadSharedFile(1001, QStringLiteral("minutes.txt"), "the minutes");
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    // The first field of the upload's answer is the path without its leading slash.
    const QString shared = u'/' + QString::fromUtf8(stored.body.split('|').value(0));
    EXPECT_EQ(stranger->Get(shared).status, 403);
    EXPECT_EQ(live.web->Get(shared).status, 403);
    EXPECT_EQ(Web()->Get(shared).status, 403);
    EXPECT_EQ(attendee.web->Get(shared).body, "the minutes");
    // The account logged in above also gets in here, although it is not taking part in the
    // meeting.
    EXPECT_EQ(account->Get(shared).status, 200);
    EXPECT_EQ(Web()->Get(QStringLiteral("/uploads/1001/doc9/1.png")).body, "page one");
}

// ---- roles, accounts, admission ---------------------------------------------------------

TEST_F(MeetingdAuthorityTest, ASelfTypedRoleGetsTheServersRole)
{
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    Member watcher = Join("1001", "Watcher");
    // Three user types a client might claim for itself in its connect; each must end up as an
    // ordinary attendee.
    for (int claimed : {1, 3, 7}) {
        SCOPED_TRACE(claimed);
        Member claimer = Join("1001", "Claimer", claimed);
        // The roster says attendee.
        RtmpCommand userIn;
        // The watcher's notice shows the role as the server passes it on, which is what the other
        // clients go by.
        ASSERT_TRUE(watcher.media->WaitFor("ClientFunc_UserIn", userIn));
        EXPECT_EQ(userIn.arguments[0]["m_UserType"].AsInt(), 0);
        // And a chairman's-or-right holder's call goes to nobody.
        ASSERT_TRUE(claimer.media->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ClearQA", 0, 0})));
        // The claimer's call itself goes out, and the refusal is seen only in the watcher hearing
        // nothing within 500 ms.
        EXPECT_FALSE(watcher.media->Receives("ClientFunc_ClearQA", 500));
        claimer.media.reset();
        // Waits for the leave before the next round, so that round starts with the notices of the
        // last claimer used up.
        ASSERT_TRUE(watcher.media->WaitFor("ClientFunc_UserOut", userIn));
    }
    // The roster's chairman still may.
    ASSERT_TRUE(chairman.media->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ClearQA", 0, 0})));
    // Proves that this call does reach the watcher when the real chairman makes it; without this
    // the silence above could mean that it is never relayed.
    EXPECT_TRUE(watcher.media->Receives("ClientFunc_ClearQA", 5000));
}

TEST_F(MeetingdAuthorityTest, SameAccountKickOutOnlyBetweenConnectionsOfOneVerifiedAccount)
{
    // Ann logs in as "alice" and joins under her account id.
    std::unique_ptr<WebCaller> annWeb = Web();
    const WebReply login = annWeb->Post(QStringLiteral("LoginMeeting.UserLogin"), {"alice", "alice123", "www"});
    ASSERT_EQ(login.status, 200);
    // The user id comes as text inside the record, hence toString before toUInt. A missing field
    // gives 0, which the next assertion stops before anybody joins with it.
    const uint32_t alice = QJsonDocument::fromJson("[" + login.body + "]").array().at(0).toObject().value("userid").toString().toUInt();
    ASSERT_GT(alice, 0u);
    // Moves the logged-in web client into Join, so the connection has both the account id and a
    // session that proves it.
    Member ann = Join("1001", "Ann", 0, alice, std::move(annWeb));

    // A guest claiming Alice's account id cannot throw her out.
    Member claimer = Join("1001", "Claimer", 0, alice);
    ASSERT_TRUE(claimer.media->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ChairmanKickOut", ann.Id(), 2})));
    EXPECT_FALSE(ann.media->Receives("ClientFunc_ChairmanKickOut", 800));

    // Alice's own second login may.
    std::unique_ptr<WebCaller> secondWeb = Web();
    // A second session of its own, logged in with the same account: now both connections are
    // backed by a login, and the same call has to go through.
    ASSERT_EQ(secondWeb->Post(QStringLiteral("LoginMeeting.UserLogin"), {"alice", "alice123", "www"}).status, 200);
    Member second = Join("1001", "Ann again", 0, alice, std::move(secondWeb));
    ASSERT_TRUE(second.media->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_ChairmanKickOut", ann.Id(), 2})));
    EXPECT_TRUE(ann.media->Receives("ClientFunc_ChairmanKickOut", 5000));
}

TEST_F(MeetingdAuthorityTest, LockedAndEndedMeetingsAdmitNobodyOverRtmp)
{
    struct Case {
        int status;
        int code;
    };
    // Pairs a stored status with the code the refusal has to carry: status 1 answers 10 and status
    // 2 answers 12.
    for (const Case& c : {Case{1, 10}, Case{2, 12}}) {
        SCOPED_TRACE(c.status);
        QSqlQuery query(m_db);
        // Changed directly in the database while the server runs, so the refusal shows that the
        // status is looked at when somebody connects and not only at the start.
        ASSERT_TRUE(query.exec(QStringLiteral("UPDATE meetings SET status = %1 WHERE id = 1002").arg(c.status)));
        TestParticipant p(m_meetingd.RtmpPort(), "1002", "Ann");
        RtmpCommand reply;
        EXPECT_FALSE(p.Connect(&reply));
        // Without any arguments in the reply the value is -1, which matches neither code, so a
        // connection that just breaks does not pass as a refusal.
        EXPECT_EQ(reply.arguments.empty() ? -1 : reply.arguments[0]["application"].AsInt(), c.code);
    }
    QSqlQuery reopen(m_db);
    ASSERT_TRUE(reopen.exec(QStringLiteral("UPDATE meetings SET status = 0 WHERE id = 1002")));
    TestParticipant p(m_meetingd.RtmpPort(), "1002", "Ann");
    // The same name gets into the same meeting once the status is 0 again, so nothing but the
    // status was in the way.
    EXPECT_TRUE(p.ConnectAndJoin());
}

TEST_F(MeetingdAuthorityTest, AMeetingIdNamesOneRoomHoweverItIsWritten)
{
    Member chairman = Join("1001", "Chair");
    TakeChair(chairman, 1001);
    for (const char* alias : {"01001", "001001"}) {
        SCOPED_TRACE(alias);
        TestParticipant p(m_meetingd.RtmpPort(), alias, "Alias");
        ASSERT_TRUE(p.ConnectAndJoin());
        // The chairman's claim was made before this participant came. It can be in his list only
        // if leading zeros lead to the same room and not to a new one.
        EXPECT_TRUE(p.MsgList().HasKey("ChairmanChange")) << "the same room, under its chair";
        bool chairmanListed = false;
        // Goes through the whole list, as the place of the chairman in it is not fixed, and
        // compares ids, which two rooms would not share by way of a name.
        for (size_t i = 0; i < p.UserList().MapSize(); ++i)
            chairmanListed = chairmanListed || p.UserList()[i]["m_MeetBuddyID"].AsUInt() == chairman.Id();
        EXPECT_TRUE(chairmanListed);
    }
}

} // namespace

namespace {

// ---- password guessing ----------------------------------------------------------------------

TEST_F(MeetingdAuthorityTest, WrongPasswordsFromOneAddressAreSlowedBeforeAnyKeyDerivation)
{
    std::unique_ptr<WebCaller> guesser = Web();
    // Six wrong guesses one after the other, each waited for. That is more than the free failures,
    // so the account is being slowed when the right password comes.
    for (int i = 0; i < 6; ++i)
        guesser->Post(QStringLiteral("LoginMeeting.UserLogin"), {"test", QStringLiteral("guess%1").arg(i), "www"});
    // Now even the right password waits its turn: a storm costs the server nothing.
    const WebReply login = guesser->Post(QStringLiteral("LoginMeeting.UserLogin"), {"test", "test123", "www"});
    // Refusing the right password as well is needed: if it got through, the difference between the
    // two answers would tell a guesser that he had found it.
    EXPECT_EQ(login.status, 429) << login.body.toStdString();
    EXPECT_TRUE(login.body.contains("try again")) << login.body.toStdString();

    // A new session from the same address, for the chair of a meeting, whose wrong tries must be
    // slowed just as logins are. A fresh cookie does not start the count anew.
    std::unique_ptr<WebCaller> chairGuesser = Web();
    for (int i = 0; i < 6; ++i)
        chairGuesser->Post(QStringLiteral("Meeting.RequestChairman"), {QJsonObject{{"MeetingID", 1002}, {"pwd", QStringLiteral("%1").arg(i)}}});
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("chair123", QCryptographicHash::Md5).toHex());
    EXPECT_EQ(chairGuesser->Post(QStringLiteral("Meeting.RequestChairman"), {QJsonObject{{"MeetingID", 1002}, {"pwd", digest}}}).status, 429);
}

TEST_F(MeetingdAuthorityTest, PasswordChecksRunBesideTheRelayAndAnswerWhenTheirKeyIsDerived)
{
    SlowAccount(QStringLiteral("bob"));
    Member ann = Join("1001", "Ann");
    Member bea = Join("1001", "Bea");
    std::unique_ptr<WebCaller> right = Web();
    std::unique_ptr<WebCaller> wrong = Web();
    std::unique_ptr<WebCaller> chair = Web();
    // Both logins are sent before either is waited for, one with the right password and one with a
    // wrong one, so that two checks are under way together.
    QNetworkReply* rightLogin = right->Send(QStringLiteral("LoginMeeting.UserLogin"), {"bob", kSlowPassword, "www"});
    QNetworkReply* wrongLogin = wrong->Send(QStringLiteral("LoginMeeting.UserLogin"), {"bob", "not-it", "www"});
    // Send only queues the request, and nothing leaves until an event loop runs. Without this wait
    // the cheap call below could reach the server first, and the test would show nothing.
    WebCaller::WaitSent(rightLogin);
    WebCaller::WaitSent(wrongLogin);

    // Both keys are being derived: the event loop answers a cheap call and relays meanwhile.
    EXPECT_EQ(ann.web->Post(QStringLiteral("Config.getversion"), {20131204, 1}).status, 200);
    ASSERT_TRUE(ann.media->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bea.Id(), "x"})));
    RtmpCommand feedback;
    EXPECT_TRUE(bea.media->WaitFor("ClientFunc_FeedBack", feedback));
    EXPECT_FALSE(rightLogin->isFinished()) << "the cheap call waited for a key derivation";
    EXPECT_FALSE(wrongLogin->isFinished()) << "the cheap call waited for a key derivation";

    const WebReply accepted = WebCaller::Finish(rightLogin);
    ASSERT_EQ(accepted.status, 200) << accepted.body.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson("[" + accepted.body + "]").array().at(0).toObject().value("nickname").toString(), "Bob");
    EXPECT_FALSE(right->Session().empty());
    // GetMeetingGrid is refused to sessions without a login, so a 200 shows that the login was
    // entered into the session although its answer came late.
    EXPECT_EQ(right->Post(QStringLiteral("Meeting.GetMeetingGrid"), {QJsonObject{}, QJsonObject{}}).status, 200)
        << "the late answer's session is logged in";
    const WebReply refused = WebCaller::Finish(wrongLogin);
    EXPECT_EQ(refused.status, 200);
    // A wrong password is not an HTTP error: the call answers 200 with the body "false". The burst
    // test counts its checked guesses by this.
    EXPECT_EQ(refused.body, "false");

    // The chair password is checked the same way, and still grants its session the chair.
    Scalar(QStringLiteral("UPDATE meetings SET chair_hash = (SELECT password_hash FROM accounts WHERE username = 'bob') WHERE id = 1002"));
    // The account's hash, now standing as the chair's, was made from the password itself, but the
    // request carries its MD5 digest. The check therefore takes its full time and then fails, so
    // "0" is expected.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(kSlowPassword, QCryptographicHash::Md5).toHex());
    QNetworkReply* chairRequest = chair->Send(QStringLiteral("Meeting.RequestChairman"), {QJsonObject{{"MeetingID", 1002}, {"pwd", digest}}});
    WebCaller::WaitSent(chairRequest);
    EXPECT_EQ(ann.web->Post(QStringLiteral("Config.getversion"), {20131204, 1}).status, 200);
    // The chair's check is as slow as a login, and the loop must have answered the other call
    // while it was still going on.
    EXPECT_FALSE(chairRequest->isFinished()) << "the cheap call waited for a key derivation";
    EXPECT_EQ(WebCaller::Finish(chairRequest).body, "0") << "the chair hash is of the digest, not of the password";
}

TEST_F(MeetingdAuthorityTest, AParallelBurstOfWrongLoginsGetsNoMoreKeyDerivationsThanTheFreeFailures)
{
    SlowAccount(QStringLiteral("bob"));
    constexpr int kBurst = 10;
    // Kept until the end of the test, because each caller's network manager is needed by its
    // reply. All of them come from one address, so they share one throttle while their sessions
    // differ.
    std::vector<std::unique_ptr<WebCaller>> guessers;
    std::vector<QNetworkReply*> replies;
    for (int i = 0; i < kBurst; ++i) {
        guessers.push_back(Web());
        // Nothing is waited for here; the first Finish below runs the event loop, and all ten
        // requests then go out together.
        replies.push_back(guessers.back()->Send(QStringLiteral("LoginMeeting.UserLogin"), {"bob", QStringLiteral("guess%1").arg(i), "www"}));
    }
    int derived = 0;
    int slowed = 0;
    for (QNetworkReply* reply : replies) {
        const WebReply answer = WebCaller::Finish(reply);
        // A guess that was really checked answers 200 and "false", one that was held back 429. The
        // comparison adds 1 or 0.
        derived += answer.status == 200 && answer.body == "false";
        slowed += answer.status == 429;
    }
    // Three free failures per address and account, whether the guesses come one after the other or at once.
    EXPECT_EQ(derived + slowed, kBurst);
    // Had the failures been counted only when a check ends, all ten would have started before the
    // first was counted. At least one has to be checked, or a server refusing every login would
    // pass.
    EXPECT_LE(derived, 3);
    EXPECT_GE(derived, 1);
}

TEST_F(MeetingdAuthorityTest, AFullPoolOfPasswordChecksAnswersBusyAndTheLoopAnswersOthers)
{
    // Each guess from an address and for an account of its own, so that no
    // throttle stops it: only the bound of the checks under way does.
    constexpr int kGuesses = 24;
    QSqlQuery insert(m_db);
    for (int i = 0; i < kGuesses; ++i) {
        // An account for each guess, so that the limit per account is not reached. They share one
        // hash, since making a slow one for each would take far too long.
        insert.prepare(QStringLiteral("INSERT INTO accounts (username, password_hash, nickname, realname, companyid)"
                                      " VALUES (?, ?, 'Slow', 'Slow', 'www')"));
        insert.addBindValue(QStringLiteral("slow%1").arg(i));
        insert.addBindValue(SlowHash());
        ASSERT_TRUE(insert.exec());
    }
    std::vector<std::unique_ptr<RawRequest>> guesses;
    for (int i = 0; i < kGuesses; ++i) {
        // Written out by hand, with %22 for the quotation marks: the first guess sends the user
        // "slow0", a wrong password and the company "www".
        const QByteArray body = "0=%22slow" + QByteArray::number(i) + "%22&1=%22wrong%22&2=%22www%22";
        // Addresses ending in 10 to 33, one for each guess, so that the limit per address is not
        // reached either. The request is sent before the next one is built, and the connection
        // stays open for its answer.
        guesses.push_back(std::make_unique<RawRequest>(m_meetingd.HttpPort(), QStringLiteral("127.0.0.%1").arg(10 + i),
            "POST /amfphp/json.php/LoginMeeting.UserLogin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
        ASSERT_TRUE(guesses.back()->IsOpen()) << "127.0.0." << 10 + i;
    }
    // Asked while the slow checks fill the pool, so a 200 shows that the loop itself is free.
    EXPECT_EQ(Web()->Post(QStringLiteral("Config.getversion"), {20131204, 1}).status, 200) << "the loop answers beside a full pool";
    // Two threads and sixteen waiting; the rest are told at once (the others
    // take seconds each, and are not waited for).
    constexpr int kBusy = kGuesses - 18;
    int busy = 0;
    // With 24 guesses and room for 18, 6 must be turned away. Read gives back what it has gathered
    // so far, so each round counts from zero and still finds the refusals of earlier rounds. A
    // round takes up to 24 times 10 ms, which limits the whole wait to about 24 s.
    for (int round = 0; round < 100 && busy < kBusy; ++round) {
        busy = 0;
        for (const auto& guess : guesses) {
            const QByteArray answer = guess->Read(10);
            busy += answer.startsWith("HTTP/1.1 503") && answer.contains("busy");
        }
    }
    // Exactly 6: fewer would mean that more checks were let in than the pool may hold, or that a
    // refusal had to wait for a slow one.
    EXPECT_EQ(busy, kBusy);
}

} // namespace

// meetingd under hostile load, as the built program runs: what one client
// (or one address) may hold of the server is a bounded share that ends, and
// everybody else is served meanwhile. Callers of other addresses come from
// 127.0.0.x; all traffic stays on loopback and every wait is bounded.

#include "LoopbackSource.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QCryptographicHash>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "meetingd_hostile_load_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// A line of /proc/<pid>/status in KiB ("VmHWM:" peak resident, "VmRSS:" resident now).
qint64 StatusKiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A sanitizer's server keeps freed memory in quarantine: its resident size
// says nothing about the server's own bounds.
bool Instrumented()
{
    return qEnvironmentVariableIsSet("ASAN_OPTIONS") || qEnvironmentVariableIsSet("TSAN_OPTIONS");
}

// Downloads one address may have under way at once.
constexpr int DownloadsPerAddress = 8;

class MeetingdHostileLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { m_meetingd.Stop(); }

    bool Start(const QStringList& arguments)
    {
        m_meetingd.SetArguments(arguments);
        QString output;
        const bool started = m_meetingd.Start(&output);
        if (!started)
            ADD_FAILURE() << output.toStdString();
        return started;
    }

    // A participant whose connection comes from 127.0.0.n; connected, not joined.
    std::unique_ptr<TestParticipant> ConnectedFrom(int n, const std::string& meeting, const std::string& name, bool* accepted)
    {
        auto participant = std::make_unique<TestParticipant>(m_meetingd.RtmpPort(), meeting, name);
        const int fd = ConnectFrom(LoopbackAddress(n), m_meetingd.RtmpPort());
        *accepted = fd >= 0 && participant->Connection().Attach(fd, 5000) && participant->Connect();
        return participant;
    }

    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
};

// ---- half-way joins ------------------------------------------------------------------------

// A stranger connects 64 times from one address and never asks for presence, but beats.
TEST_F(MeetingdHostileLoadTest, HalfWayJoinsOfOneAddressHoldNobodyElseOff)
{
    ASSERT_TRUE(Start({}));
    std::vector<std::unique_ptr<TestParticipant>> halfway;
    for (int i = 0; i < 64; ++i) {
        bool accepted = false;
        halfway.push_back(ConnectedFrom(2, "1001", "Halfway", &accepted));
        EXPECT_TRUE(accepted) << "connect " << i;
        halfway.back()->Call("ServerFunc_Heart", CallParameters({}));
    }
    // Others join at once, to this meeting and to another.
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    RtmpCommand refusal;
    EXPECT_TRUE(ann.Connect(&refusal) && ann.Join())
        << "refused with " << (refusal.arguments.empty() ? -1 : refusal.arguments[0]["application"].AsInt());
    TestParticipant bob(m_meetingd.RtmpPort(), "1002", "Bob");
    EXPECT_TRUE(bob.ConnectAndJoin());
    // The stranger's address holds a bounded share of joins under way.
    int held = 0;
    for (auto& participant : halfway)
        held += participant->IsDropped(10) ? 0 : 1;
    EXPECT_LE(held, 32) << "half-way joins held from one address";
}

TEST_F(MeetingdHostileLoadTest, AJoinThatNeverAsksForPresenceIsClosedWhateverItSends)
{
    ASSERT_TRUE(Start({"--presence-timeout", "2"}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    ASSERT_TRUE(ann.ConnectAndJoin());
    std::vector<std::unique_ptr<TestParticipant>> halfway;
    for (int i = 0; i < 4; ++i) {
        bool accepted = false;
        halfway.push_back(ConnectedFrom(2, "1001", "Halfway", &accepted));
        ASSERT_TRUE(accepted);
    }
    // Heartbeats and whiteboard requests do not keep it.
    const auto end = Clock::now() + std::chrono::milliseconds(3500);
    while (Clock::now() < end) {
        for (auto& participant : halfway) {
            participant->Call("ServerFunc_Heart", CallParameters({}));
            participant->Call("ServerFunc_WBRequestDocs", CallParameters({0}));
        }
        ann.Call("ServerFunc_Heart", CallParameters({}));
        QThread::msleep(250);
    }
    int open = 0;
    for (auto& participant : halfway)
        open += participant->IsDropped(1000) ? 0 : 1;
    EXPECT_EQ(open, 0) << "half-way joins left open past the presence time-out";
    EXPECT_FALSE(ann.IsDropped(100)) << "an admitted participant is never taken for a half-way join";
}

// ---- drawings ----------------------------------------------------------------------------

TEST_F(MeetingdHostileLoadTest, DrawingsGoOnlyToParticipantsInBoundedPieces)
{
    ASSERT_TRUE(Start({}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    TestParticipant bea(m_meetingd.RtmpPort(), "1001", "Bea");
    ASSERT_TRUE(ann.ConnectAndJoin() && bea.ConnectAndJoin());
    // More drawings of 200 KiB than a meeting keeps.
    const std::string ink(200 * 1024, 'i');
    constexpr int kDrawn = 120;
    for (int n = 0; n < kDrawn; ++n) {
        AMFVariant change = AMFVariant::MakeObject();
        change["eventType"] = "shapeAdd";
        change["m_FileID"] = 0;
        change["m_curPageNum"] = 1;
        change["shapeID"] = "s" + std::to_string(n);
        change["n"] = n;
        change["ink"] = ink;
        ASSERT_TRUE(ann.Call("ServerFunc_WBChange", CallParameters({change})));
        RtmpCommand drawn;
        ASSERT_TRUE(bea.WaitFor("ClientFunc_SharpsChange", drawn)) << n;
    }

    // Connections that only connect ask for the drawings again and again: they get none.
    std::vector<std::unique_ptr<TestParticipant>> strangers;
    for (int i = 0; i < 6; ++i) {
        bool accepted = false;
        strangers.push_back(ConnectedFrom(2, "1001", "Stranger", &accepted));
        EXPECT_TRUE(accepted);
        for (int k = 0; k < 5; ++k)
            strangers.back()->Call("ServerFunc_WBRequestSharps", CallParameters({0}));
    }
    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bea.Id(), "x"})));
    RtmpCommand feedback;
    EXPECT_TRUE(bea.WaitFor("ClientFunc_FeedBack", feedback, 2000));
    for (auto& stranger : strangers)
        EXPECT_FALSE(stranger->Receives("ClientFunc_SharpsChangeAll", 200)) << "drawings sent to a connection not admitted";

    // A participant gets the kept drawings in order, in pieces far below a message's bound, while the relay goes on.
    TestParticipant cy(m_meetingd.RtmpPort(), "1001", "Cy");
    ASSERT_TRUE(cy.ConnectAndJoin());
    ASSERT_TRUE(cy.Call("ServerFunc_WBRequestSharps", CallParameters({cy.Id()})));
    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bea.Id(), "y"})));
    EXPECT_TRUE(bea.WaitFor("ClientFunc_FeedBack", feedback, 2000));
    int received = 0;
    int pieces = 0;
    bool inOrder = true;
    RtmpCommand piece;
    while (cy.WaitFor("ClientFunc_SharpsChangeAll", piece, 2000)) {
        ++pieces;
        const AMFVariant& changes = piece.arguments.empty() ? AMFVariant::Null() : piece.arguments[0];
        for (unsigned i = 0; i < changes.MapSize(); ++i)
            inOrder = inOrder && changes[i]["n"].AsInt() == received++;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_GT(pieces, 1);
    EXPECT_GT(received, 40) << "drawings kept";
    EXPECT_LE(received * 200 * 1024, 16 * 1024 * 1024) << "the meeting's drawings are bounded in all";
    EXPECT_LT(received, kDrawn);
}

// ---- downloads ---------------------------------------------------------------------------

QByteArray Get(const QByteArray& path, const QByteArray& extra = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

TEST_F(MeetingdHostileLoadTest, DownloadsAreStreamedBoundedPerAddressAndAnswerRanges)
{
    ASSERT_TRUE(Start({}));
    // A large shared file, as an upload leaves it.
    constexpr qint64 kSize = 48LL * 1024 * 1024;
    const QString folder = m_dir.filePath("meetingd-data/uploads/1001");
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray pattern(1024 * 1024, '\0');
    for (qsizetype i = 0; i < pattern.size(); ++i)
        pattern[i] = char(i % 251);
    {
        QFile file(folder + "/big.bin");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (qint64 written = 0; written < kSize; written += pattern.size())
            ASSERT_EQ(file.write(pattern), pattern.size());
    }
    const QByteArray url = "/uploads/1001/big.bin";

    // Readers that take the header and then stall: the server holds a bounded piece of each.
    const qint64 peakBefore = StatusKiB(m_meetingd.Pid(), "VmHWM:");
    std::vector<std::unique_ptr<SourcedConnection>> readers;
    int served = 0;
    int refused = 0;
    for (int i = 0; i < DownloadsPerAddress + 4; ++i) {
        readers.push_back(std::make_unique<SourcedConnection>(m_meetingd.HttpPort(), LoopbackAddress(2)));
        readers.back()->SetReceiveBuffer(4096);
        ASSERT_TRUE(readers.back()->Send(Get(url)));
        const int status = StatusOf(readers.back()->ReadHeader(5000));
        served += status == 200 ? 1 : 0;
        refused += status == 503 ? 1 : 0;
    }
    EXPECT_EQ(served, DownloadsPerAddress);
    EXPECT_EQ(refused, 4) << "downloads past the bound of one address are refused at once";
    QThread::msleep(500);
    if (!Instrumented())
        EXPECT_LT(StatusKiB(m_meetingd.Pid(), "VmHWM:") - peakBefore, 24 * 1024) << "KiB of peak memory the stalled downloads cost";

    // Another address is served meanwhile, a whole file and its ranges.
    struct Case {
        const char* range;
        int status;
        qint64 start;
        qint64 length;
        const char* contentRange;
    };
    const Case cases[] = {
        {"bytes=1000-1999", 206, 1000, 1000, "bytes 1000-1999/50331648"},
        {"bytes=-10", 206, kSize - 10, 10, "bytes 50331638-50331647/50331648"},
        {"bytes=50331640-", 206, kSize - 8, 8, "bytes 50331640-50331647/50331648"},
        {"bytes=60000000-", 416, 0, 0, "bytes */50331648"},
        {"bytes=0-1,5-6", 200, 0, kSize, nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray answer = Exchange(m_meetingd.HttpPort(), LoopbackAddress(3), Get(url, "Range: " + QByteArray(c.range) + "\r\n"), 20000);
        EXPECT_EQ(StatusOf(answer), c.status) << c.range << ": " << answer.left(300).toStdString();
        if (c.contentRange)
            EXPECT_TRUE(answer.contains("Content-Range: " + QByteArray(c.contentRange))) << c.range << ": " << answer.left(300).toStdString();
        if (c.status == 416)
            continue;
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        ASSERT_EQ(body.size(), c.length) << c.range;
        bool same = true;
        for (qint64 i = 0; i < c.length && same; i += 997)
            same = body[i] == char((c.start + i) % (1024 * 1024) % 251);
        EXPECT_TRUE(same) << c.range << ": the bytes of the file";
    }

    // A reader that goes frees its place.
    readers.front().reset();
    QThread::msleep(300);
    SourcedConnection next(m_meetingd.HttpPort(), LoopbackAddress(2));
    ASSERT_TRUE(next.Send(Get(url, "Range: bytes=0-0\r\n")));
    EXPECT_EQ(StatusOf(next.ReadHeader(5000)), 206);
}

// ---- request bodies ------------------------------------------------------------------------

TEST_F(MeetingdHostileLoadTest, EveryRequestIsJudgedBeforeItsBodyIsRead)
{
    ASSERT_TRUE(Start({}));
    struct Case {
        const char* what;
        QByteArray head;
        int status;
    };
    constexpr qint64 kBody = 300LL * 1024 * 1024;
    const QByteArray call = "POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n";
    const Case cases[] = {
        {"a request behind another in one write",
            "GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + call + "Content-Length: " + QByteArray::number(kBody) + "\r\n\r\n", 413},
        {"a request behind another with a body",
            call + "Content-Length: 14\r\n\r\n0=20131204&1=1" + call + "Content-Length: " + QByteArray::number(kBody) + "\r\n\r\n", 413},
        {"two lengths", call + "Content-Length: 5\r\nContent-Length: " + QByteArray::number(kBody) + "\r\n\r\n", 400},
        {"the same length twice", call + "Content-Length: 14\r\ncontent-length: 14\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        const qint64 peakBefore = StatusKiB(m_meetingd.Pid(), "VmHWM:");
        SourcedConnection connection(m_meetingd.HttpPort());
        ASSERT_TRUE(connection.Send(c.head)) << c.what;
        const QByteArray chunk(1024 * 1024, 'x');
        for (int i = 0; i < 120; ++i) {
            if (!connection.Send(chunk, 200))
                break;
        }
        bool closed = false;
        const QByteArray reply = connection.Read(3000, &closed);
        EXPECT_TRUE(reply.contains("HTTP/1.1 " + QByteArray::number(c.status))) << c.what << ": " << reply.left(300).toStdString();
        EXPECT_TRUE(closed) << c.what;
        if (!Instrumented())
            EXPECT_LT(StatusKiB(m_meetingd.Pid(), "VmHWM:") - peakBefore, 16 * 1024) << c.what << ": KiB of peak memory";
    }
    // Requests one behind another that are all right are all answered.
    SourcedConnection pipelined(m_meetingd.HttpPort());
    ASSERT_TRUE(pipelined.Send(call + "Content-Length: 14\r\n\r\n0=20131204&1=1GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    QByteArray both;
    for (int i = 0; i < 100 && !both.contains("remote_ip_info"); ++i)
        both += pipelined.Read(50);
    EXPECT_TRUE(both.startsWith("HTTP/1.1 200")) << both.toStdString();
    EXPECT_TRUE(both.contains("remote_ip_info")) << both.toStdString();
}

// ---- parallel uploads ----------------------------------------------------------------------

QByteArray WebCall(const QByteArray& method, const QByteArray& body)
{
    return "POST /amfphp/json.php/" + method + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The cookie ("TESSALYSESSION=...") of the web session a first call opens; empty when none came.
QByteArray SessionCookie(uint16_t port)
{
    const QByteArray answer = Exchange(port, 0, WebCall("Config.getversion", "0=20131204&1=1"));
    const qsizetype start = answer.indexOf("TESSALYSESSION=");
    return start < 0 ? QByteArray() : answer.mid(start, answer.indexOf(';', start) - start);
}

TEST_F(MeetingdHostileLoadTest, UploadsPastTheBoundOfAnAddressWaitUnreadOrAreRefused)
{
    ASSERT_TRUE(Start({}));
    const QByteArray cookie = SessionCookie(m_meetingd.HttpPort());
    ASSERT_FALSE(cookie.isEmpty());
    // Files are stored only for a participant of their meeting.
    TestParticipant uploader(m_meetingd.RtmpPort(), "1001", "Uploader");
    uploader.SetWebSession(cookie.mid(cookie.indexOf('=') + 1).toStdString());
    ASSERT_TRUE(uploader.ConnectAndJoin());
    const QByteArray head = "--b\r\nContent-Disposition: form-data; name=\"meetingid\"\r\n\r\n1001\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"conversion\"\r\n\r\n0\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"f.bin\"\r\n\r\n";
    const QByteArray tail = "\r\n--b--\r\n";
    constexpr qint64 kFile = 2 * 1024 * 1024;
    const QByteArray header = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\nCookie: "
        + cookie + "\r\nContent-Length: " + QByteArray::number(head.size() + kFile + tail.size()) + "\r\n\r\n" + head;
    const QByteArray half(kFile / 2, 'u');
    // Bodies being received: the server's open files in its spool (unnamed until whole).
    auto spooling = [&] {
        QThread::msleep(300);
        int open = 0;
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(m_meetingd.Pid()));
        for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::System | QDir::Files))
            open += descriptor.symLinkTarget().contains("/meetingd-data/spool/") ? 1 : 0;
        return open;
    };
    // Four uploads of one address receive their bodies; a fifth waits with its body unread.
    std::vector<std::unique_ptr<SourcedConnection>> uploads;
    for (int i = 0; i < 5; ++i) {
        uploads.push_back(std::make_unique<SourcedConnection>(m_meetingd.HttpPort(), LoopbackAddress(2)));
        ASSERT_TRUE(uploads.back()->Send(header + half));
    }
    EXPECT_EQ(spooling(), 4) << "uploads of one address receiving their bodies";
    // Another address is not held back by it.
    SourcedConnection other(m_meetingd.HttpPort(), LoopbackAddress(3));
    ASSERT_TRUE(other.Send(header + half + half + tail));
    EXPECT_EQ(StatusOf(other.ReadAnswer(10000)), 200);
    // Past the waiting bound of an address, an upload is refused from its header.
    std::vector<std::unique_ptr<SourcedConnection>> waiting;
    for (int i = 0; i < 31; ++i) {
        waiting.push_back(std::make_unique<SourcedConnection>(m_meetingd.HttpPort(), LoopbackAddress(2)));
        ASSERT_TRUE(waiting.back()->Send(header));
    }
    SourcedConnection over(m_meetingd.HttpPort(), LoopbackAddress(2));
    ASSERT_TRUE(over.Send(header));
    EXPECT_EQ(StatusOf(over.ReadAnswer(3000)), 503);
    waiting.clear();
    // Once one is stored the waiting one starts; every upload let in is stored whole.
    for (auto& upload : uploads)
        ASSERT_TRUE(upload->Send(half + tail, 10000));
    for (auto& upload : uploads)
        EXPECT_EQ(StatusOf(upload->ReadAnswer(15000)), 200);
    int stored = 0;
    for (const QFileInfo& file : QDir(m_dir.filePath("meetingd-data/uploads/1001")).entryInfoList(QDir::Files))
        stored += file.size() == kFile ? 1 : 0;
    EXPECT_EQ(stored, 6);
}

TEST_F(MeetingdHostileLoadTest, SigtermEndsPromptlyWithUploadsInFlight)
{
    // Bodies are received beside the event loop: stopping must not wait for
    // them, nor leave their spool behind.
    ASSERT_TRUE(Start({}));
    const QByteArray cookie = SessionCookie(m_meetingd.HttpPort());
    ASSERT_FALSE(cookie.isEmpty());
    const QByteArray header = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\nCookie: "
        + cookie + "\r\nContent-Length: " + QByteArray::number(40 * 1024 * 1024) + "\r\n\r\n";
    std::vector<std::unique_ptr<SourcedConnection>> uploads;
    for (int i = 0; i < 3; ++i) {
        uploads.push_back(std::make_unique<SourcedConnection>(m_meetingd.HttpPort()));
        ASSERT_TRUE(uploads.back()->Send(header + QByteArray(1024 * 1024, 'u')));
    }
    QThread::msleep(300);
    const auto since = Clock::now();
    EXPECT_EQ(m_meetingd.Terminate(10000), 0) << m_meetingd.Said().toStdString();
    EXPECT_LT(Clock::now() - since, std::chrono::seconds(3)) << "the stop waited for the uploads";
    for (auto& upload : uploads)
        EXPECT_TRUE(upload->IsClosedWithin(2000));
    const QDir spool(m_dir.filePath("meetingd-data/spool"));
    EXPECT_TRUE(spool.entryList(QDir::Files).isEmpty()) << spool.entryList(QDir::Files).join(' ').toStdString();
}

// ---- password guessers ----------------------------------------------------------------------

QByteArray ChairRequest(const QByteArray& digest)
{
    return WebCall("Meeting.RequestChairman", "0=" + QUrl::toPercentEncoding("{\"MeetingID\":1002,\"pwd\":\"" + digest + "\"}"));
}

QByteArray Login(const QByteArray& user, const QByteArray& password)
{
    return WebCall("LoginMeeting.UserLogin", "0=%22" + user + "%22&1=%22" + password + "%22&2=%22www%22");
}

TEST_F(MeetingdHostileLoadTest, GuessersElsewhereDoNotLockTheOwnerOut)
{
    ASSERT_TRUE(Start({}));
    const QByteArray chairDigest = QCryptographicHash::hash("chair123", QCryptographicHash::Md5).toHex();
    struct Case {
        const char* what;
        std::function<QByteArray(int)> guess;
        QByteArray right;
        QByteArray granted;  // in the right answer's body
    };
    const Case cases[] = {
        {"the chair of 1002", [](int n) { return ChairRequest(QByteArray::number(n)); }, ChairRequest(chairDigest), "\r\n\r\n1"},
        {"alice's account", [](int n) { return Login("alice", "guess" + QByteArray::number(n)); }, Login("alice", "alice123"),
            "\"nickname\""},
    };
    for (const Case& c : cases) {
        // Two guessers of other addresses, as fast as they are answered.
        std::atomic<bool> guessing = true;
        std::atomic<int> slowed = 0;
        std::atomic<int> answered = 0;
        std::vector<std::thread> guessers;
        for (int address : {2, 3}) {
            guessers.emplace_back([&, address] {
                for (int n = 0; guessing; ++n) {
                    const int status = StatusOf(Exchange(m_meetingd.HttpPort(), LoopbackAddress(address), c.guess(n)));
                    ++answered;
                    slowed += status == 429 ? 1 : 0;
                }
            });
        }
        QThread::msleep(2500);
        // The owner, from an address that has not been failing, with the right password.
        const QByteArray answer = Exchange(m_meetingd.HttpPort(), LoopbackAddress(1), c.right);
        QThread::msleep(500);
        guessing = false;
        for (auto& guesser : guessers)
            guesser.join();
        EXPECT_EQ(StatusOf(answer), 200) << c.what << ": " << answer.toStdString();
        EXPECT_TRUE(answer.contains(c.granted)) << c.what << ": " << answer.toStdString();
        // The guessers are as slow as ever: past their free failures they are told to wait.
        EXPECT_GT(slowed.load(), answered.load() / 2) << c.what << ": " << slowed << " of " << answered << " slowed";
    }
}

} // namespace

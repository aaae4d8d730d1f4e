// meetingd under faults, as the built program runs: a stall of the server
// itself, idle and hostile peers at a low descriptor limit, connection caps,
// oversized input, and an orderly stop. All traffic goes to 127.0.0.1 and
// every wait is bounded.

#include "LoopbackPort.h"
#include "MeetingdProcess.h"
#include "TestParticipant.h"
#include "TestTimeScale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "meetingd_fault_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// A plain TCP connection to 127.0.0.1, closed with the object.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
        : m_fd(ConnectLoopback(port))
    {
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Sends what fits within the time; false once the peer is gone.
    bool Send(const QByteArray& data, int timeoutMs = 2000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        qsizetype sent = 0;
        while (sent < data.size() && Clock::now() < deadline) {
            pollfd ready{m_fd, POLLOUT, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0)
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            sent += n;
        }
        return sent == data.size();
    }
    // Reads until the peer closes or the time is up; *closed tells which.
    QByteArray ReadAll(int timeoutMs, bool* closed = nullptr)
    {
        QByteArray data;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (closed)
            *closed = false;
        while (Clock::now() < deadline) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (closed)
                    *closed = true;
                break;
            }
            data.append(buffer, n);
        }
        return data;
    }
    // True when the peer ended the connection within the time.
    bool IsClosedWithin(int timeoutMs)
    {
        bool closed = false;
        ReadAll(timeoutMs, &closed);
        return closed;
    }

private:
    int m_fd = -1;
};

QByteArray HttpGet(quint16 port, const QByteArray& path, int timeoutMs = 3000)
{
    RawConnection connection(port);
    if (!connection.IsOpen() || !connection.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
        return {};
    return connection.ReadAll(timeoutMs);
}

// The cookie of a guest's web session ("TESSALYSESSION=..."), as a client's
// first web-service call opens it; empty when none came.
QByteArray GuestSessionCookie(quint16 port)
{
    RawConnection connection(port);
    const QByteArray body = "0=20131204&1=1";
    if (!connection.IsOpen()
        || !connection.Send("POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body))
        return {};
    const QByteArray reply = connection.ReadAll(3000);
    const qsizetype start = reply.indexOf("TESSALYSESSION=");
    if (start < 0)
        return {};
    const qsizetype end = reply.indexOf(';', start);
    return reply.mid(start, end < 0 ? -1 : end - start);
}

// CPU seconds the process has used (user and system).
double CpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// Peak resident memory of the process, in KiB.
qint64 PeakRssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A sanitizer's server keeps freed memory in quarantine and maps shadow
// memory: its resident size says nothing about the server's own bounds.
bool Instrumented()
{
    return qEnvironmentVariableIsSet("ASAN_OPTIONS") || qEnvironmentVariableIsSet("TSAN_OPTIONS");
}

// Resident anonymous memory of the process (not counting mapped files), in KiB.
qint64 AnonRssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class MeetingdFaultTest : public ::testing::Test {
protected:
    // The application object must exist before the fixture's Qt members.
    static void SetUpTestSuite() { App(); }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { m_meetingd.Stop(); }

    bool Start(const QStringList& arguments, int descriptorLimit = 0)
    {
        m_meetingd.SetArguments(arguments);
        m_meetingd.SetDescriptorLimit(descriptorLimit);
        QString output;
        const bool started = m_meetingd.Start(&output);
        if (!started)
            ADD_FAILURE() << output.toStdString();
        return started;
    }

    // Heartbeats from every participant until the time is up.
    static void BeatFor(std::vector<TestParticipant*> participants, std::chrono::milliseconds time)
    {
        const auto end = Clock::now() + time;
        while (Clock::now() < end) {
            for (TestParticipant* participant : participants)
                participant->Call("ServerFunc_Heart", CallParameters({}));
            QThread::msleep(200);
        }
    }

    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
};

// ---- a stall of the server itself ---------------------------------------------------------

TEST_F(MeetingdFaultTest, AStallOfTheServerIsNotItsClientsSilence)
{
    ASSERT_TRUE(Start({"--silence-timeout", "2"}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    TestParticipant bob(m_meetingd.RtmpPort(), "1001", "Bob");
    ASSERT_TRUE(ann.ConnectAndJoin());
    ASSERT_TRUE(bob.ConnectAndJoin());

    // Stopped for twice the silence time-out while both go on beating.
    ASSERT_EQ(::kill(pid_t(m_meetingd.Pid()), SIGSTOP), 0);
    BeatFor({&ann, &bob}, std::chrono::seconds(4));
    ASSERT_EQ(::kill(pid_t(m_meetingd.Pid()), SIGCONT), 0);
    BeatFor({&ann, &bob}, std::chrono::milliseconds(1500));

    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bob.Id(), "still here"})));
    RtmpCommand feedback;
    EXPECT_TRUE(bob.WaitFor("ClientFunc_FeedBack", feedback, 5000)) << m_meetingd.Said().toStdString();
    EXPECT_FALSE(m_meetingd.Said().contains("heartbeat stopped")) << m_meetingd.Said().toStdString();

    // Silence of the clients themselves still counts.
    EXPECT_TRUE(ann.IsDropped(6000));
}

// ---- overload ----------------------------------------------------------------------------

TEST_F(MeetingdFaultTest, AStarvedServerRefusesJoinsAndKeepsRelayingForThoseIn)
{
    ASSERT_TRUE(Start({"--overload-lag", "100"}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    TestParticipant bob(m_meetingd.RtmpPort(), "1001", "Bob");
    ASSERT_TRUE(ann.ConnectAndJoin());
    ASSERT_TRUE(bob.ConnectAndJoin());

    // The server gets a quarter of the time: 300 ms stopped, 100 ms running.
    std::atomic<bool> starving = true;
    std::thread starve([&] {
        const pid_t pid = pid_t(m_meetingd.Pid());
        const auto end = Clock::now() + std::chrono::seconds(8);
        while (starving && Clock::now() < end) {
            ::kill(pid, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid, SIGCONT);
    });
    // The guard acts on a lag that lasts (2 s), not on one slow second.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    TestParticipant late(m_meetingd.RtmpPort(), "1001", "Late");
    RtmpCommand reply;
    EXPECT_FALSE(late.Connect(&reply));
    // The busy server's own reason (50), not the full room's (3): the client tries again.
    EXPECT_EQ(reply.arguments.empty() ? -1 : reply.arguments[0]["application"].AsInt(), 50) << "the server is busy";
    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bob.Id(), "in"})));
    RtmpCommand feedback;
    EXPECT_TRUE(bob.WaitFor("ClientFunc_FeedBack", feedback, 5000));
    starving = false;
    starve.join();

    // Once the server keeps up again, joins are let in.
    bool joined = false;
    for (int attempt = 0; attempt < 20 && !joined; ++attempt) {
        TestParticipant again(m_meetingd.RtmpPort(), "1001", "Again");
        joined = again.ConnectAndJoin();
        if (!joined)
            QThread::msleep(250);
    }
    EXPECT_TRUE(joined);
}

TEST_F(MeetingdFaultTest, OneSlowSecondIsNoOverload)
{
    ASSERT_TRUE(Start({"--overload-lag", "100"}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    ASSERT_TRUE(ann.ConnectAndJoin());
    // One stop of the whole server (a swap, a busy neighbour), then it runs on.
    const pid_t pid = pid_t(m_meetingd.Pid());
    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::kill(pid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TestParticipant next(m_meetingd.RtmpPort(), "1001", "Next");
    EXPECT_TRUE(next.ConnectAndJoin()) << "a join right after one slow second is let in";
}

// ---- descriptors, idle peers and caps -----------------------------------------------------

TEST_F(MeetingdFaultTest, IdlePeersAtTheDescriptorLimitNeitherSpinNorStopTheService)
{
    ASSERT_TRUE(Start({"--http-idle-timeout", "1", "--http-header-timeout", "1", "--silence-timeout", "2"}, 64));
    // More idle peers on each port than the server has descriptors.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 80; ++i) {
        idle.push_back(std::make_unique<RawConnection>(m_meetingd.HttpPort()));
        idle.push_back(std::make_unique<RawConnection>(m_meetingd.RtmpPort()));
    }
    QThread::msleep(300);
    const double before = CpuSeconds(m_meetingd.Pid());
    QThread::msleep(2000);
    const double used = CpuSeconds(m_meetingd.Pid()) - before;
    EXPECT_LT(used, 0.5 * TestTimeScale::Factor()) << "CPU seconds in 2 s with idle peers held";

    // Idle peers are closed, and the service comes back while they are still held open.
    bool served = false;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!served && Clock::now() < deadline) {
        served = HttpGet(m_meetingd.HttpPort(), "/iplookup", 1000).contains("remote_ip_info");
        if (!served)
            QThread::msleep(200);
    }
    EXPECT_TRUE(served) << m_meetingd.Said().toStdString();
    bool joined = false;
    for (int attempt = 0; attempt < 20 && !joined; ++attempt) {
        TestParticipant tryJoin(m_meetingd.RtmpPort(), "1001", "Ann");
        joined = tryJoin.ConnectAndJoin();
        if (!joined)
            QThread::msleep(300);
    }
    EXPECT_TRUE(joined) << m_meetingd.Said().toStdString();
    EXPECT_LE(m_meetingd.Said().count("web: out of descriptors"), 1) << "said once";
}

TEST_F(MeetingdFaultTest, CapsPerAddressRefuseTheRestWithALogLine)
{
    ASSERT_TRUE(Start({"--max-connections-per-address", "4", "--http-idle-timeout", "60", "--http-header-timeout", "60"}));
    for (const quint16 port : {m_meetingd.HttpPort(), m_meetingd.RtmpPort()}) {
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(std::make_unique<RawConnection>(port));
        QThread::msleep(300);
        RawConnection over(port);
        EXPECT_TRUE(over.IsClosedWithin(2000)) << "port " << port;
        for (auto& connection : held)
            EXPECT_FALSE(connection->IsClosedWithin(50)) << "port " << port;
    }
    const QString said = m_meetingd.Said();
    EXPECT_TRUE(said.contains("web: refused a connection from 127.0.0.1")) << said.toStdString();
    EXPECT_TRUE(said.contains("media: refused a connection from 127.0.0.1")) << said.toStdString();
}

TEST_F(MeetingdFaultTest, AnUnfinishedHeaderIsCutAtTheHeaderTimeOut)
{
    ASSERT_TRUE(Start({"--http-header-timeout", "1", "--http-idle-timeout", "30"}));
    RawConnection slow(m_meetingd.HttpPort());
    ASSERT_TRUE(slow.Send("GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // A byte now and then does not keep an unfinished header alive.
    bool closed = false;
    for (int i = 0; i < 12 && !closed; ++i) {
        slow.Send("X");
        closed = slow.IsClosedWithin(250);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(HttpGet(m_meetingd.HttpPort(), "/iplookup").contains("remote_ip_info"));
}

// ---- unfinished RTMP messages --------------------------------------------------------------

// The RTMP handshake by hand, so that the test can then send any bytes.
bool Handshake(RawConnection& connection)
{
    QByteArray c0c1(1 + 1536, '\x5a');
    c0c1[0] = 3;
    if (!connection.Send(c0c1))
        return false;
    QByteArray s0s1s2;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (s0s1s2.size() < 1 + 2 * 1536 && Clock::now() < deadline)
        s0s1s2 += connection.ReadAll(50);
    return s0s1s2.size() >= 1 + 2 * 1536 && connection.Send(s0s1s2.mid(1, 1536));
}

constexpr int kChunkSize = 16384;

// Chunks of a message of `length` bytes on chunk stream `csid` (type 0
// header, message type 20, then type 3 headers), `chunks` of them: fewer than
// the message needs leave it unfinished.
QByteArray UnfinishedMessage(int csid, quint32 length, int chunks)
{
    QByteArray data;
    data.append(char(csid));
    data.append(3, '\0');  // timestamp
    data.append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    data.append(char(20));
    data.append(4, '\0');  // stream id
    for (int i = 0; i < chunks; ++i) {
        if (i > 0)
            data.append(char(0xC0 | csid));
        data.append(kChunkSize, 'u');
    }
    return data;
}

TEST_F(MeetingdFaultTest, UnfinishedMessagesBeforeConnectAreBounded)
{
    ASSERT_TRUE(Start({}));
    const qint64 peakBefore = PeakRssKiB(m_meetingd.Pid());
    // Each peer sets a large chunk size, then starts eight messages and
    // leaves each unfinished: messages over the bound of a connection not yet
    // admitted, and messages within it that add up to more than it may hold.
    struct Case {
        quint32 length;
        int chunks;
    };
    const Case cases[] = {{1000000, 61}, {60000, 3}};
    const QByteArray setChunkSize("\x02\0\0\0\0\0\x04\x01\0\0\0\0\x00\x00\x40\x00", 16);
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<RawConnection>> peers;
        for (int i = 0; i < 12; ++i) {
            peers.push_back(std::make_unique<RawConnection>(m_meetingd.RtmpPort()));
            RawConnection& peer = *peers.back();
            ASSERT_TRUE(Handshake(peer));
            peer.Send(setChunkSize);
            for (int csid = 3; csid < 11; ++csid)
                if (!peer.Send(UnfinishedMessage(csid, c.length, c.chunks), 1000))
                    break;
        }
        int closed = 0;
        for (auto& peer : peers)
            closed += peer->IsClosedWithin(2000) ? 1 : 0;
        EXPECT_EQ(closed, 12) << "peers closed for their unfinished input, messages of " << c.length;
    }
    const qint64 grown = PeakRssKiB(m_meetingd.Pid()) - peakBefore;
    if (!Instrumented())
        EXPECT_LT(grown, 24 * 1024) << "KiB of peak memory the unfinished messages cost";
}

// ---- oversized input ----------------------------------------------------------------------

TEST_F(MeetingdFaultTest, AnOversizedUploadIsRefusedBeforeItsBodyIsRead)
{
    ASSERT_TRUE(Start({}));
    const qint64 peakBefore = PeakRssKiB(m_meetingd.Pid());
    RawConnection upload(m_meetingd.HttpPort());
    constexpr qint64 kBody = 120 * 1024 * 1024;
    ASSERT_TRUE(upload.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                            "Content-Length: "
        + QByteArray::number(kBody) + "\r\n\r\n"));
    const QByteArray chunk(1024 * 1024, 'x');
    for (int i = 0; i < 120; ++i) {
        if (!upload.Send(chunk, 200))
            break;
    }
    const QByteArray reply = upload.ReadAll(3000);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(200).toStdString();
    const qint64 peakAfter = PeakRssKiB(m_meetingd.Pid());
    if (!Instrumented())
        EXPECT_LT(peakAfter - peakBefore, 16 * 1024) << "KiB of peak memory the refused upload cost";

    // A web-service call with a body over its bound, and one without a length.
    RawConnection call(m_meetingd.HttpPort());
    ASSERT_TRUE(call.Send("POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 104857600\r\n\r\n"));
    EXPECT_TRUE(call.ReadAll(2000).startsWith("HTTP/1.1 413"));
    RawConnection chunked(m_meetingd.HttpPort());
    ASSERT_TRUE(chunked.Send("POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"));
    EXPECT_TRUE(chunked.ReadAll(2000).startsWith("HTTP/1.1 411"));
}

TEST_F(MeetingdFaultTest, AnAcceptedUploadGoesToDiskAsItComes)
{
    ASSERT_TRUE(Start({}));
    const qint64 pid = m_meetingd.Pid();
    const qint64 before = AnonRssKiB(pid);
    qint64 peak = before;
    const QByteArray head = "--b\r\nContent-Disposition: form-data; name=\"meetingid\"\r\n\r\n1001\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"conversion\"\r\n\r\n0\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"big.bin\"\r\n\r\n";
    const QByteArray tail = "\r\n--b--\r\n";
    constexpr int kMiB = 1024 * 1024;
    constexpr int kFileMiB = 40;
    const QByteArray session = GuestSessionCookie(m_meetingd.HttpPort());
    ASSERT_FALSE(session.isEmpty());
    // Files are stored only for a participant of their meeting.
    TestParticipant uploader(m_meetingd.RtmpPort(), "1001", "Uploader");
    uploader.SetWebSession(session.mid(session.indexOf('=') + 1).toStdString());
    ASSERT_TRUE(uploader.ConnectAndJoin());
    RawConnection upload(m_meetingd.HttpPort());
    ASSERT_TRUE(upload.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                            "Cookie: " + session + "\r\nContent-Length: "
        + QByteArray::number(head.size() + qint64(kFileMiB) * kMiB + tail.size()) + "\r\n\r\n" + head));
    const QByteArray chunk(kMiB, 'z');
    for (int i = 0; i < kFileMiB; ++i) {
        ASSERT_TRUE(upload.Send(chunk));
        peak = std::max(peak, AnonRssKiB(pid));
    }
    ASSERT_TRUE(upload.Send(tail));
    QByteArray reply;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    bool closed = false;
    while (!closed && Clock::now() < deadline) {
        reply += upload.ReadAll(20, &closed);
        peak = std::max(peak, AnonRssKiB(pid));
    }
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.toStdString();
    EXPECT_TRUE(reply.contains("uploads/1001/")) << reply.toStdString();
    if (!Instrumented())
        EXPECT_LT(peak - before, 16 * 1024) << "KiB of anonymous memory a 40 MiB upload cost";
    const QString stored = m_dir.filePath("meetingd-data/uploads/1001");
    qint64 size = 0;
    for (const QFileInfo& file : QDir(stored).entryInfoList(QDir::Files))
        size = std::max(size, file.size());
    EXPECT_EQ(size, qint64(kFileMiB) * kMiB);
}

TEST_F(MeetingdFaultTest, OthersAreAnsweredWhileAnUploadIsStoredAndItIsStoredWhole)
{
    ASSERT_TRUE(Start({}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    TestParticipant bea(m_meetingd.RtmpPort(), "1001", "Bea");
    ASSERT_TRUE(ann.ConnectAndJoin() && bea.ConnectAndJoin());
    const QByteArray session = GuestSessionCookie(m_meetingd.HttpPort());
    ASSERT_FALSE(session.isEmpty());
    // Files are stored only for a participant of their meeting.
    TestParticipant uploader(m_meetingd.RtmpPort(), "1001", "Uploader");
    uploader.SetWebSession(session.mid(session.indexOf('=') + 1).toStdString());
    ASSERT_TRUE(uploader.ConnectAndJoin());
    const QByteArray head = "--b\r\nContent-Disposition: form-data; name=\"meetingid\"\r\n\r\n1001\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"conversion\"\r\n\r\n0\r\n"
                            "--b\r\nContent-Disposition: form-data; name=\"Filedata\"; filename=\"big.bin\"\r\n\r\n";
    const QByteArray tail = "\r\n--b--\r\n";
    constexpr qint64 kFile = 40 * 1024 * 1024;
    const qint64 length = head.size() + kFile + tail.size();
    RawConnection upload(m_meetingd.HttpPort());
    ASSERT_TRUE(upload.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                            "Cookie: " + session + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n" + head));
    const QByteArray chunk(1024 * 1024, 'z');
    for (qint64 sent = 0; sent < kFile; sent += chunk.size())
        ASSERT_TRUE(upload.Send(chunk));
    ASSERT_TRUE(upload.Send(tail));

    // Once the whole body is in the spool, the server goes on to parse and store it.
    const QDir spool(m_dir.filePath("meetingd-data/spool"));
    bool whole = false;
    for (int i = 0; i < 5000 && !whole; ++i) {
        for (const QFileInfo& file : spool.entryInfoList(QDir::Files))
            whole = whole || file.size() == length;
        if (!whole)
            QThread::usleep(1000);
    }
    ASSERT_TRUE(whole) << "the body never lay whole in the spool";
    // Meanwhile the event loop answers others and relays.
    RawConnection other(m_meetingd.HttpPort());
    ASSERT_TRUE(other.Send("GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    QByteArray location;
    for (int i = 0; i < 600 && !location.contains("remote_ip_info"); ++i)
        location += other.ReadAll(50);
    EXPECT_TRUE(location.contains("remote_ip_info")) << location.toStdString();
    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bea.Id(), "x"})));
    RtmpCommand feedback;
    EXPECT_TRUE(bea.WaitFor("ClientFunc_FeedBack", feedback));
    // Which is answered first is not fixed: the store of 40 MiB can be quicker
    // than the two calls' round trips. That the work runs off the loop is
    // WorkerPoolTest's; here it is that all of it comes through, whole.
    bool closed = false;
    QByteArray reply = upload.ReadAll(30000, &closed);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.toStdString();
    const qsizetype urlStart = reply.indexOf("uploads/1001/");
    ASSERT_GE(urlStart, 0) << reply.toStdString();
    const QString url = QString::fromLatin1(reply.mid(urlStart, reply.indexOf('|', urlStart) - urlStart));
    EXPECT_EQ(QFileInfo(m_dir.filePath("meetingd-data/" + url)).size(), kFile);

    // A malformed form is still refused, and nothing of either stays aside.
    RawConnection malformed(m_meetingd.HttpPort());
    const QByteArray bad = "--b\r\nContent-Disposition: form-data; name=\"meetingid\"\r\n\r\n1001\r\n--c--\r\n";
    ASSERT_TRUE(malformed.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                               "Cookie: " + session + "\r\nContent-Length: " + QByteArray::number(bad.size()) + "\r\n\r\n" + bad));
    const QByteArray refused = malformed.ReadAll(10000);
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 400")) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("false")) << refused.toStdString();
    // (The spooled body goes right after the answer.)
    for (int i = 0; i < 500 && !spool.entryList(QDir::Files).isEmpty(); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(spool.entryList(QDir::Files).isEmpty()) << spool.entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(MeetingdFaultTest, AnUploadWithoutASessionIsRefusedBeforeItsBodyIsRead)
{
    ASSERT_TRUE(Start({}));
    const qint64 peakBefore = PeakRssKiB(m_meetingd.Pid());
    RawConnection upload(m_meetingd.HttpPort());
    constexpr qint64 kBody = 40 * 1024 * 1024;
    ASSERT_TRUE(upload.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                            "Cookie: TESSALYSESSION=forged\r\nContent-Length: "
        + QByteArray::number(kBody) + "\r\n\r\n"));
    const QByteArray chunk(1024 * 1024, 'x');
    for (int i = 0; i < 40; ++i) {
        if (!upload.Send(chunk, 200))
            break;
    }
    const QByteArray reply = upload.ReadAll(3000);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 401")) << reply.left(200).toStdString();
    EXPECT_TRUE(reply.contains("no session")) << reply.left(300).toStdString();
    if (!Instrumented())
        EXPECT_LT(PeakRssKiB(m_meetingd.Pid()) - peakBefore, 16 * 1024) << "KiB of peak memory the refused upload cost";
    EXPECT_TRUE(QDir(m_dir.filePath("meetingd-data/uploads/1001")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(m_dir.filePath("meetingd-data/spool")).entryList(QDir::Files).isEmpty());
}

TEST_F(MeetingdFaultTest, WebSocketUpgradesAreLoggedOncePerAddress)
{
    ASSERT_TRUE(Start({}));
    for (int i = 0; i < 20; ++i) {
        RawConnection upgrade(m_meetingd.HttpPort());
        ASSERT_TRUE(upgrade.Send("GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
        upgrade.ReadAll(500);
    }
    QThread::msleep(200);
    const QString said = m_meetingd.Said();
    EXPECT_LE(said.count(QStringLiteral("WebSocket"), Qt::CaseInsensitive), 1) << said.toStdString();
    EXPECT_TRUE(HttpGet(m_meetingd.HttpPort(), "/iplookup").contains("remote_ip_info"));
}

// ---- an orderly stop ----------------------------------------------------------------------

TEST_F(MeetingdFaultTest, SigtermStopsInOrderWithExitCodeZero)
{
    ASSERT_TRUE(Start({}));
    TestParticipant ann(m_meetingd.RtmpPort(), "1001", "Ann");
    ASSERT_TRUE(ann.ConnectAndJoin());
    EXPECT_EQ(m_meetingd.Terminate(10000), 0) << m_meetingd.Said().toStdString();
    EXPECT_TRUE(ann.IsDropped(2000));
    const QString said = m_meetingd.Said();
    EXPECT_TRUE(said.contains("stopping on SIGTERM")) << said.toStdString();
    EXPECT_TRUE(said.contains("meetingd: stopped")) << said.toStdString();
}

TEST_F(MeetingdFaultTest, SigtermWithWebConnectionsOpenLeavesNothingBehind)
{
    // The instrumented build's leak check runs at the exit: every web
    // connection, and what the web server keeps with it, must be gone by then.
    ASSERT_TRUE(Start({}));
    RawConnection keptAlive(m_meetingd.HttpPort());
    ASSERT_TRUE(keptAlive.Send("GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    QByteArray answer;
    for (int i = 0; i < 100 && !answer.contains("remote_ip_info"); ++i)
        answer += keptAlive.ReadAll(50);
    ASSERT_TRUE(answer.contains("remote_ip_info"));
    RawConnection halfSent(m_meetingd.HttpPort());
    ASSERT_TRUE(halfSent.Send("POST /amfphp/json.php/Config.getversion HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 14\r\n\r\n0=2013"));
    {
        // Answered, then hung up on: its deletion may still wait when the loop ends.
        RawConnection hungUp(m_meetingd.HttpPort());
        ASSERT_TRUE(hungUp.Send("GET /iplookup HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        hungUp.ReadAll(200);
    }
    EXPECT_EQ(m_meetingd.Terminate(10000), 0) << m_meetingd.Said().toStdString();
    EXPECT_FALSE(m_meetingd.Said().contains("LeakSanitizer")) << m_meetingd.Said().toStdString();
}

} // namespace

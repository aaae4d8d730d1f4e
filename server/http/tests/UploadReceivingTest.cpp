// Uploads received beside the event loop: a real WebConnectionGuard behind a
// QHttpServer on 127.0.0.1, spoken to over plain sockets, the loop run by the
// test between the client's steps. Every wait is bounded.

#include "LoopbackPort.h"
#include "WebConnectionGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Created on the first call and never deleted, so that it exists before any event loop, timer or
// server and outlives them all. The arguments are static because QCoreApplication keeps referring
// to them.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "server_http_upload_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Runs the event loop until `done` holds or the time is up; whether it held.
bool RunUntil(std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = Clock::now() + limit;
    QEventLoop loop;
    QTimer tick;
    // Asked once before the loop starts, so a condition that already holds costs no turn of it,
    // and a limit of 0 ms still gets an honest answer.
    bool held = done();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The condition is asked before the clock, so one that comes true on the last tick still
        // counts. The limit is looked at only on a tick, so a wait can overrun it by about 5 ms.
        held = done();
        if (held || Clock::now() >= end)
            loop.quit();
    });
    if (!held) {
        tick.start(5);
        loop.exec();
    }
    return held;
}

void RunFor(std::chrono::milliseconds time)
{
    // A condition that never holds makes RunUntil use up the whole time. Unlike a sleep this keeps
    // the server working; even 0 ms runs the loop for one tick.
    RunUntil(time, [] { return false; });
}

// A client's end of a connection to 127.0.0.1, non-blocking: the test runs
// the server's loop while it waits.
class Client {
public:
    explicit Client(quint16 port)
        : m_fd(ConnectLoopback(port))
        , m_connected(m_fd >= 0)
    {
        // Non-blocking only once connected. From here a call that cannot go on returns EAGAIN
        // instead of stopping the thread that also runs the server.
        if (m_connected) ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~Client() { HangUp(); }
    // A copy would close the same descriptor a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return m_connected; }

    // Sends as much as the socket takes, then lets the loop run so that the server can read and
    // make room. The wait ends on a real error as well as on success, so only the count of bytes
    // sent tells the caller whether all of it went out.
    bool Send(const QByteArray& data)
    {
        qsizetype sent = 0;
        RunUntil(10s, [&] {
            while (sent < data.size()) {
                // MSG_NOSIGNAL turns a write to a connection the server has closed into an error;
                // otherwise SIGPIPE would end the test program.
                const ssize_t n = ::send(m_fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
                // A full send buffer, EAGAIN, gives false and is tried again on the next tick;
                // another error gives true and ends the wait.
                if (n <= 0)
                    return n < 0 && errno != EAGAIN;
                sent += n;
            }
            return true;
        });
        return sent == data.size();
    }

    // What came until `until` is in it or the peer closed (or the time is up).
    QByteArray ReadUntil(const QByteArray& until, std::chrono::milliseconds limit = 5s)
    {
        // Take runs first, so the search sees the newest bytes. With an empty `until` only the end
        // of the connection stops the wait. The result is everything received since connecting,
        // not just what this call added.
        RunUntil(limit, [&] { return Take() || (!until.isEmpty() && m_received.contains(until)); });
        return m_received;
    }
    // Whether the server closed the connection within the time.
    bool Ended(std::chrono::milliseconds limit = 5s)
    {
        RunUntil(limit, [&] { return Take(); });
        return m_ended;
    }
    const QByteArray& Received() const { return m_received; }

    void HangUp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Forgetting the number keeps the destructor from closing it again, when the system may
        // already have given it to another socket.
        m_fd = -1;
    }

private:
    // Reads what is waiting; whether the connection has ended.
    bool Take()
    {
        char buffer[4096];
        while (!m_ended) {
            // Read until nothing is waiting: EAGAIN means nothing more for now, while 0, the
            // peer's orderly close, and other errors such as a reset all count as the end. Once
            // ended, the socket is not read again.
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_received.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EAGAIN)
                break;
            m_ended = true;
        }
        return m_ended;
    }

    // Declared ahead of m_connected, whose initial value is worked out from it.
    int m_fd = -1;
    bool m_connected = false;
    bool m_ended = false;
    QByteArray m_received;
};

// `extra` is put in as it stands, so it has to be whole header lines, each with its own CRLF.
QByteArray UploadHeader(qint64 length, const QByteArray& extra = {})
{
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n" + extra
        + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QByteArray Body(qint64 size, char seed)
{
    QByteArray body(size, Qt::Uninitialized);
    // The pattern repeats every 61 bytes: from seed a, bytes 0, 1 and 2 are a, h and o. A lost or
    // doubled block of 4096 bytes shows, since 4096 leaves 9 when divided by 61 and shifts all
    // that follows.
    for (qint64 i = 0; i < size; ++i)
        body[i] = char(seed + i * 7 % 61);
    return body;
}

class UploadReceivingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A web server behind a guard that stores each upload's body and answers
    // "true" (at once, unless told to hold its answers).
    void Start(const std::function<void(WebConnectionGuard::Settings&)>& adjust = {})
    {
        WebConnectionGuard::Settings settings;
        settings.spoolDir = SpoolDir();
        settings.uploadHandler = [this](const QByteArray&, const QString& bodyPath, const QByteArray&,
                                     WebConnectionGuard::Settings::UploadAnswer answer) {
            QFile body(bodyPath);
            // The body is read before answering, because the tests expect the spool to be empty
            // soon after an answer. A file that cannot be opened leaves a text that matches no
            // body sent.
            m_stored.append(body.open(QIODevice::ReadOnly) ? body.readAll() : QByteArray("unreadable"));
            answer(200, "true");
        };
        // Runs after the defaults are set, so a test can replace any of them, the upload handler
        // included.
        if (adjust)
            adjust(settings);
        m_server = std::make_unique<QHttpServer>();
        m_server->route(QStringLiteral("/other"), [] { return QStringLiteral("other"); });
        m_server->route(QStringLiteral("/size"),
            [](const QHttpServerRequest& request) { return QStringLiteral("size %1;").arg(request.body().size()); });
        m_guard = new WebConnectionGuard(settings, m_server.get());
        // Has to listen before bind, which QHttpServer requires of the server it is given. Port 0
        // lets the system choose, so the number is asked for afterwards.
        ASSERT_TRUE(m_guard->listen(QHostAddress::LocalHost, 0));
        m_server->bind(m_guard);
        m_port = m_guard->serverPort();
    }

    QString SpoolDir() const { return m_dir.filePath("spool"); }
    QStringList Spooled() const { return QDir(SpoolDir()).entryList(QDir::Files); }

    // Declared ahead of the server and so destroyed after it: the directory is still there while
    // the server shuts down.
    QTemporaryDir m_dir;
    std::unique_ptr<QHttpServer> m_server;
    // Goes with m_server, which owns it; not to be used once that has been reset.
    WebConnectionGuard* m_guard = nullptr;
    quint16 m_port = 0;
    QList<QByteArray> m_stored;
};

TEST_F(UploadReceivingTest, BodiesAreStoredWholeAndAnsweredWhateverTheirPace)
{
    struct Case {
        const char* name;
        qint64 size;
        int pieces;
        std::chrono::milliseconds pause;
        bool expectContinue;
        // Sent after the body in the same connection: no part of it.
        QByteArray trailing;
    };
    const Case cases[] = {
        {"in one write with its header", 100 * 1024, 1, 0ms, false, {}},
        {"slowly, in pieces", 300 * 1024, 12, 40ms, false, {}},
        {"after 100 Continue", 64 * 1024, 2, 10ms, true, {}},
        {"followed by more than announced", 200 * 1024, 3, 10ms, false, "GET /other HTTP/1.1\r\n\r\n"},
        {"empty", 0, 1, 0ms, false, {}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server, so what the last one stored is cleared for the count of
        // exactly one below.
        m_stored.clear();
        const QByteArray body = Body(c.size, char('a' + c.pieces));
        Client client(m_port);
        ASSERT_TRUE(client.Connected());
        if (c.expectContinue) {
            ASSERT_TRUE(client.Send(UploadHeader(c.size, "Expect: 100-continue\r\n")));
            EXPECT_TRUE(client.ReadUntil("\r\n\r\n").startsWith("HTTP/1.1 100 Continue\r\n\r\n")) << client.Received().toStdString();
        }
        // Rounded up so that the pieces cover the whole body: 204800 bytes in 3 pieces make 68267,
        // 68267 and 68266. An empty body gives pieces of 0 bytes, and its single turn sends the
        // header alone.
        const qint64 piece = (c.size + c.pieces - 1) / std::max(1, c.pieces);
        for (int i = 0; i < c.pieces; ++i) {
            QByteArray data = body.mid(i * piece, piece);
            // A client that asked for 100 Continue has already sent its header and now sends only
            // the body.
            if (i == 0 && !c.expectContinue)
                data.prepend(UploadHeader(c.size));
            if (i == c.pieces - 1)
                data += c.trailing;
            ASSERT_TRUE(client.Send(data));
            RunFor(c.pause);
        }
        // With nothing to look for, this reads until the server closes, so the check after it
        // needs no time of its own.
        const QByteArray answer = client.ReadUntil({});
        EXPECT_TRUE(client.Ended(0ms)) << "the answer ends its connection";
        EXPECT_TRUE(answer.contains("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
        EXPECT_TRUE(answer.endsWith("\r\n\r\ntrue")) << answer.toStdString();
        ASSERT_EQ(m_stored.size(), 1);
        EXPECT_EQ(m_stored[0].size(), body.size());
        EXPECT_TRUE(m_stored[0] == body) << "the stored body is the one sent";
        // Waited for, since the spooled file may go a little after the client has its answer.
        EXPECT_TRUE(RunUntil(2s, [&] { return Spooled().isEmpty(); })) << Spooled().join(' ').toStdString();
    }
    // Other requests are QHttpServer's as before.
    Client other(m_port);
    ASSERT_TRUE(other.Send("GET /other HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_TRUE(other.ReadUntil("other").endsWith("other")) << other.Received().toStdString();
}

// QHttpServer takes one request of a read and leaves the next one behind it
// for a later turn; every body is counted past once, whatever the reads.
TEST_F(UploadReceivingTest, OtherRequestsGetTheirWholeBodyHoweverItComes)
{
    struct Case {
        const char* name;
        qint64 size;
        int pieces;
        int requests; // one behind another in the connection, each a byte longer
    };
    const Case cases[] = {
        {"a body of 200 KiB in one write with its header", 200 * 1024, 1, 1},
        {"a body of 300 KiB in pieces", 300 * 1024, 10, 1},
        {"two requests of 100 KiB one behind the other", 100 * 1024, 1, 2},
        {"three requests of 40 KiB one behind another, in pieces", 40 * 1024, 7, 3},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data;
        for (int r = 0; r < c.requests; ++r) {
            // Each request is a byte longer than the one before, so its answer can be told apart:
            // two of 100 KiB give size 102400; and size 102401; and the semicolon keeps a shorter
            // number from matching the start of a longer one.
            data += "POST /size HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(c.size + r) + "\r\n\r\n" + Body(c.size + r, char('k' + r));
        }
        Client client(m_port);
        ASSERT_TRUE(client.Connected());
        // Cuts the joined requests by length alone, so a piece can end inside a header or hold the
        // end of one body and the start of the next request.
        const qint64 piece = (data.size() + c.pieces - 1) / c.pieces;
        for (int i = 0; i < c.pieces; ++i) {
            ASSERT_TRUE(client.Send(data.mid(i * piece, piece)));
            RunFor(10ms);
        }
        const QByteArray answer = client.ReadUntil("size " + QByteArray::number(c.size + c.requests - 1) + ";");
        for (int r = 0; r < c.requests; ++r)
            EXPECT_TRUE(answer.contains("size " + QByteArray::number(c.size + r) + ";")) << r << ": " << answer.toStdString();
        // Body bytes mistaken for the start of a request would bring a 4xx answer.
        EXPECT_FALSE(answer.contains("HTTP/1.1 4")) << answer.toStdString();
        EXPECT_TRUE(m_stored.isEmpty());
    }
}

TEST_F(UploadReceivingTest, AnUploadBeingReceivedHoldsItsPlaceUntilItIsAnswered)
{
    // One place: the first upload's socket is let go by Qt and deleted by
    // QHttpServer while its body is still coming; that must not free its place.
    Start([](WebConnectionGuard::Settings& settings) { settings.maxUploads = settings.maxUploadsPerAddress = 1; });
    const QByteArray first = Body(256 * 1024, 'f');
    const QByteArray second = Body(32 * 1024, 's');
    Client receiving(m_port);
    ASSERT_TRUE(receiving.Send(UploadHeader(first.size()) + first.left(100 * 1024)));
    // Gives the guard time to take the first upload, so that the one place is gone before the
    // second client connects.
    RunFor(300ms);
    Client waiting(m_port);
    ASSERT_TRUE(waiting.Send(UploadHeader(second.size()) + second));
    // Both clients are still connected here; a count of 1 means the first one's socket object is
    // gone and only the waiting one is left.
    EXPECT_TRUE(RunUntil(2s, [&] { return m_guard->OpenCount() == 1; }))
        << "QHttpServer deleted the socket Qt let go of; open now: " << m_guard->OpenCount();
    RunFor(300ms);
    EXPECT_TRUE(m_stored.isEmpty()) << "the waiting upload started while the place was taken";
    EXPECT_TRUE(waiting.Received().isEmpty());
    // The connection outlived Qt's socket: the rest of the body still arrives.
    ASSERT_TRUE(receiving.Send(first.mid(100 * 1024)));
    EXPECT_TRUE(receiving.ReadUntil({}).endsWith("true")) << receiving.Received().toStdString();
    EXPECT_TRUE(waiting.ReadUntil({}).endsWith("true")) << waiting.Received().toStdString();
    ASSERT_EQ(m_stored.size(), 2);
    // The order shows that the second upload reached the handler only after the first was
    // complete.
    EXPECT_TRUE(m_stored[0] == first);
    EXPECT_TRUE(m_stored[1] == second);
}

TEST_F(UploadReceivingTest, AnUploadThatEndsBeforeItsBodyFreesItsPlace)
{
    struct Case {
        const char* name;
        // The sender hangs up mid-body, or stops sending past the idle time-out.
        bool hangsUp;
    };
    const Case cases[] = {{"the sender hangs up", true}, {"the body stops", false}};
    Start([](WebConnectionGuard::Settings& settings) {
        settings.maxUploads = settings.maxUploadsPerAddress = 1;
        settings.idleTimeout = 400ms;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stored.clear();
        const QByteArray body = Body(128 * 1024, 'c');
        Client cut(m_port);
        ASSERT_TRUE(cut.Send(UploadHeader(body.size()) + body.left(50 * 1024)));
        RunFor(100ms);
        const auto since = Clock::now();
        if (c.hangsUp)
            cut.HangUp();
        else
            EXPECT_TRUE(cut.Ended(3s)) << "a stopped body is cut";
        // The clock was started about 100 ms after the last bytes were sent, so some 300 of the
        // 400 ms were left; 250 allows for timer slack.
        if (!c.hangsUp)
            EXPECT_GE(Clock::now() - since, 250ms) << "cut before the idle time-out";
        // The next upload gets the place, and nothing is left of the cut one.
        Client next(m_port);
        ASSERT_TRUE(next.Send(UploadHeader(body.size()) + body));
        EXPECT_TRUE(next.ReadUntil({}, 3s).endsWith("true")) << next.Received().toStdString();
        // One entry, the new upload's: the body that was cut short never reached the handler.
        ASSERT_EQ(m_stored.size(), 1);
        EXPECT_TRUE(m_stored[0] == body);
        EXPECT_TRUE(RunUntil(2s, [&] { return Spooled().isEmpty(); })) << Spooled().join(' ').toStdString();
    }
}

TEST_F(UploadReceivingTest, ALateAnswerReachesItsClientAndWhatItStillSendsIsDropped)
{
    WebConnectionGuard::Settings::UploadAnswer held;
    Start([&](WebConnectionGuard::Settings& settings) {
        // Keeps the answer and returns without calling it, so the upload stays unanswered until
        // the test does so.
        settings.uploadHandler = [&](const QByteArray&, const QString&, const QByteArray&,
                                     WebConnectionGuard::Settings::UploadAnswer answer) { held = std::move(answer); };
    });
    const QByteArray body = Body(64 * 1024, 'l');
    Client client(m_port);
    ASSERT_TRUE(client.Send(UploadHeader(body.size()) + body));
    ASSERT_TRUE(RunUntil(3s, [&] { return bool(held); }));
    // The client goes on sending while the answer is being made; that is read and dropped.
    ASSERT_TRUE(client.Send(QByteArray(200 * 1024, 'x')));
    // Lets the server read what was sent on. Closing a socket with unread bytes can make TCP reset
    // the connection, which may cost the client its answer.
    RunFor(100ms);
    EXPECT_TRUE(client.Received().isEmpty());
    held(422, "false");
    const QByteArray answer = client.ReadUntil({});
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 422 Unprocessable Entity\r\n")) << answer.toStdString();
    // Five bytes, the length of the word false.
    EXPECT_TRUE(answer.contains("Content-Length: 5\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("\r\n\r\nfalse")) << answer.toStdString();
    EXPECT_TRUE(client.Ended(0ms));
}

TEST_F(UploadReceivingTest, StoppingWithUploadsInFlightIsPromptAndClosesThem)
{
    Start();
    const QByteArray body = Body(512 * 1024, 'p');
    Client inFlight(m_port);
    ASSERT_TRUE(inFlight.Send(UploadHeader(body.size()) + body.left(100 * 1024)));
    RunFor(200ms);
    const auto since = Clock::now();
    // Destroys the guard along with the server while 412 of the 512 KiB are still to come. They
    // never arrive, so a shutdown that waited for the body would run past the limit below.
    m_server.reset();
    EXPECT_LT(Clock::now() - since, 500ms) << "stopping waited for the upload";
    EXPECT_TRUE(inFlight.Ended(2s));
    EXPECT_TRUE(m_stored.isEmpty());
    // Asked without a wait of its own: the partial file has to be gone by the time the client has
    // seen its connection end.
    EXPECT_TRUE(Spooled().isEmpty()) << Spooled().join(' ').toStdString();
}

} // namespace

// libCalvex.so as the test messenger drives it: loaded by name, a meeting
// window on meetingd's invitation page, the sink called from the media
// client's thread, every way the window ends, the single-window lock, the
// RegMsgQuit socket, and what the library exports.

#include "CalvexLoader.h"
#include "MeetingdProcess.h"
#include "MessengerMediaClient.h"
#include "TestParticipant.h"
#include "WebEngineTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <memory>

namespace {

bool WaitUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString RuntimeFile(const char* name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).filePath(QString::fromLatin1(name));
}

bool LockIsFree()
{
    QLockFile lock(RuntimeFile("mutexflashclient1"));
    return lock.tryLock(0);
}

// Counts the paint events of one window and its children.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (event->type() == QEvent::Paint && widget && widget->window() == m_window)
            ++paints;
        return false;
    }

private:
    QWidget* m_window;
};

// Runs work on the client's thread while the window's thread goes on.
bool OnClientThread(MessengerMediaClient& client, std::function<void(IMeetingWindowSink*)> work)
{
    std::future<void> done = client.QueueOnClientThread(std::move(work));
    return WaitUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

class MessengerPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { WebEngineTestEnvironment::Ensure(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString said;
        ASSERT_TRUE(m_meetingd.Start(&said)) << said.toStdString();
        ASSERT_TRUE(m_loader.Load(CalvexLoader::BuildLibraryFolder())) << m_loader.Error().toStdString();
        m_client = std::make_unique<MessengerMediaClient>(m_meetingd.RtmpPort(), "1001", "Mia");
    }

    // The page address as a messenger may hand it: no scheme, "http://" goes in front.
    std::wstring PageAddress() const
    {
        return (QStringLiteral("127.0.0.1:%1/52013").arg(m_meetingd.HttpPort())).toStdWString();
    }

    IMeeting* Create(MessengerMediaClient& client)
    {
        IMeeting* meeting = m_loader.Entry()(&client, PageAddress().c_str(), L"param-7");
        if (meeting)
            meeting->SetNotifyWindow(&m_notify);
        return meeting;
    }

    QTemporaryDir m_dir;
    MeetingdProcess m_meetingd{m_dir.filePath("meetingd.db")};
    CalvexLoader m_loader;
    std::unique_ptr<MessengerMediaClient> m_client;
    int m_closed = 0;
    int m_results = 0;
    CMessageWindow m_notify{[this](UINT message, WPARAM, LPARAM) -> LRESULT {
        m_closed += message == WM_MEETING_CLOSED;
        m_results += message == WM_MEETING_RESULT;
        return 0;
    }};
};

TEST_F(MessengerPluginTest, ShowsMeetingdsPageAndJoinsOnce)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->GetParam(), QStringLiteral("param-7"));
    EXPECT_TRUE(meeting->GetResult() == VT_Null);
    ASSERT_EQ(meeting->Show(false), 1);

    QWidget* window = meeting->GetWnd();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(meeting->GetDialog(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(m_client->Recorded().startSessions, 1);
    EXPECT_EQ(m_client->Recorded().dialog, window);
    EXPECT_FALSE(LockIsFree());
    ASSERT_TRUE(WaitUntil([&] { return m_client->Recorded().joined; })) << "the client never joined 1001";

    auto* view = window->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !view->title().isEmpty() && view->url().path() == QStringLiteral("/52013"); }));
    EXPECT_EQ(view->url().scheme(), QStringLiteral("http"));
    EXPECT_NE(view->title(), QStringLiteral("Not found"));
    meeting->Close();
}

TEST_F(MessengerPluginTest, SinkCallsFromTheClientThread)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_EQ(meeting->Show(false), 1);
    QWidget* window = meeting->GetWnd();

    // The result is stored before the host hears of it.
    ASSERT_TRUE(OnClientThread(*m_client, [](IMeetingWindowSink* sink) { sink->OnResult(AMFVariant("prize")); }));
    ASSERT_TRUE(WaitUntil([&] { return m_results == 1; }));
    EXPECT_EQ(meeting->GetResult().AsString(), "prize");

    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
    QCoreApplication::processEvents();
    PaintCounter paints(window);
    ASSERT_TRUE(OnClientThread(*m_client, [](IMeetingWindowSink* sink) { sink->OnRedraw(); }));
    EXPECT_TRUE(WaitUntil([&] { return paints.paints > 0; }));

    // A stop without a start: no frame, no timer (the start below then
    // finds no report from an earlier timer).
    QWidget given;
    given.resize(200, 100);
    given.show();
    HWND returned = nullptr;
    ASSERT_TRUE(OnClientThread(*m_client, [&](IMeetingWindowSink* sink) {
        sink->OnStopCapture();
        returned = sink->OnStartCapture(&given, 5, 0);
    }));
    EXPECT_EQ(returned, &given);
    EXPECT_TRUE(m_client->Recorded().minimisedReports.empty());

    // Timer 1 reports the captured window's state; minimised shows up.
    given.showMinimized();
    ASSERT_TRUE(WaitUntil([&] {
        const auto reports = m_client->Recorded().minimisedReports;
        return !reports.empty() && reports.back();
    }));

    // Mode 1 captures the frame: shown, on top, not the window given.
    ASSERT_TRUE(OnClientThread(*m_client, [&](IMeetingWindowSink* sink) { returned = sink->OnStartCapture(&given, 5, 1); }));
    auto* frame = qobject_cast<QWidget*>(returned);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, &given);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frame->cursor().shape(), Qt::PointingHandCursor);

    ASSERT_TRUE(OnClientThread(*m_client, [](IMeetingWindowSink* sink) { sink->OnStopCapture(); }));
    EXPECT_TRUE(WaitUntil([&] { return !frame->isVisible(); }));
    meeting->Close();
}

TEST_F(MessengerPluginTest, CloseBoxWaitsForTheClient)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_EQ(meeting->Show(false), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_client->Recorded().joined; }));
    QWidget* window = meeting->GetWnd();

    // The client is busy: until it answers, the window stays.
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        m_client->QueueOnClientThread([&](IMeetingWindowSink*) {
            held.set_value();
            release.get_future().wait();
        }).wait();
    });
    held.get_future().wait();
    ASSERT_TRUE(WaitUntil([&] { return m_client->Recorded().joined; }));
    window->close();
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_closed, 0);
    release.set_value();
    holder.join();
    ASSERT_TRUE(WaitUntil([&] { return m_closed == 1; }));
    EXPECT_EQ(m_client->Recorded().closeReasons, std::vector<int>{1});
    EXPECT_TRUE(m_client->Recorded().left);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(LockIsFree());

    // A late OnClose ends nothing twice.
    ASSERT_TRUE(OnClientThread(*m_client, [](IMeetingWindowSink* sink) { sink->OnClose(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_closed, 1);
}

TEST_F(MessengerPluginTest, EnterAndEscapeNeverEndTheWindow)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_EQ(meeting->Show(false), 1);
    QWidget* window = meeting->GetWnd();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(m_client->Recorded().closeReasons.empty());
    meeting->Close();
}

TEST_F(MessengerPluginTest, HostCloseEndsAtOnce)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_EQ(meeting->Show(false), 1);
    meeting->Close();
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m_client->Recorded().closeReasons, std::vector<int>{0});
    EXPECT_FALSE(meeting->GetWnd()->isVisible());
    EXPECT_TRUE(LockIsFree());
    // The object answers after the end, as the messenger may still ask.
    EXPECT_EQ(meeting->GetParam(), QStringLiteral("param-7"));
}

TEST_F(MessengerPluginTest, ModalShowRunsUntilTheClientEndsIt)
{
    IMeeting* meeting = Create(*m_client);
    // From inside the modal run: the client ends the window.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(meeting->GetWnd()->isVisible());
        m_client->QueueOnClientThread([](IMeetingWindowSink* sink) { sink->OnClose(); });
    });
    EXPECT_EQ(meeting->Show(true), 2); // IDCANCEL
    EXPECT_EQ(m_closed, 1);
    EXPECT_TRUE(m_client->Recorded().closeReasons.empty());
    EXPECT_TRUE(LockIsFree());
}

TEST_F(MessengerPluginTest, OneWindowPerUser)
{
    IMeeting* first = Create(*m_client);
    ASSERT_EQ(first->Show(false), 1);

    // A second meeting of this program, with a client of its own: refused at
    // once, and the first keeps its own client.
    MessengerMediaClient other(0, "1001", "Other");
    IMeeting* second = Create(other);
    ASSERT_EQ(second->Show(false), 0);
    EXPECT_EQ(m_closed, 1);
    EXPECT_FALSE(second->GetWnd()->isVisible());
    EXPECT_EQ(other.Recorded().startSessions, 0);

    // Another host process: refused, told at once, no window.
    QProcess host;
    host.start(QDir(CalvexLoader::BuildLibraryFolder()).filePath(QStringLiteral("calvex_test_messenger")),
               {QStringLiteral("--url"), QStringLiteral("http://127.0.0.1:1/")});
    ASSERT_TRUE(host.waitForFinished(30000));
    const QByteArray said = host.readAllStandardOutput();
    EXPECT_EQ(said, "closed\nrefused\n") << host.readAllStandardError().toStdString();

    first->GetWnd()->close();
    ASSERT_TRUE(WaitUntil([&] { return m_closed == 2; }));
    EXPECT_EQ(m_client->Recorded().closeReasons, std::vector<int>{1});
    EXPECT_TRUE(other.Recorded().closeReasons.empty());
}

TEST_F(MessengerPluginTest, RegMsgQuitRaisesTheWindow)
{
    IMeeting* meeting = Create(*m_client);
    ASSERT_EQ(meeting->Show(false), 1);
    QWidget* window = meeting->GetWnd();

    const auto write = [](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(RuntimeFile("calvex-meeting"));
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(bytes);
        socket.flush();
        // The window closes every connection once it has decided.
        return WaitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 10000);
    };

    window->showMinimized();
    ASSERT_TRUE(write("Hello\n"));
    EXPECT_TRUE(window->isMinimized());
    ASSERT_TRUE(write("RegMsgQuit\n"));
    EXPECT_TRUE(WaitUntil([&] { return !window->isMinimized(); }));
    meeting->Close();
}

// The messenger's participant stays in the meeting past the server's
// silence time-out, as the program's does: its client sends the heartbeat.
// (Here the server waits 2 s and the client beats every 0.5 s; without the
// heartbeat the participant is gone after 2 s.)
TEST(MessengerMediaClientTest, HeartbeatKeepsTheParticipantPastTheSilenceTimeout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MeetingdProcess meetingd(dir.filePath("meetingd.db"));
    meetingd.SetArguments({QStringLiteral("--silence-timeout"), QStringLiteral("2")});
    QString said;
    ASSERT_TRUE(meetingd.Start(&said)) << said.toStdString();
    MessengerMediaClient client(meetingd.RtmpPort(), "1001", "Mia", std::chrono::milliseconds(500));
    client.StartSession(nullptr, nullptr, 0);
    ASSERT_TRUE(WaitUntil([&] { return client.Recorded().joined; })) << "the client never joined 1001";

    // Three silence time-outs later, a newcomer's list still holds Mia.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    TestParticipant newcomer(meetingd.RtmpPort(), "1001", "Ona");
    ASSERT_TRUE(newcomer.ConnectAndJoin());
    bool listed = false;
    for (size_t i = 0; i < newcomer.UserList().MapSize(); ++i)
        listed = listed || newcomer.UserList()[i]["m_NickName"].AsString() == "Mia";
    EXPECT_TRUE(listed) << "the messenger's participant was dropped";
}

TEST(MessengerPluginExportsTest, OnlyCreateMeetingAndIMeetingLeave)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-C"),
                                    QDir(CalvexLoader::BuildLibraryFolder()).filePath(QStringLiteral("libCalvex.so"))});
    ASSERT_TRUE(nm.waitForFinished(30000));
    bool create = false;
    bool constructor = false;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QByteArray symbol = line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1);
        if (symbol.isEmpty() || symbol == "_edata" || symbol == "_end" || symbol == "__bss_start")
            continue;
        create |= symbol == "CreateMeeting";
        constructor |= symbol == "IMeeting::IMeeting()";
        EXPECT_TRUE(symbol == "CreateMeeting" || symbol.contains("IMeeting")) << symbol.toStdString();
    }
    EXPECT_TRUE(create);
    EXPECT_TRUE(constructor);
}

} // namespace

// The window's process scan against real processes and meetingd's watch
// list, and the slide queue reaching a second participant through meetingd.

#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CTrafficMgrDlg.h"
#include "CUserListDlg.h"
#include "ProcessSnapshot.h"
#include "TestParticipant.h"
#include "SlidePreloadQueue.h"
#include "WindowTestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// posix_spawn takes the child's environment as an argument, so StartWatchedApp passes on the
// test's own.
extern char** environ;

namespace {

// The slide queue's clock in the second test. It is moved by hand, so an entry's age is exact and
// nobody has to sleep for it.
std::atomic<uint32_t> g_tick{0};
uint32_t TestTick()
{
    return g_tick.load();
}

// Each test gets its own meetingd. SetUp writes the watch list before a test calls Open, so the
// window can only be given a list that already holds the program.
class MeetingTimersEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWindowTestApplication();
        ASSERT_TRUE(m_meetingd.Start()) << m_meetingd.Output();
        // The test's own program on meetingd's watch list.
        {
            // A named connection leaves Qt's default connection alone. The inner block ends the
            // lives of `db` and `insert` before the name is removed, because Qt wants no open
            // handle or query on a connection that is being removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watchlist"));
            db.setDatabaseName(m_meetingd.DatabasePath());
            ASSERT_TRUE(db.open());
            QSqlQuery insert(db);
            ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO apps (appname) VALUES ('watchedapp')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("watchlist"));
        SetMeetingApp(MeetingAddress(m_meetingd.HttpPort()));
    }

    // The window goes while meetingd still runs. Children a test left behind are killed and then
    // waited for, so none stays as a zombie. The tick source is static, so it is put back for
    // later tests.
    void TearDown() override
    {
        m_dialog.reset();
        for (pid_t pid : m_children) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        SlidePreloadQueue::SetTickCountSource(nullptr);
    }

    void Open() { m_dialog = ShowMeetingWindow(); }

    // A copy of /bin/sleep named watchedapp, running.
    pid_t StartWatchedApp()
    {
        const QString path = m_meetingd.FilePath(QStringLiteral("watchedapp"));
        // The file is copied once; a second call only starts another process from it. Failure
        // returns 0, which the tests check before using the pid.
        if (!QFile::exists(path) && !QFile::copy(QStringLiteral("/bin/sleep"), path))
            return 0;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        const std::string program = path.toStdString();
        // 120 seconds outlast the test, so a child that ends early was ended by a signal.
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("120"), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            return 0;
        m_children.push_back(pid);
        // The scan goes by program name, so the name must be readable before the caller scans.
        WaitUntil([pid] { return ProcessSnapshot::ProgramName(pid) == "watchedapp"; }, 5000);
        return pid;
    }

    // The child's terminating signal once it ended; 0 when it did not.
    int EndSignal(pid_t pid)
    {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which keeps the poll going; the pid itself
        // means the child has ended and is reaped.
        if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000))
            return 0;
        // A reaped pid must leave the list, or TearDown would signal a number the system may have
        // given to another process.
        std::erase(m_children, pid);
        // A normal exit gives -1, so it cannot pass for a signal or for the 0 of a child still
        // running.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    }

    TestMeetingd m_meetingd;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::vector<pid_t> m_children;
};

TEST_F(MeetingTimersEndToEndTest, ScanShowsTheWatchedProgramAndTheButtonEndsIt)
{
    ResetTestMediaClient();
    Open();
    ASSERT_TRUE(WaitUntil([&] {
        return std::find(m_dialog->m_Session.m_vecAppNames.begin(), m_dialog->m_Session.m_vecAppNames.end(), QStringLiteral("watchedapp"))
            != m_dialog->m_Session.m_vecAppNames.end();
    })) << "the watch list never came";
    EXPECT_TRUE(m_dialog->IsTimerRunning(MeetingTimers::TIMER_PROCESS_SCAN));
    EXPECT_TRUE(m_dialog->IsTimerRunning(MeetingTimers::TIMER_PAGE_QUEUE));
    CDataDlg& area = *m_dialog->m_Panels.m_pDataDlg;
    CTrafficMgrDlg* traffic = area.TrafficPage();
    m_dialog->OnProcessScanTick();
    EXPECT_EQ(area.FindTab(traffic), -1) << "nothing watched runs";

    const pid_t first = StartWatchedApp();
    const pid_t second = StartWatchedApp();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    m_dialog->OnProcessScanTick();
    ASSERT_GE(area.FindTab(traffic), 0);
    EXPECT_EQ(area.CurrentTab(), area.FindTab(traffic));
    ASSERT_EQ(traffic->RowCount(), 2);
    // Compared as sets, because the order of the two rows is not part of what is tested.
    std::set<uint32_t> pids = {traffic->RowProcessId(0), traffic->RowProcessId(1)};
    EXPECT_EQ(pids, (std::set<uint32_t>{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}));
    EXPECT_EQ(traffic->RowName(0), QStringLiteral("watchedapp"));

    // One of them ends before the button: the other is still ended.
    ::kill(first, SIGKILL);
    EXPECT_EQ(EndSignal(first), SIGKILL);
    traffic->OnEndProcesses();
    // SIGTERM proves the button ended it, as the test itself only sends SIGKILL.
    EXPECT_EQ(EndSignal(second), SIGTERM);
    EXPECT_EQ(traffic->RowCount(), 2) << "the rows stay until the next scan";
    m_dialog->OnProcessScanTick();
    EXPECT_EQ(area.FindTab(traffic), -1);
    EXPECT_EQ(traffic->RowCount(), 0);
}

TEST_F(MeetingTimersEndToEndTest, ConvertedSlideReachesASecondParticipant)
{
    ASSERT_EQ(BindProxyMediaClient(), MediaClientStatus::Ok);
    // The clock is set before anything is queued, so both entries count from 5000.
    SlidePreloadQueue::SetTickCountSource(&TestTick);
    g_tick = 5000;
    Open();
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Panels.m_pUserListDlg->GetRowCount() == 1; })) << "never admitted";
    const auto port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
    TestParticipant peer(port, "1001", "Bob", 0);
    ASSERT_TRUE(peer.ConnectAndJoin());

    // Queued at 5000, the entry is 1000 ms old at 6000 and stays, and 1300 ms old at 6300 and goes
    // out. The reply's first field becomes the file name, the second the page count, and the 4 the
    // current page.
    m_dialog->EnqueuePreloadSlide(4, std::make_unique<std::string>("deck_4.swf|9|deck.ppt|x|y"));
    m_dialog->EnqueuePreloadSlide(5, nullptr);
    g_tick = 6000;
    m_dialog->OnPageQueueTick();
    EXPECT_FALSE(peer.Receives("ClientFunc_PreloadPage", 300)) << "1000 ms old: not yet";
    g_tick = 6300;
    m_dialog->OnPageQueueTick();
    RtmpCommand invoke;
    ASSERT_TRUE(peer.WaitFor("ClientFunc_PreloadPage", invoke));
    // The relay puts the sender's id before the payload.
    ASSERT_FALSE(invoke.arguments.empty());
    // Taking the last argument finds the payload whatever the relay puts in front.
    const AMFVariant& page = invoke.arguments.back();
    EXPECT_EQ(page["m_NewFileName"].AsString(), "deck_4.swf");
    EXPECT_EQ(page["m_PageCount"].AsString(), "9");
    EXPECT_EQ(page["m_curPageNum"].AsInt(), 4);
    EXPECT_EQ(m_dialog->m_Panels.m_pDataDlg->LastWhiteboardCall(), "PreloadPage");
    EXPECT_FALSE(peer.Receives("ClientFunc_PreloadPage", 300)) << "the entry without a reply sends nothing";
}

} // namespace

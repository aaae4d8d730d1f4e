// The program started as a process: the refusals that end it, each with its
// message and a nonzero exit code, and an address that passes.

#include "CMeetingApp.h"

#include "MeetingdProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// Built on the first call and handed out again on later ones, never deleted. QCoreApplication
// keeps references to argc and argv, so these are static and live as long as it does.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "tessaly_startup_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// The fallback is computed even when the variable is set, and applicationDirPath() needs an
// application object, so App() must have run first; SetUp sees to that.
QString BinDir()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

// An exitCode of -1 means the program crashed, never started or ran past Start's limit; in the
// last two cases output stays empty.
struct ProcessRun
{
    int exitCode = -1;
    QString output; // standard output and error together
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_runtime.isValid());
    }

    // What the test runner has, with the folders, platform and language replaced. On the offscreen
    // platform main() writes message boxes to standard error, which is how the tests can read a
    // refusal.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESSALY_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        // No desktop proxy: a start with an address asks for nothing.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessaly.meeting.join.info=true\ntessaly.meeting.presence.info=true"));
        return environment;
    }

    // For programs that end by themselves: blocks until the exit or for 30 seconds, then kills.
    // Programs that stay open go through Launch and WaitForOutput instead.
    ProcessRun Start(const QStringList& arguments, const QString& program = BinDir() + QStringLiteral("/tessaly"))
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ProcessRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            // kill() only sends the signal; this wait lets the process be gone before its QProcess
            // is destroyed.
            process.waitForFinished();
            return run;
        }
        // exitCode() means something only after a normal exit, so a crash is turned into -1 and
        // cannot pass for a code of the program.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }

    // The program with the test's environment, running until the test ends it.
    void Launch(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(Environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(BinDir() + QStringLiteral("/tessaly"), arguments);
        // A failed assertion leaves only this function, not the test that called it. WaitForOutput
        // then returns false at once, because the process is not running.
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Adds what the process wrote to m_output and searches all of it, so a text that came with an
    // earlier wait, or in two pieces, is found too. Gives false after 30 seconds or once the
    // process has ended.
    bool WaitForOutput(QProcess& process, const char* text)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && process.state() == QProcess::Running) {
            // Short waits let the loop notice an ended process or the time limit even when nothing
            // is written.
            process.waitForReadyRead(200);
            m_output += QString::fromUtf8(process.readAll());
            if (m_output.contains(QString::fromUtf8(text)))
                return true;
        }
        return false;
    }

    // Call it before LockMeeting, which opens the same database file, and before Address, which
    // would otherwise settle on a port without a server.
    void StartMeetingd()
    {
        m_meetingd = std::make_unique<MeetingdProcess>(m_home.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
        m_httpPort = m_meetingd->HttpPort();
    }

    // The meeting refuses joiners from now on.
    void LockMeeting(int meeting)
    {
        {
            // The inner block destroys the query and the connection before removeDatabase, which
            // must not be called while either is in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            db.setDatabaseName(m_home.filePath(QStringLiteral("meetingd.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("UPDATE meetings SET status = 1 WHERE id = %1").arg(meeting)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    }

    // A meeting address for the test's server; without one, a port nothing listens on.
    QString Address(int meeting)
    {
        // Port 0 lets the system pick a free one. The probe closes at the end of the block, and
        // the number is kept, so later addresses name the same port.
        if (m_httpPort == 0) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_httpPort = probe.serverPort();
        }
        return QStringLiteral("ivra://127.0.0.1:%1/%2/Ann/0/0/45/1/0/").arg(m_httpPort).arg(meeting);
    }

    // Declared before m_meetingd and so destroyed after it: the server is gone before the folder
    // holding its database is removed.
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
    std::unique_ptr<MeetingdProcess> m_meetingd;
    // 0 until StartMeetingd or the first Address call sets it.
    quint16 m_httpPort = 0;
    QString m_output;
};

// The program's exit codes (app/README.md).
constexpr int MeetingStartup_kExitJoinError = 6;
constexpr int MeetingStartup_kExitConfigFailed = 9;

TEST_F(StartupTest, AddressOpensTheMeetingWindowWhichLeavesOnSigterm)
{
    StartMeetingd();
    QProcess process;
    Launch(process, {Address(1001)});
    // Only a program that has reached the server is sent the signal, so the test covers leaving a
    // meeting and not an interrupted start.
    ASSERT_TRUE(WaitForOutput(process, "connected to")) << m_output.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000)) << m_output.toStdString();
    m_output += QString::fromUtf8(process.readAll());
    // SIGTERM left to its default action would count as a crash here; a normal exit shows that the
    // program handled it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << m_output.toStdString();
}

TEST_F(StartupTest, TwoProgramsMeetAndSeeEachOtherLeave)
{
    StartMeetingd();
    QTemporaryDir secondHome;
    ASSERT_TRUE(secondHome.isValid());
    QProcess first;
    Launch(first, {Address(1001)});
    ASSERT_TRUE(WaitForOutput(first, "admitted as")) << m_output.toStdString();

    // Another profile, another name and account: both are listed.
    QProcess second;
    QProcessEnvironment environment = Environment();
    // The instance lock lies in the profile folder, so with the first program's home the second
    // would be refused.
    environment.insert(QStringLiteral("TESSALY_HOME"), secondHome.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(BinDir() + QStringLiteral("/tessaly"),
                 {QStringLiteral("ivra://127.0.0.1:%1/1001/Bea/0/0/46/1/0/").arg(m_httpPort)});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(WaitForOutput(first, "joined:")) << m_output.toStdString();
    // m_output holds only what the first program wrote, so the name shows that Bea was seen from
    // the other side.
    EXPECT_TRUE(m_output.contains(QStringLiteral("Bea"))) << m_output.toStdString();

    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    ASSERT_TRUE(WaitForOutput(first, "left:")) << m_output.toStdString();

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0) << m_output.toStdString();
}

TEST_F(StartupTest, JoinFailuresEndWithTheirMessageAndCode)
{
    StartMeetingd();
    LockMeeting(1001);
    struct Case
    {
        const char* name;
        int meeting;
        bool serverStopped;
        const char* message;
        int exitCode;
    };
    const Case cases[] = {
        {"locked room", 1001, false, "The meeting room is locked.", MeetingStartup_kExitJoinError},
        // The configuration names the meeting, so an unknown one ends there,
        // saying which of the two it was.
        {"unknown meeting", 4242, false, "The meeting does not exist.", MeetingStartup_kExitConfigFailed},
        {"stopped server", 1001, true, "Could not connect to the meeting server.", MeetingStartup_kExitConfigFailed},
    };
    // The stopped server has to stay the last case, since nothing starts it again. Its port is
    // still in m_httpPort, so Address(1001) then leads to where the server was.
    for (const Case& c : cases) {
        if (c.serverStopped)
            m_meetingd->Stop();
        const ProcessRun run = Start({Address(c.meeting)});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.message))) << c.name << ": " << run.output.toStdString();
    }
}

TEST_F(StartupTest, MalformedAddressesEndWithTheParameterError)
{
    // Address() gives seven fields after the host and a closing slash. The first address here has
    // six and no slash; the second has six as well, but would have seven if %2F were decoded
    // before splitting; the third has no scheme.
    for (const char* address : {"ivra://srv/1/A/2/1/7/0", "ivra://srv/1/A%2FB/2/1/7/0", "garbage"}) {
        const ProcessRun run = Start({QString::fromUtf8(address)});
        EXPECT_NE(run.exitCode, 0) << address;
        EXPECT_TRUE(run.output.contains(QStringLiteral("command-line parameter error !"))) << address << ": " << run.output.toStdString();
    }
}

TEST_F(StartupTest, SecondInstanceIsRefusedWithItsMessage)
{
    // The running instance's lock, taken where the program looks for it: in
    // the profile folder the program is started with.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    const QByteArray home = qgetenv("TESSALY_HOME");
    // Set just long enough to work out the path, so that it matches the home Environment() gives
    // the program, then put back.
    qputenv("TESSALY_HOME", m_home.path().toLocal8Bit());
    const QString lockPath = CMeetingApp::InstanceLockPath();
    qputenv("TESSALY_HOME", home);
    QLockFile running(lockPath);
    ASSERT_TRUE(running.tryLock(0)) << lockPath.toStdString();
    const ProcessRun refused = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")});
    EXPECT_NE(refused.exitCode, 0);
    // The refusal must not repeat the address the program was started with.
    EXPECT_FALSE(refused.output.contains(QStringLiteral("ivra://"))) << refused.output.toStdString();
    EXPECT_FALSE(refused.output.trimmed().isEmpty());

    // Once the first instance has ended, a start succeeds.
    running.unlock();
    // No server runs, so this start is not expected to join; it only must not end with code 2 or
    // the message about an open meeting.
    const ProcessRun later = Start({Address(1001)});
    EXPECT_NE(later.exitCode, 2) << later.output.toStdString();
    EXPECT_FALSE(later.output.contains(QStringLiteral("A meeting is already open"))) << later.output.toStdString();
}

TEST_F(StartupTest, MissingMediaClientLibraryEndsWithItsMessage)
{
    // The program alone in a folder, without libProxy.so beside it.
    QTemporaryDir alone;
    ASSERT_TRUE(alone.isValid());
    const QString copy = alone.filePath(QStringLiteral("tessaly"));
    ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("/tessaly"), copy));
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    // No server runs here either, yet code 3 is expected and not the 9 of a failed configuration:
    // the library has to be missed before the server is asked.
    const ProcessRun run = Start({QStringLiteral("ivra://127.0.0.1:8080/1001/Ann/0/0/45/1/0/")}, copy);
    EXPECT_EQ(run.exitCode, 3) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("libProxy.so"))) << run.output.toStdString();
}

} // namespace

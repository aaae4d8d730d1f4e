// The messenger's join link: Bea is in 1001; the test messenger's window
// shows meetingd's invitation page of 1001 for "Noa", and a click on its
// "Join the meeting as Noa" link starts the program with that meeting
// address, whose meeting window opens and whose participant reaches Bea's
// list. The messenger's page stays where it was.

#include "Journey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

const QString kMessengerCaption = QStringLiteral("Tessaly Meeting");

QString BinDir()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

// The program a link started: the tessaly process whose TESSALY_HOME is home.
pid_t ProgramWithHome(const QString& home)
{
    const QByteArray wanted = "TESSALY_HOME=" + home.toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().split('\0').value(0).endsWith("/tessaly"))
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(wanted))
            return pid;
    }
    return 0;
}

// Gone, or ended and waiting for a parent that may never reap it.
bool Ended(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    return paren < 0 || text.mid(paren + 2, 1) == "Z";
}

// The page's one link, as the browser draws it: blue text. Its centre, or
// a null point when the window shows none.
QPoint LinkCentre(const QImage& screen, const QRect& window)
{
    QRect found;
    const QRect area = window.intersected(screen.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qBlue(pixel) > 160 && qRed(pixel) < 90 && qGreen(pixel) < 90)
                found = found.united(QRect(x, y, 1, 1));
        }
    return found.isValid() && found.width() > 20 ? found.center() : QPoint();
}

} // namespace

TEST_F(Journey, TheMessengersJoinLinkStartsTheProgramInThatMeeting)
{
#ifndef TESSALY_JOURNEY_MESSENGER
    GTEST_SKIP() << "this build has no test messenger (no browser engine)";
#endif
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);

    // The messenger, and whatever its link starts, with a home and a runtime
    // folder of their own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("tessaly"))));
    QProcess messenger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("TESSALY_HOME"), home.filePath(QStringLiteral("tessaly")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(name));
    messenger.setProcessEnvironment(environment);
    messenger.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray said;
    QObject::connect(&messenger, &QProcess::readyRead, [&] { said += messenger.readAll(); });
    const QString page = QStringLiteral("http://127.0.0.1:%1/52013?name=Noa").arg(HttpPort());
    messenger.start(BinDir() + QStringLiteral("/calvex_test_messenger"),
                    {QStringLiteral("--rtmp-port"), QString::number(RtmpPort()), QStringLiteral("--meeting"),
                     QStringLiteral("1001"), QStringLiteral("--nickname"), QStringLiteral("Mia"), QStringLiteral("--url"),
                     QStringLiteral("ivra://127.0.0.1:%1/52013?name=Noa").arg(HttpPort())});
    ASSERT_TRUE(messenger.waitForStarted());
    const pid_t messengerPid = static_cast<pid_t>(messenger.processId());
    QRect window;
    ASSERT_TRUE(WaitUntil([&] { return said.contains("shown\n") && m_display.FindWindow(messengerPid, kMessengerCaption, &window); },
                          30000))
        << said.toStdString();

    // The invitation page for Noa, with its link drawn.
    const auto pageLine = [&] {
        messenger.write("page\n");
        WaitUntil([&] { return said.contains("page "); }, 2000);
        const qsizetype at = said.lastIndexOf("page ");
        const QByteArray line = at < 0 ? QByteArray() : said.mid(at, said.indexOf('\n', at) - at);
        said.replace("page ", "seen ");
        return line;
    };
    ASSERT_TRUE(WaitUntil([&] { return pageLine().startsWith("page " + page.toUtf8() + ' '); }, 20000)) << said.toStdString();
    QPoint link;
    ASSERT_TRUE(WaitUntil(
        [&] {
            m_display.Raise(messengerPid, kMessengerCaption);
            m_display.FindWindow(messengerPid, kMessengerCaption, &window);
            link = LinkCentre(m_display.Grab(), window);
            return !link.isNull();
        },
        20000))
        << "no link drawn in the messenger's window";
    Step(QStringLiteral("The messenger's page with its join link"));

    // The click starts the program in 1001 as Noa; the page stays.
    m_display.Click(link);
    pid_t program = 0;
    ASSERT_TRUE(WaitUntil([&] { return (program = ProgramWithHome(home.filePath(QStringLiteral("tessaly")))) != 0; }, 20000))
        << "the link started no program\n" << said.toStdString();
    const auto stopProgram = [&] {
        if (program > 0 && kill(program, SIGTERM) == 0 && !WaitUntil([&] { return Ended(program); }, 10000))
            kill(program, SIGKILL);
    };
    EXPECT_TRUE(WaitUntil([&] { return m_display.FindWindow(program, MeetingTitle()); }, 60000))
        << "the program shows " << m_display.WindowTitles(program).join(QLatin1String(", ")).toStdString();
    const bool joined = WaitUntil([&] { return RosterHas(bea, QStringLiteral("Noa")); }, 30000);
    m_display.Raise(program, MeetingTitle());
    Step(QStringLiteral("The program the link started, in 1001"));
    Step(QStringLiteral("Bea sees Noa"), &bea);
    EXPECT_TRUE(joined) << "Noa never reached Bea's list";
    EXPECT_TRUE(pageLine().startsWith("page " + page.toUtf8() + ' ')) << "the messenger's page moved";
    EXPECT_TRUE(m_display.FindWindow(messengerPid, kMessengerCaption));

    stopProgram();
    ASSERT_TRUE(m_display.Close(messengerPid, kMessengerCaption));
    EXPECT_TRUE(WaitUntil([&] { return messenger.state() == QProcess::NotRunning; }, 20000)) << said.toStdString();
}

// The messenger journey: Bea is in 1001 with the program; the test messenger
// loads the plug-in, whose window opens meetingd's invitation page of 1001
// and whose media client joins the meeting: Bea's list gains the messenger's
// participant. The window's close box ends the session, the messenger hears
// the window closed, and Bea's list drops the participant.

#include "Journey.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kMessengerCaption = QStringLiteral("Tessaly Meeting");

QString MessengerProgram()
{
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")) +
           QStringLiteral("/calvex_test_messenger");
}

} // namespace

TEST_F(Journey, TheMessengerJoinsThroughThePluginAndLeavesByTheCloseBox)
{
#ifndef TESSALY_JOURNEY_MESSENGER
    GTEST_SKIP() << "this build has no test messenger (no browser engine)";
#endif
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);

    // The messenger on the same display, with a runtime folder of its own
    // (the plug-in's single-window lock and sockets live there).
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcess messenger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(name));
    messenger.setProcessEnvironment(environment);
    messenger.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray said;
    QObject::connect(&messenger, &QProcess::readyRead, [&] { said += messenger.readAll(); });
    const QString page = QStringLiteral("http://127.0.0.1:%1/52013").arg(HttpPort());
    messenger.start(MessengerProgram(), {QStringLiteral("--rtmp-port"), QString::number(RtmpPort()), QStringLiteral("--meeting"),
                                         QStringLiteral("1001"), QStringLiteral("--nickname"), QStringLiteral("Mia"),
                                         QStringLiteral("--url"), QStringLiteral("ivra://127.0.0.1:%1/52013").arg(HttpPort())});
    ASSERT_TRUE(messenger.waitForStarted());
    const pid_t pid = static_cast<pid_t>(messenger.processId());
    ASSERT_TRUE(WaitUntil([&] { return said.contains("shown\n") && m_display.FindWindow(pid, kMessengerCaption); }, 30000))
        << said.toStdString();

    // The window shows the invitation page of 1001.
    ASSERT_TRUE(WaitUntil(
        [&] {
            messenger.write("page\n");
            WaitUntil([&] { return said.contains("page "); }, 2000);
            const qsizetype at = said.lastIndexOf("page ");
            const QByteArray line = at < 0 ? QByteArray() : said.mid(at, said.indexOf('\n', at) - at);
            said.replace("page ", "seen ");
            return line.startsWith("page " + page.toUtf8() + ' ') && line.size() > 6 + page.size() && !line.endsWith("Not found");
        },
        20000))
        << said.toStdString();

    // Bea's list gains the messenger's participant.
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(bea, QStringLiteral("Mia")); }, 20000)) << said.toStdString();
    m_display.Raise(pid, kMessengerCaption);
    Step(QStringLiteral("The messenger's window"));
    Step(QStringLiteral("Bea sees the messenger's participant"), &bea);

    // The close box ends the session first, then the window; Bea's list drops it.
    ASSERT_TRUE(m_display.Close(pid, kMessengerCaption));
    ASSERT_TRUE(WaitUntil([&] { return said.contains("closed\n"); }, 20000)) << said.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return messenger.state() == QProcess::NotRunning; }, 10000)) << said.toStdString();
    EXPECT_EQ(messenger.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !RosterHas(bea, QStringLiteral("Mia")); }, 20000));
    Step(QStringLiteral("Bea's list without the messenger"), &bea);
}

// The test messenger in a meeting with the program: Bea runs a meeting
// window (tessaly_testhost) in 1001; the messenger opens the plug-in's
// window on meetingd's page and joins through its own media client; Bea's
// list shows it until its close box ends the session. Invitations the
// program hands to the messenger reach it one line each, in order.

#include "MeetingdProcess.h"
#include "MessengerLineSender.h"
#include "TestHostProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MessengerEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHostApp();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(MessengerEndToEndTest, BeaSeesTheMessengerUntilItsCloseBoxEndsTheSession)
{
    const QString address =
        QStringLiteral("ivra://127.0.0.1:%1/1001/Bea/0/0/2/1/52013/").arg(m_meetingd->HttpPort());
    TestHostProcess bea(address, m_dir.filePath(QStringLiteral("Bea")));
    ASSERT_TRUE(TestHostWaitUntil([&] { return bea.RosterNames().contains(QStringLiteral("Bea")); }))
        << bea.Transcript().toStdString();

    QProcess messenger;
    QByteArray said;
    QObject::connect(&messenger, &QProcess::readyReadStandardOutput, [&] { said += messenger.readAllStandardOutput(); });
    messenger.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/calvex_test_messenger"),
                    {QStringLiteral("--rtmp-port"), QString::number(m_meetingd->RtmpPort()), QStringLiteral("--meeting"),
                     QStringLiteral("1001"), QStringLiteral("--nickname"), QStringLiteral("Mia"), QStringLiteral("--url"),
                     QStringLiteral("ivra://127.0.0.1:%1/52013").arg(m_meetingd->HttpPort())});
    ASSERT_TRUE(TestHostWaitUntil([&] { return said.contains("shown\n"); }))
        << said.toStdString() << messenger.readAllStandardError().toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] { return bea.RosterNames().contains(QStringLiteral("Mia")); }))
        << bea.Transcript().toStdString();

    // Two contacts invited, as the program's invitation hands them over.
    EXPECT_EQ(MessengerLineSender::Send({7, 9}), 2);
    EXPECT_TRUE(TestHostWaitUntil([&] { return said.contains("invite MY_IPC_MESSAGE 9 0\n"); })) << said.toStdString();
    EXPECT_TRUE(said.contains("invite MY_IPC_MESSAGE 7 0\ninvite MY_IPC_MESSAGE 9 0\n")) << said.toStdString();

    messenger.write("close-box\n");
    ASSERT_TRUE(TestHostWaitUntil([&] { return said.contains("closed\n"); })) << said.toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] { return messenger.state() == QProcess::NotRunning; }));
    EXPECT_EQ(messenger.exitCode(), 0);
    EXPECT_TRUE(TestHostWaitUntil([&] { return !bea.RosterNames().contains(QStringLiteral("Mia")); }))
        << bea.Transcript().toStdString();
}

} // namespace

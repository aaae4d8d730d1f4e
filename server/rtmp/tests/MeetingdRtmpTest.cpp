#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "TestParticipant.h"

// The built meetingd program, as a user starts it, with real RTMP clients.
namespace {

class MeetingdRtmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TESSALY_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    ASSERT_TRUE(m_dir.Valid());
    m_meetingd.setProcessChannelMode(QProcess::SeparateChannels);
    m_meetingd.start(QString::fromUtf8(bin) + QStringLiteral("/meetingd"),
                     {QStringLiteral("--db"), QString::fromStdString(m_dir.File("meetingd.db").string()),
                      QStringLiteral("--rtmp-port"), QStringLiteral("0"), QStringLiteral("--http-port"),
                      QStringLiteral("0")});
    ASSERT_TRUE(m_meetingd.waitForStarted(5000));
    // The port the system picked is announced on stderr.
    const QRegularExpression announced(QStringLiteral("rtmp://127\\.0\\.0\\.1:(\\d+)"));
    QString log;
    // Seeding the new database takes seconds on a loaded machine, far more
    // in an instrumented build.
    QDeadlineTimer deadline(90000);
    while (m_port == 0 && !deadline.hasExpired() && m_meetingd.state() == QProcess::Running) {
      m_meetingd.waitForReadyRead(100);
      log += QString::fromLocal8Bit(m_meetingd.readAllStandardError());
      const auto match = announced.match(log);
      if (match.hasMatch()) m_port = uint16_t(match.captured(1).toUInt());
    }
    ASSERT_NE(m_port, 0) << log.toStdString();
  }
  void TearDown() override {
    m_meetingd.terminate();
    if (!m_meetingd.waitForFinished(3000)) m_meetingd.kill();
    m_meetingd.waitForFinished(3000);
  }

  TempDir m_dir{"meetingd-rtmp-"};
  QProcess m_meetingd;
  uint16_t m_port = 0;
};

TEST_F(MeetingdRtmpTest, RtmpdumpMayNotPlayWithoutJoining) {
  QProcess rtmpdump;
  rtmpdump.setProcessChannelMode(QProcess::MergedChannels);
  rtmpdump.start(QStringLiteral("rtmpdump"),
                 {QStringLiteral("-r"), QStringLiteral("rtmp://127.0.0.1:%1/meeting/1001").arg(m_port),
                  QStringLiteral("-a"), QStringLiteral("meeting/1001"), QStringLiteral("-y"),
                  QStringLiteral("nosuchstream"), QStringLiteral("--live"), QStringLiteral("-m"), QStringLiteral("10"),
                  QStringLiteral("-V"), QStringLiteral("-o"), QStringLiteral("/dev/null")});
  ASSERT_TRUE(rtmpdump.waitForFinished(30000));
  const std::string log = QString::fromLocal8Bit(rtmpdump.readAll()).toStdString();
  EXPECT_NE(rtmpdump.exitCode(), 0) << log;
  EXPECT_NE(log.find("NetConnection.Connect.Success"), std::string::npos) << log;
  EXPECT_NE(log.find("NetStream.Play.Failed"), std::string::npos) << log;
}

TEST_F(MeetingdRtmpTest, ParticipantsOverAnAttachedSocketMeet) {
  // A proxy tunnel hands the client a socket that is already connected.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  TestParticipant ann(m_port, "1001", "Ann");
  ASSERT_TRUE(ann.Connection().Attach(fd, 5000)) << ann.Connection().Error();
  ASSERT_TRUE(ann.Connect());
  TestParticipant bob(m_port, "1001", "Bob");
  ASSERT_TRUE(bob.ConnectAndJoin());
  ASSERT_TRUE(ann.Join());
  RtmpCommand userIn;
  ASSERT_TRUE(bob.WaitFor("ClientFunc_UserIn", userIn));
  EXPECT_EQ(userIn.arguments[0]["m_NickName"].AsString(), "Ann");
}

}  // namespace

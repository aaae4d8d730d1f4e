#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The recordings the web service lists for a meeting: (name, length in ms), oldest first.
std::vector<std::pair<std::string, qint64>> Records(const std::string& database, int meeting) {
  std::vector<std::pair<std::string, qint64>> records;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("records-check"));
    db.setDatabaseName(QString::fromStdString(database));
    if (db.open()) {
      QSqlQuery query(db);
      query.prepare(QStringLiteral("SELECT name, duration_ms FROM records WHERE meeting_id = ? ORDER BY id"));
      query.addBindValue(meeting);
      if (query.exec())
        while (query.next()) records.emplace_back(query.value(0).toString().toStdString(), query.value(1).toLongLong());
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("records-check"));
  return records;
}

// A server function's effects are in the database once a later call was answered.
void RoundTrip(TestParticipant& participant) {
  ASSERT_TRUE(participant.Call("ServerFunc_WBRequestDocs", CallParameters({0})));
  ASSERT_TRUE(participant.Receives("ClientFunc_DocsAll", 5000));
}

TEST_F(MeetingdRtmpTest, StoppedRecordingsAreListedWithTheirLength) {
  const std::string database = m_dir.File("meetingd.db").string();
  auto ann = std::make_unique<TestParticipant>(m_port, "1001", "Ann");
  ASSERT_TRUE(ann->ConnectAndJoin()) << ann->Connection().Error();
  // The demo data lists recordings of its own.
  const size_t seeded = Records(database, 1001).size();

  // A stop without a running recording changes nothing.
  ASSERT_TRUE(ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip(*ann);
  EXPECT_EQ(Records(database, 1001).size(), seeded);

  ASSERT_TRUE(ann->Call("Remote_StartRecord", CallParameters({1})));
  // The recording runs from when meetingd took the start, not from when it was sent.
  RoundTrip(*ann);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip(*ann);
  const auto records = Records(database, 1001);
  ASSERT_EQ(records.size(), seeded + 1);
  EXPECT_EQ(records.back().first.rfind("Demo meeting 20", 0), 0u) << records.back().first << ": name and start time";
  EXPECT_GE(records.back().second, 300);
  EXPECT_LT(records.back().second, 60000);
  // The second stop finds nothing running.
  ASSERT_TRUE(ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip(*ann);
  EXPECT_EQ(Records(database, 1001).size(), seeded + 1);

  // A recording nobody stopped ends with the last participant.
  ASSERT_TRUE(ann->Call("Remote_StartRecord", CallParameters({1})));
  RoundTrip(*ann);
  ann->Connection().Close();
  ann.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Records(database, 1001).size() < seeded + 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Records(database, 1001).size(), seeded + 2);
}

}  // namespace

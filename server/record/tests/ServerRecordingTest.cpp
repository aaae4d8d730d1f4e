// A server recording of what a participant publishes becomes the MP4 the
// recorded-meeting page plays: meetingd as a user runs it, ffmpeg as the
// camera and microphone, ffprobe and ffmpeg reading the file back.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <thread>

#include "DecodedPictures.h"
#include "HttpGetBody.h"
#include "MeetingdProcess.h"
#include "TempDir.h"
#include "TestParticipant.h"

namespace {

// The web requests of the test need an application object.
void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "server_record_tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

// A body fetched as the demo account "test", signed in first: a meeting's
// recordings and their player go only to its accounts and participants.
QByteArray GetAsTheDemoAccount(uint16_t port, const QString& address) {
  QNetworkAccessManager account;  // keeps the login's session cookie
  const auto finish = [](QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
  };
  QNetworkRequest login(QUrl(QStringLiteral("http://127.0.0.1:%1/amfphp/json.php/LoginMeeting.UserLogin").arg(port)));
  login.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  if (!finish(account.post(login, QByteArray("0=%22test%22&1=%22test123%22&2=%22www%22"))).contains("userid")) return {};
  return finish(account.get(QNetworkRequest(QUrl(address))));
}

class ServerRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(m_dir.Valid());
    m_meetingd.SetArguments({QStringLiteral("--open-media"), QStringLiteral("--data"), DataDir()});
    QString said;
    ASSERT_TRUE(m_meetingd.Start(&said)) << said.toStdString();
    m_ann = std::make_unique<TestParticipant>(m_meetingd.RtmpPort(), "1001", "Ann");
    ASSERT_TRUE(m_ann->ConnectAndJoin()) << m_ann->Connection().Error();
  }

  QString DataDir() const { return QString::fromStdString(m_dir.File("data").string()); }

  // A server function's effects are done once a later call was answered.
  void RoundTrip() {
    ASSERT_TRUE(m_ann->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
    ASSERT_TRUE(m_ann->Receives("ClientFunc_DocsAll", 10000));
  }

  // ffmpeg publishing a test picture (H.264) and a tone (Speex, as the
  // client sends it) as Ann's camera for `seconds`.
  void StartCamera(int seconds) {
    m_camera.setProcessChannelMode(QProcess::MergedChannels);
    m_camera.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc=size=320x240:rate=15"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=16000"),
                    QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                    QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("-c:a"), QStringLiteral("libspeex"), QStringLiteral("-ar"), QStringLiteral("16000"),
                    QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("flv"),
                    QStringLiteral("rtmp://127.0.0.1:%1/1001/liveV%2-0").arg(m_meetingd.RtmpPort()).arg(m_ann->Id())});
    ASSERT_TRUE(m_camera.waitForStarted(10000));
  }

  void WaitForCamera() {
    ASSERT_TRUE(m_camera.waitForFinished(60000));
    EXPECT_EQ(m_camera.exitCode(), 0) << m_camera.readAll().toStdString();
  }

  qint64 LastRecordId() {
    qint64 id = 0;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("record-id"));
      db.setDatabaseName(QString::fromStdString(m_dir.File("meetingd.db").string()));
      if (db.open()) {
        QSqlQuery query(QStringLiteral("SELECT MAX(id) FROM records WHERE meeting_id = 1001"), db);
        if (query.next()) id = query.value(0).toLongLong();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("record-id"));
    return id;
  }

  // The file of the recording once meetingd has written it; empty after the time.
  QString RecordedFile(qint64 id) {
    const QString path = DataDir() + QStringLiteral("/uploads/record-%1.mp4").arg(id);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!QFile::exists(path) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return QFile::exists(path) ? path : QString();
  }

  static QJsonObject Probe(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_name,codec_type:format=duration"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!probe.waitForFinished(30000)) return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
  }

  TempDir m_dir{"server-recording-"};
  MeetingdProcess m_meetingd{QString::fromStdString(m_dir.File("meetingd.db").string())};
  std::unique_ptr<TestParticipant> m_ann;
  QProcess m_camera;
};

TEST_F(ServerRecordingTest, PublishedCameraAndSoundBecomeThePlayersMp4) {
  ASSERT_TRUE(m_ann->Call("Remote_StartRecord", CallParameters({1})));
  RoundTrip();
  StartCamera(3);
  WaitForCamera();
  ASSERT_TRUE(m_ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip();
  const qint64 id = LastRecordId();
  ASSERT_GT(id, 0);
  const QString file = RecordedFile(id);
  ASSERT_FALSE(file.isEmpty()) << m_meetingd.Said().toStdString();

  const QJsonObject probe = Probe(file);
  QStringList codecs;
  for (const auto& stream : probe[QStringLiteral("streams")].toArray())
    codecs << stream[QStringLiteral("codec_type")].toString() + QLatin1Char(':') +
                  stream[QStringLiteral("codec_name")].toString();
  // The picture as it was sent; the Speex sound made AAC, which players play.
  EXPECT_EQ(codecs, (QStringList{QStringLiteral("video:h264"), QStringLiteral("audio:aac")}))
      << codecs.join(QLatin1Char(' ')).toStdString();
  const double duration = probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
  EXPECT_GT(duration, 2.0);
  EXPECT_LT(duration, 10.0);
  const auto [pictures, complaints] = DecodePictures(file);
  EXPECT_GE(pictures, 30) << complaints;
  EXPECT_TRUE(complaints.empty()) << complaints;

  // The recorded-meeting page's video address serves it, to the meeting's
  // accounts (and participants) only.
  const QString address =
      QStringLiteral("http://127.0.0.1:%1/uploads/record-%2.mp4").arg(m_meetingd.HttpPort()).arg(id);
  EXPECT_TRUE(HttpGetBody(address).isEmpty()) << "served to a caller without a session";
  const QByteArray served = GetAsTheDemoAccount(m_meetingd.HttpPort(), address);
  EXPECT_EQ(served.size(), QFile(file).size());
  // Nothing of the recording's work stays behind.
  EXPECT_TRUE(QDir(DataDir() + QStringLiteral("/recording")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(ServerRecordingTest, RecordingStartedMidStreamBeginsWithAWholePicture) {
  // The camera runs before the recording starts: the recording takes the
  // relay's picture group, so the file decodes from its first picture.
  StartCamera(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_TRUE(m_ann->Call("Remote_StartRecord", CallParameters({1})));
  RoundTrip();
  WaitForCamera();
  ASSERT_TRUE(m_ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip();
  const QString file = RecordedFile(LastRecordId());
  ASSERT_FALSE(file.isEmpty()) << m_meetingd.Said().toStdString();
  const auto [pictures, complaints] = DecodePictures(file);
  EXPECT_GE(pictures, 15) << complaints;
  EXPECT_TRUE(complaints.empty()) << complaints;
}

TEST_F(ServerRecordingTest, ACameraNobodyWatchesIsAskedForWhileTheMeetingRecords) {
  // Ann alone, with a camera: nobody watches it, so her client does not
  // publish it. The recording asks for it, as a watcher of its own, and lets
  // it go at its end; a camera turned on during the recording is asked for too.
  ASSERT_TRUE(m_ann->Call("ServerFunc_SetClientProperty", CallParameters({std::string("m_VideoStatus"), 1})));
  ASSERT_TRUE(m_ann->Call("Remote_StartRecord", CallParameters({1})));
  RtmpCommand watch;
  ASSERT_TRUE(m_ann->WaitFor("ClientFunc_WatchBuddyVideo", watch, 10000)) << "the recording did not ask for the camera";
  ASSERT_EQ(watch.arguments.size(), 2u);
  const uint32_t recorder = watch.arguments[0].AsUInt();
  EXPECT_NE(recorder, 0u);
  EXPECT_NE(recorder, m_ann->Id()) << "the recording watches under an id of its own";
  EXPECT_EQ(watch.arguments[1].AsInt(), 0);

  TestParticipant bob(m_meetingd.RtmpPort(), "1001", "Bob");
  ASSERT_TRUE(bob.ConnectAndJoin()) << bob.Connection().Error();
  AMFVariant cameras = AMFVariant::MakeArray();
  for (const char* name : {"front", "side"}) {
    AMFVariant camera = AMFVariant::MakeObject();
    camera["DeviceName"] = std::string(name);
    cameras.PushToArray(camera);
  }
  AMFVariant properties = AMFVariant::MakeObject();
  properties["m_VideoStatus"] = 1;
  properties["m_CamList"] = cameras;
  ASSERT_TRUE(bob.Call("ServerFunc_SetClientPropertyMulti", CallParameters({properties})));
  std::vector<int> asked;
  for (int i = 0; i < 2; ++i) {
    RtmpCommand bobWatch;
    ASSERT_TRUE(bob.WaitFor("ClientFunc_WatchBuddyVideo", bobWatch, 10000)) << "camera " << i << " of Bob";
    EXPECT_EQ(bobWatch.arguments[0].AsUInt(), recorder);
    asked.push_back(bobWatch.arguments[1].AsInt());
  }
  EXPECT_EQ(asked, (std::vector<int>{0, 1}));

  ASSERT_TRUE(m_ann->Call("Remote_StopRecord", CallParameters({0})));
  RtmpCommand unwatch;
  ASSERT_TRUE(m_ann->WaitFor("ClientFunc_UnWatchBuddyVideo", unwatch, 10000)) << "the camera was not let go";
  EXPECT_EQ(unwatch.arguments[0].AsUInt(), recorder);
  EXPECT_EQ(unwatch.arguments[1].AsInt(), 0);
  for (int i = 0; i < 2; ++i) {
    RtmpCommand bobUnwatch;
    ASSERT_TRUE(bob.WaitFor("ClientFunc_UnWatchBuddyVideo", bobUnwatch, 10000)) << "camera " << i << " of Bob";
  }
  // Without a recording, a camera announced is nobody's business.
  ASSERT_TRUE(m_ann->Call("ServerFunc_SetClientProperty", CallParameters({std::string("m_VideoStatus"), 1})));
  RoundTrip();
  EXPECT_FALSE(m_ann->Receives("ClientFunc_WatchBuddyVideo", 500));
}

TEST_F(ServerRecordingTest, TheDemoRecordingPlaysFromAMeetingdStartedByHand) {
  // The seeded "Product demo" of 1002: meetingd made its file at its start.
  const QString file = DataDir() + QStringLiteral("/uploads/record-2.mp4");
  ASSERT_TRUE(QFile::exists(file)) << m_meetingd.Said().toStdString();
  const QJsonObject probe = Probe(file);
  QStringList codecs;
  for (const auto& stream : probe[QStringLiteral("streams")].toArray())
    codecs << stream[QStringLiteral("codec_type")].toString() + QLatin1Char(':') +
                  stream[QStringLiteral("codec_name")].toString();
  EXPECT_EQ(codecs, (QStringList{QStringLiteral("video:h264"), QStringLiteral("audio:aac")}))
      << codecs.join(QLatin1Char(' ')).toStdString();
  const double duration = probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
  EXPECT_NEAR(duration, 5.0, 0.5) << "as long as the list says";
  const auto [pictures, complaints] = DecodePictures(file);
  EXPECT_GE(pictures, 70) << complaints;
  EXPECT_TRUE(complaints.empty()) << complaints;

  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_meetingd.HttpPort());
  EXPECT_EQ(GetAsTheDemoAccount(m_meetingd.HttpPort(), base + QStringLiteral("/uploads/record-2.mp4")).size(),
            QFile(file).size());
  const QByteArray page =
      GetAsTheDemoAccount(m_meetingd.HttpPort(), base + QStringLiteral("/static/flex/VODPlayer.swf?recordid=2&meetingid=1002"));
  EXPECT_TRUE(page.contains("<video")) << page.toStdString();

  // A second start finds the file and keeps it.
  const QDateTime made = QFileInfo(file).lastModified();
  m_ann.reset();
  m_meetingd.Stop();
  QString said;
  ASSERT_TRUE(m_meetingd.Start(&said)) << said.toStdString();
  EXPECT_EQ(QFileInfo(file).lastModified(), made);
}

TEST_F(ServerRecordingTest, ARecordingWithoutMediaSaysSoInItsPlayer) {
  ASSERT_TRUE(m_ann->Call("Remote_StartRecord", CallParameters({1})));
  RoundTrip();
  ASSERT_TRUE(m_ann->Call("Remote_StopRecord", CallParameters({0})));
  RoundTrip();
  const qint64 id = LastRecordId();
  ASSERT_GT(id, 0);
  const QByteArray page = GetAsTheDemoAccount(
      m_meetingd.HttpPort(),
      QStringLiteral("http://127.0.0.1:%1/static/flex/VODPlayer.swf?recordid=%2&meetingid=1001").arg(m_meetingd.HttpPort()).arg(id));
  EXPECT_FALSE(page.contains("<video")) << "a player with nothing to play stands at 0:00";
  EXPECT_TRUE(page.contains("holds no picture or sound")) << page.toStdString();
}

}  // namespace

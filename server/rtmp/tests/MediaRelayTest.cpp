/*
 * Starts a meeting server with its own database in a temporary directory and talks to it over RTMP
 * connections, checking who may publish, who may play and which media reach a player. A StreamEnd
 * borrows a participant's connection and gets its stream id from Create(), which must come before
 * publish, play or media. Its reads take messages off the connection in order and drop those they
 * do not look for, so each test has to read in the order the server answers. The tests with ffmpeg
 * and ffprobe run them as separate processes and show what the openMedia setting changes.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "MediaRelay.h"
#include "MeetingServerThread.h"
#include "RtmpCommand.h"
#include "TempDir.h"
#include "TestParticipant.h"

// The meeting server's media relay: participants' sender rules, waiting and
// late players, and real RTMP tools (ffmpeg publishing, ffprobe reading).
namespace {

// One media stream of a participant's connection, spoken at the protocol level.
class StreamEnd {
 public:
  explicit StreamEnd(RtmpClientConnection& connection) : m_connection(connection) {}

  // Asks for a stream and reads until the "_result" with the same transaction id comes; whatever
  // arrives before it is thrown away. The 10 seconds apply to each single receive, not to the
  // whole wait. A stream id of 0 counts as failure.
  bool Create() {
    RtmpCommand create;
    create.name = "createStream";
    create.transactionId = m_connection.NextTransactionId();
    create.arguments.push_back(AMFVariant());
    if (!m_connection.SendCommand(create)) return false;
    RtmpMessage message;
    while (m_connection.Receive(message, 10000) == 1) {
      RtmpCommand reply;
      if (message.type == RTMP_COMMAND_AMF0 && RtmpCommand::Decode(message.payload, reply) &&
          reply.name == "_result" && reply.transactionId == create.transactionId && !reply.arguments.empty()) {
        // AMF0 carries numbers as doubles, so the stream id is converted back to an integer here.
        m_id = uint32_t(reply.arguments[0].AsDouble());
        return m_id != 0;
      }
    }
    return false;
  }
  // True means only that the command went out. Whether the server accepted it is learned from
  // NextStatus(). A publish also carries the publishing type, "live".
  bool Send(const std::string& name, const std::string& streamName) {
    RtmpCommand command;
    command.name = name;
    command.arguments.push_back(AMFVariant(streamName));
    if (name == "publish") command.arguments.push_back(AMFVariant("live"));
    return m_connection.SendCommand(command, m_id);
  }
  bool SendMedia(uint8_t type, uint32_t timestamp, std::string body) {
    return m_connection.SendMessage(MakeRtmpMediaMessage(type, m_id, timestamp, std::move(body)));
  }
  // Reads until an onStatus of this stream arrives; media of this stream
  // received meanwhile are kept. "" on time-out.
  std::string NextStatus(int timeoutMs = 10000) {
    RtmpMessage message;
    while (m_connection.Receive(message, timeoutMs) == 1) {
      // A message for another stream id is lost here, not put aside, so two StreamEnds reading
      // from one connection would take each other's messages.
      if (message.streamId != m_id) continue;
      if (message.type == RTMP_AUDIO || message.type == RTMP_VIDEO) {
        media.push_back(message);
        continue;
      }
      RtmpCommand command;
      if (message.type == RTMP_COMMAND_AMF0 && RtmpCommand::Decode(message.payload, command) &&
          command.name == "onStatus" && !command.arguments.empty())
        return command.arguments[0]["code"].AsString();
    }
    return {};
  }
  // Reads media of this stream until `count` arrived in all.
  bool WaitForMedia(size_t count, int timeoutMs = 10000) {
    // `count` is a total that includes media kept by earlier calls: after WaitForMedia(1),
    // WaitForMedia(2) waits for one more. A status arriving during this loop is dropped, so a test
    // that needs it must call NextStatus() first.
    RtmpMessage message;
    while (media.size() < count && m_connection.Receive(message, timeoutMs) == 1)
      if (message.streamId == m_id && (message.type == RTMP_AUDIO || message.type == RTMP_VIDEO))
        media.push_back(message);
    return media.size() >= count;
  }
  uint32_t Id() const { return m_id; }

  // In order of arrival and not emptied by any method here, so tests can pick a message by its
  // position.
  std::vector<RtmpMessage> media;

 private:
  // Borrowed: the participant that owns the connection must outlive this object.
  RtmpClientConnection& m_connection;
  // Stays 0 until Create() succeeds.
  uint32_t m_id = 0;
};

// FLV video tag bodies of an H.264 stream: frame kind, codec 7, packet type,
// and a marker byte the test follows.
std::string AvcBody(bool keyframe, uint8_t packetType, uint8_t marker) {
  // The high half of the first byte is the frame kind, 1 for a keyframe and 2 for an inter frame;
  // packet type 0 is the sequence header and 1 a picture. Three zero bytes of composition time
  // follow. AvcBody(true, 0, 2) gives 17 00 00 00 00 02, and since the marker is the last byte,
  // payload.back() finds it.
  return std::string{char(keyframe ? 0x17 : 0x27), char(packetType), 0, 0, 0, char(marker)};
}

class MediaRelayTest : public ::testing::Test {
 protected:
  void Start(bool openMedia) {
    ASSERT_TRUE(m_dir.Valid());
    MeetingRtmpServer::Settings settings;
    settings.media.openMedia = openMedia;
    m_server = std::make_unique<MeetingServerThread>(settings,
                                                     QString::fromStdString(m_dir.File("meetingd.db").string()));
    ASSERT_TRUE(m_server->Start());
  }
  // Usable only after Start(), since the port is asked from the running server.
  QString Url(const QString& stream) const {
    return QStringLiteral("rtmp://127.0.0.1:%1/1001/%2").arg(m_server->Port()).arg(stream);
  }

  // Declared before the server on purpose: members are destroyed in reverse order, so the server
  // goes before the directory holding its database.
  TempDir m_dir{"meetingd-media-"};
  std::unique_ptr<MeetingServerThread> m_server;
};

}  // namespace

TEST(MediaRelayNames, ParticipantsPublishOnlyTheirOwnNames) {
  struct Case {
    const char* name;
    uint32_t user;
    bool own;
  };
  // The user number must match as a whole: for user 7, "liveV71-0" and "liveA70" begin with the
  // right text but belong to 71 and 70. After "liveV7-" there must be digits and nothing else.
  const Case cases[] = {
      {"liveV7-0", 7, true},       {"liveV7-10000", 7, true}, {"liveA7", 7, true},    {"liveV8-0", 7, false},
      {"liveV71-0", 7, false},     {"liveV7-", 7, false},     {"liveV7-1x", 7, false}, {"liveA70", 7, false},
      {"liveV7-0/../x", 7, false}, {"cam", 7, false},         {"", 7, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MediaRelay::IsOwnStreamName(c.name, c.user), c.own) << c.name;
}

TEST_F(MediaRelayTest, PlayerBeforeThePublisherGetsTheStreamAndLatePlayersItsPictureGroup) {
  Start(false);
  TestParticipant alice(m_server->Port(), "1001", "alice");
  TestParticipant bob(m_server->Port(), "1001", "bob");
  TestParticipant carol(m_server->Port(), "1001", "carol");
  ASSERT_TRUE(alice.ConnectAndJoin());
  ASSERT_TRUE(bob.ConnectAndJoin());
  ASSERT_TRUE(carol.ConnectAndJoin());
  const std::string bobCamera = "liveV" + std::to_string(bob.Id()) + "-0";

  StreamEnd waiting(alice.Connection());
  ASSERT_TRUE(waiting.Create());
  ASSERT_TRUE(waiting.Send("play", bobCamera));
  // Silence is the expected result, so the wait is cut to 300 ms; an empty string means that no
  // status came.
  EXPECT_EQ(waiting.NextStatus(300), "") << "no Play.Start before there is a stream";

  StreamEnd camera(bob.Connection());
  ASSERT_TRUE(camera.Create());
  ASSERT_TRUE(camera.Send("publish", bobCamera));
  ASSERT_EQ(camera.NextStatus(), "NetStream.Publish.Start");
  EXPECT_EQ(waiting.NextStatus(), "NetStream.Play.Reset");
  EXPECT_EQ(waiting.NextStatus(), "NetStream.Play.Start");

  // An inter frame before any keyframe reaches nobody; then header, key, inter, inter.
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 0, AvcBody(false, 1, 1)));
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 0, AvcBody(true, 0, 2)));
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 40, AvcBody(true, 1, 3)));
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 80, AvcBody(false, 1, 4)));
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 120, AvcBody(false, 1, 5)));
  // Waiting for the fourth message shows that the relay has handled the last frame before carol
  // asks to play. What she receives then can come only from what the relay kept.
  ASSERT_TRUE(waiting.WaitForMedia(4));
  std::string markers;
  // Turns marker 2 into the character '2', so the order of arrival can be compared as one string.
  // Marker 1, the inter frame sent before a keyframe, must be missing from it.
  for (const auto& m : waiting.media) markers += char('0' + m.payload.back());
  EXPECT_EQ(markers, "2345");
  // Position 0 is the sequence header; position 1 is the keyframe sent with timestamp 40, which
  // the relay must pass on unchanged.
  EXPECT_EQ(waiting.media[1].timestamp, 40u);

  StreamEnd late(carol.Connection());
  ASSERT_TRUE(late.Create());
  ASSERT_TRUE(late.Send("play", bobCamera));
  EXPECT_EQ(late.NextStatus(), "NetStream.Play.Reset");
  EXPECT_EQ(late.NextStatus(), "NetStream.Play.Start");
  ASSERT_TRUE(late.WaitForMedia(4));
  markers.clear();
  for (const auto& m : late.media) markers += char('0' + m.payload.back());
  EXPECT_EQ(markers, "2345") << "sequence header, then the picture group from its keyframe";

  // The publisher leaves: its players hear it and wait for the next publish.
  bob.Connection().Close();
  EXPECT_EQ(waiting.NextStatus(), "NetStream.Play.UnpublishNotify");
  EXPECT_EQ(late.NextStatus(), "NetStream.Play.UnpublishNotify");
}

TEST_F(MediaRelayTest, SenderRulesRefuseOthersNamesAndPlaysBeforePresence) {
  Start(false);
  TestParticipant alice(m_server->Port(), "1001", "alice");
  TestParticipant bob(m_server->Port(), "1001", "bob");
  TestParticipant guest(m_server->Port(), "1001", "guest");
  ASSERT_TRUE(alice.ConnectAndJoin());
  ASSERT_TRUE(bob.ConnectAndJoin());
  ASSERT_TRUE(guest.Connect());  // connected, never admitted

  StreamEnd forged(alice.Connection());
  ASSERT_TRUE(forged.Create());
  ASSERT_TRUE(forged.Send("publish", "liveV" + std::to_string(bob.Id()) + "-0"));
  EXPECT_EQ(forged.NextStatus(), "NetStream.Publish.BadName");
  ASSERT_TRUE(forged.Send("publish", "liveA" + std::to_string(bob.Id())));
  EXPECT_EQ(forged.NextStatus(), "NetStream.Publish.BadName");
  // The same stream that was refused twice may still publish under its owner's name: a refusal
  // does not use the stream up.
  ASSERT_TRUE(forged.Send("publish", "liveA" + std::to_string(alice.Id())));
  EXPECT_EQ(forged.NextStatus(), "NetStream.Publish.Start");

  StreamEnd early(guest.Connection());
  ASSERT_TRUE(early.Create());
  // Alice is already publishing this name, so the failure comes from the guest not being admitted.
  // A missing stream would give silence instead, as for the waiting player in the test above.
  ASSERT_TRUE(early.Send("play", "liveA" + std::to_string(alice.Id())));
  EXPECT_EQ(early.NextStatus(), "NetStream.Play.Failed");
  ASSERT_TRUE(early.Send("publish", "liveA" + std::to_string(guest.Id())));
  EXPECT_EQ(early.NextStatus(), "NetStream.Publish.BadName");

  // Another meeting's player never sees this meeting's stream.
  TestParticipant stranger(m_server->Port(), "1002", "stranger");
  ASSERT_TRUE(stranger.ConnectAndJoin());
  StreamEnd elsewhere(stranger.Connection());
  ASSERT_TRUE(elsewhere.Create());
  ASSERT_TRUE(elsewhere.Send("play", "liveA" + std::to_string(alice.Id())));
  EXPECT_EQ(elsewhere.NextStatus(300), "") << "waits for a stream of its own meeting";
}

TEST_F(MediaRelayTest, HostileMediaIsDroppedAndTheServerKeepsServing) {
  Start(false);
  TestParticipant alice(m_server->Port(), "1001", "alice");
  TestParticipant bob(m_server->Port(), "1001", "bob");
  ASSERT_TRUE(alice.ConnectAndJoin());
  ASSERT_TRUE(bob.ConnectAndJoin());
  const std::string name = "liveV" + std::to_string(alice.Id()) + "-0";
  StreamEnd camera(alice.Connection());
  ASSERT_TRUE(camera.Create());
  ASSERT_TRUE(camera.Send("publish", name));
  ASSERT_EQ(camera.NextStatus(), "NetStream.Publish.Start");
  StreamEnd player(bob.Connection());
  ASSERT_TRUE(player.Create());
  ASSERT_TRUE(player.Send("play", name));
  // Only Play.Reset is read here. The Play.Start behind it is skipped by WaitForMedia() below,
  // which passes over everything that is not media.
  ASSERT_EQ(player.NextStatus(), "NetStream.Play.Reset");

  // Empty bodies, cut headers, bad metadata, a timestamp jump, media on a stream never published.
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 0, ""));
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 0, std::string(1, char(0x17))));
  ASSERT_TRUE(camera.SendMedia(RTMP_AUDIO, 0, std::string(1, char(0xAF))));
  RtmpMessage data;
  data.type = RTMP_DATA_AMF0;
  data.streamId = camera.Id();
  data.chunkStreamId = RTMP_CSID_DATA;
  // The length is given because the text holds zero bytes. 02 marks a string, 00 0a its length of
  // 10, then the name and 03, which opens an object. The 16th byte is the literal's own closing
  // zero, so the object stops after two zero bytes, without its end marker.
  data.payload = std::string("\x02\x00\x0a" "onMetaData\x03\x00", 16);
  ASSERT_TRUE(alice.Connection().SendMessage(data));
  ASSERT_TRUE(alice.Connection().SendMessage(MakeRtmpMediaMessage(RTMP_VIDEO, 77, 0, AvcBody(true, 1, 9))));
  // This timestamp lies 256 ms before the 32-bit counter wraps. The frame sent below with
  // timestamp 5 is thus 261 ms later when counted across the wrap.
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 0xFFFFFF00u, AvcBody(true, 1, 7)));
  ASSERT_TRUE(player.WaitForMedia(1));
  // The wait ends at the first media message, so finding marker 7 there shows that none of the
  // bodies sent before it reached the player, marker 9 included.
  EXPECT_EQ(player.media.back().payload.back(), 7);
  // The stream is still served.
  ASSERT_TRUE(camera.SendMedia(RTMP_VIDEO, 5, AvcBody(false, 1, 8)));
  ASSERT_TRUE(player.WaitForMedia(2));
  EXPECT_EQ(player.media.back().payload.back(), 8);
}

TEST_F(MediaRelayTest, StandardToolsNeedOpenMedia) {
  Start(false);
  QProcess ffmpeg;
  // ffmpeg logs to standard error; merging the channels puts that log into the message of a failed
  // check.
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-hide_banner"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"), QStringLiteral("1"),
                QStringLiteral("-c:v"), QStringLiteral("flv"), QStringLiteral("-f"), QStringLiteral("flv"),
                Url(QStringLiteral("cam"))});
  // Also fails when ffmpeg cannot be started, so a missing tool is not mistaken for a refusal by
  // the server.
  ASSERT_TRUE(ffmpeg.waitForFinished(60000));
  EXPECT_NE(ffmpeg.exitCode(), 0) << ffmpeg.readAll().toStdString();
}

// ffmpeg publishes a test picture and a tone; ffprobe, started first, reads
// what the relay passes on.
TEST_F(MediaRelayTest, FfprobeReadsWhatFfmpegPublishes) {
  Start(true);
  struct Case {
    const char* name;
    QStringList codecs;
    const char* video;
    const char* audio;
    int sampleRate;
  };
  // The two cases cover different codecs and sample rates. At 10 pictures a second, "-g 10" gives
  // a keyframe at least once a second, so a reader that joins late soon has a place to start.
  const Case cases[] = {
      {"h264aac",
       {"-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", "10", "-c:a", "aac", "-ar", "44100"},
       "h264", "aac", 44100},
      {"flv1speex", {"-c:v", "flv", "-g", "10", "-c:a", "libspeex", "-ar", "16000", "-ac", "1"}, "flv1", "speex", 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=codec_name,width,height,sample_rate"),
                                              QStringLiteral("-of"), QStringLiteral("json"), Url(QString::fromLatin1(c.name))});
    // Tells only that the process runs, not that its play request has reached the server.
    ASSERT_TRUE(ffprobe.waitForStarted(5000));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // "-re" sends at the speed of the clock, so the 4 seconds of media take about 4 seconds and
    // ffprobe has time to join. Without it everything could be sent in a burst.
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                        QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=10"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=1000"),
                        QStringLiteral("-t"), QStringLiteral("4")};
    // ffmpeg applies options to the next file named, so the codec options must stand after the
    // inputs and before the output address.
    args += c.codecs;
    args += {QStringLiteral("-f"), QStringLiteral("flv"), Url(QString::fromLatin1(c.name))};
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAll().toStdString();
    ASSERT_TRUE(ffprobe.waitForFinished(60000));
    const QByteArray out = ffprobe.readAllStandardOutput();
    const QJsonArray streams = QJsonDocument::fromJson(out).object().value(QStringLiteral("streams")).toArray();
    QString video, audio;
    int width = 0, rate = 0;
    for (const auto& s : streams) {
      const QJsonObject o = s.toObject();
      // Only a video stream has a width in ffprobe's output, which tells the two apart whatever
      // their order.
      if (o.contains(QStringLiteral("width"))) {
        video = o.value(QStringLiteral("codec_name")).toString();
        width = o.value(QStringLiteral("width")).toInt();
      } else {
        audio = o.value(QStringLiteral("codec_name")).toString();
        // ffprobe writes the sample rate as a JSON string but the width as a number; toInt()
        // directly on the string value would give 0.
        rate = o.value(QStringLiteral("sample_rate")).toString().toInt();
      }
    }
    EXPECT_EQ(video.toStdString(), c.video) << out.toStdString() << ffprobe.readAllStandardError().toStdString();
    EXPECT_EQ(width, 320);
    EXPECT_EQ(audio.toStdString(), c.audio);
    EXPECT_EQ(rate, c.sampleRate);
  }
}

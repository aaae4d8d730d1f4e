/*
 * Drives a running meeting server from outside with two kinds of peer that are not the project's
 * own participant. A raw TCP socket sends hand-built RTMP chunks, with the session class borrowed
 * just to get through the handshake, while two joined participants prove after each broken input
 * that the meeting still relays. The rtmpdump tool then checks that an independent implementation
 * understands the connect reply. Each test gets its own server and database from the fixture, and
 * the raw bytes must go out in protocol order: handshake, connect, then other commands.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "MeetingServerThread.h"
#include "RtmpCommand.h"
#include "RtmpSession.h"
#include "TempDir.h"
#include "TestParticipant.h"

// The meeting server against a real RTMP client (rtmpdump) and against
// hostile bytes: a bad peer loses its own connection and nobody else's.
namespace {

class MeetingServerPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    m_server = std::make_unique<MeetingServerThread>(
        MeetingRtmpServer::Settings{}, QString::fromStdString(m_dir.File("meetingd.db").string()));
    ASSERT_TRUE(m_server->Start());
  }
  // Declared before the server on purpose: members are destroyed in reverse order, so the server
  // goes down before the directory holding its database is removed.
  TempDir m_dir{"meetingd-peer-"};
  std::unique_ptr<MeetingServerThread> m_server;
};

// A peer that writes whatever bytes it is told to, after an optional handshake.
class RawPeer {
 public:
  // A failed connect leaves m_fd at -1 instead of throwing; callers check IsOpen before they use
  // the peer.
  explicit RawPeer(uint16_t port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~RawPeer() {
    if (m_fd >= 0) close(m_fd);
  }
  // Lets a client-side RtmpSession work out the handshake while this class moves the bytes: send
  // what the session has queued, feed it what the server answers, repeat until it is established.
  bool Handshake() {
    RtmpSession session(RtmpSession::Role::Client);
    session.Start();
    std::vector<RtmpMessage> ignored;
    while (!session.IsEstablished()) {
      if (!Write(session.TakeOutput())) return false;
      char buffer[4096];
      const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0 || !session.Feed(buffer, size_t(n), ignored)) return false;
    }
    // The last answer can leave output queued just as the loop ends; without this write the server
    // would still be waiting for the end of the handshake.
    return Write(session.TakeOutput());
  }
  bool Write(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false result; otherwise SIGPIPE
    // would end the whole test process. Empty input counts as written, since the handshake loop
    // may have nothing to send in a round.
    return bytes.empty() || send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // True when the server closes the connection within the time.
  bool IsClosedByServer(int timeoutMs) {
    // The time is counted in rounds of at most 50 ms, so 10000 makes 200 rounds.
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, 50) == 1) {
        char buffer[4096];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result a reset; both count as closed. Data that
        // arrives earlier, such as a reply to connect, is read and thrown away so that the close
        // behind it can be seen.
        if (n <= 0) return true;
      }
    }
    return false;
  }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Builds one chunk with a full 12-byte header: chunk stream 3, timestamp 0, a three-byte
// big-endian length, the type and message stream 0. The length is a separate argument so that a
// test can announce more than it sends. A length of 300 becomes 00 01 2C. The payload is not
// split, so it has to fit into a single chunk.
std::string Chunk0(uint8_t type, const std::string& payload, uint32_t declaredLength) {
  std::string out;
  out += char(3);
  out += std::string(3, '\0');
  out += char(declaredLength >> 16);
  out += char(declaredLength >> 8);
  out += char(declaredLength);
  out += char(type);
  out += std::string(4, '\0');
  return out + payload;
}

// A valid connect for meeting 42. Cases put it in front so that the server gets as far as judging
// the command that follows.
std::string ConnectBytes() {
  RtmpCommand connect;
  connect.name = "connect";
  connect.transactionId = 1;
  connect.commandObject["app"] = "meeting/42";
  const std::string payload = connect.Encode();
  return Chunk0(RTMP_COMMAND_AMF0, payload, uint32_t(payload.size()));
}

TEST_F(MeetingServerPeerTest, HostileBytesDropOnlyThatConnection) {
  TestParticipant ann(m_server->Port(), "42", "Ann");
  TestParticipant bob(m_server->Port(), "42", "Bob");
  ASSERT_TRUE(ann.ConnectAndJoin());
  ASSERT_TRUE(bob.ConnectAndJoin());
  ASSERT_TRUE(ann.Receives("ClientFunc_UserIn", 5000));

  // With handshake false the bytes are the first thing the server reads on the connection.
  struct Case {
    const char* what;
    bool handshake;
    std::string bytes;
  };
  // The length 12 is given because the text contains zero bytes. It is made of 3 bytes for the
  // string marker and length 7, 7 for "connect", and 2 that open a number but stop after one of
  // its eight bytes. The literal is split so that the "c" is not read as another hex digit of
  // \x07.
  const std::string badAmf = std::string("\x02\x00\x07" "connect" "\x00\x00", 12);
  const Case cases[] = {
      {"wrong handshake version", false, std::string(1, '\x09') + std::string(1536, 'x')},
      {"huge message size", true, Chunk0(RTMP_COMMAND_AMF0, "", 0xFFFFFF)},
      {"continuation of an unknown chunk stream", true, std::string("\xc5\x00\x01\x02", 4)},
      {"bad AMF", true, Chunk0(RTMP_COMMAND_AMF0, badAmf, uint32_t(badAmf.size()))},
      {"command before connect", true, [] {
         const std::string payload = RtmpCommand::FromCall("Remote_PubMsg", CallParameters({})).Encode();
         return Chunk0(RTMP_COMMAND_AMF0, payload, uint32_t(payload.size()));
       }()},
      {"AMF3 command", true, ConnectBytes() + Chunk0(RTMP_COMMAND_AMF3, std::string("\x00\x02", 2), 2)},
      {"chunk size zero", true, Chunk0(RTMP_SET_CHUNK_SIZE, std::string(4, '\0'), 4)},
      {"too many streams", true, [] {
         std::string all = ConnectBytes();
         for (int i = 0; i < 70; ++i) {
           RtmpCommand create;
           create.name = "createStream";
           // Connect used transaction 1, so these run from 2 to 71.
           create.transactionId = 2 + i;
           const std::string payload = create.Encode();
           all += Chunk0(RTMP_COMMAND_AMF0, payload, uint32_t(payload.size()));
         }
         return all;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawPeer peer(m_server->Port());
    ASSERT_TRUE(peer.IsOpen());
    if (c.handshake) ASSERT_TRUE(peer.Handshake());
    ASSERT_TRUE(peer.Write(c.bytes));
    EXPECT_TRUE(peer.IsClosedByServer(10000));

    // The meeting goes on for everybody else.
    ASSERT_TRUE(ann.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_FeedBack", bob.Id(), "still here"})));
    RtmpCommand relayed;
    ASSERT_TRUE(bob.WaitFor("ClientFunc_FeedBack", relayed));
    // The relay puts the sender's id first, so this also shows that Ann still has her old
    // connection.
    EXPECT_EQ(relayed.arguments[0].AsUInt(), ann.Id());
  }
  // A truncated chunk followed by a hang-up costs nothing either.
  {
    RawPeer peer(m_server->Port());
    ASSERT_TRUE(peer.Handshake());
    // 20 bytes are the 12 of the header and 8 of the payload. The end of the block destroys the
    // peer and thereby closes the socket in the middle of the message.
    ASSERT_TRUE(peer.Write(ConnectBytes().substr(0, 20)));
  }
  // Had any case cost Ann her connection, Bob would have been told that she left.
  EXPECT_FALSE(bob.Receives("ClientFunc_UserOut", 300));
}

TEST_F(MeetingServerPeerTest, DeletedStreamsGiveTheirIdsBackSoLongSessionsGoOn) {
  // Seventy streams one after the other: more than a connection may hold at
  // once, but each is deleted before the next.
  std::string all = ConnectBytes();
  for (int i = 0; i < 70; ++i) {
    RtmpCommand create;
    create.name = "createStream";
    // The creates take the even numbers 2 to 140; the deletes use 0, which in RTMP asks for no
    // reply.
    create.transactionId = 2 + 2 * i;
    std::string payload = create.Encode();
    all += Chunk0(RTMP_COMMAND_AMF0, payload, uint32_t(payload.size()));
    RtmpCommand remove;
    remove.name = "deleteStream";
    remove.transactionId = 0;
    // Each delete names stream 1, which fits only if the id just freed is handed out again by the
    // next createStream.
    remove.arguments.push_back(AMFVariant(1.0));
    payload = remove.Encode();
    all += Chunk0(RTMP_COMMAND_AMF0, payload, uint32_t(payload.size()));
  }
  RawPeer peer(m_server->Port());
  ASSERT_TRUE(peer.IsOpen());
  ASSERT_TRUE(peer.Handshake());
  ASSERT_TRUE(peer.Write(all));
  EXPECT_FALSE(peer.IsClosedByServer(1500));
}

TEST_F(MeetingServerPeerTest, RtmpdumpConnectsAndMayNotPlayWithoutJoining) {
  QProcess rtmpdump;
  // rtmpdump writes its log to standard error; merging the channels lets readAll return it.
  rtmpdump.setProcessChannelMode(QProcess::MergedChannels);
  const QString url = QStringLiteral("rtmp://127.0.0.1:%1/meeting/42").arg(m_server->Port());
  // Needs rtmpdump on the PATH. Its own timeout of 10 seconds lies below the 30 seconds waited for
  // the process, and -V makes the log detailed enough to search for the status codes.
  rtmpdump.start(QStringLiteral("rtmpdump"), {QStringLiteral("-r"), url, QStringLiteral("-a"), QStringLiteral("meeting/42"),
                                             QStringLiteral("-y"), QStringLiteral("nosuchstream"), QStringLiteral("--live"),
                                             QStringLiteral("-m"), QStringLiteral("10"), QStringLiteral("-V"),
                                             QStringLiteral("-o"), QStringLiteral("/dev/null")});
  ASSERT_TRUE(rtmpdump.waitForStarted(5000));
  ASSERT_TRUE(rtmpdump.waitForFinished(30000));
  const QString log = QString::fromLocal8Bit(rtmpdump.readAll());
  // Connecting must work and playing must fail, so a non-zero exit alone would not do: the two log
  // checks tell a refused play from a refused connection.
  EXPECT_NE(rtmpdump.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("NetConnection.Connect.Success"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("NetStream.Play.Failed"))) << log.toStdString();
}

}  // namespace

// One server connection on meetingd's loop against a loopback peer that cuts
// its bytes however it likes: what the peer sends arrives whole and in order,
// what the server sends arrives whole, and every bound still holds.
#include "RtmpServerConnection.h"
#include "RunLoopUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EpollEventDispatcher.h"
#include "IRtmpServerConnectionHandler.h"
#include "RtmpOutputTurn.h"
#include "RtmpSession.h"

namespace {

struct Recorder final : IRtmpServerConnectionHandler {
  void OnRtmpCommand(RtmpServerConnection&, const RtmpCommand& command) override { commands.push_back(command.name); }
  void OnRtmpMedia(RtmpServerConnection&, const RtmpMessage& message) override { media.push_back(message.payload); }
  void OnRtmpClosed(RtmpServerConnection&, const std::string& why) override {
    ++closes;
    reason = why;
  }
  std::vector<std::string> commands;
  std::vector<std::string> media;
  int closes = 0;
  std::string reason;
};

// Bytes nobody could mistake for a shifted or repeated piece of another message.
std::string Payload(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + size_t(seed) * 7919) >> 3);
  return bytes;
}

class RtmpServerConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    static int argc = 1;
    static char name[] = "rtmp_server_connection_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
  }

  void TearDown() override { Reset(); }

  // Both ends gone, ready for the next case.
  void Reset() {
    m_connection.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_handler = {};
    m_client = RtmpSession(RtmpSession::Role::Client);
    m_received.clear();
  }

  // A connected peer and the server's connection for it, past the handshake.
  void Open(const RtmpServerConnection::Limits& limits = {}) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(RunLoopUntil([&] { return listener.hasPendingConnections(); }));
    m_connection = std::make_unique<RtmpServerConnection>(std::unique_ptr<QTcpSocket>(listener.nextPendingConnection()),
                                                          limits, m_handler, m_turn);
    m_client.Start();
    Write(m_client.TakeOutput());
    ASSERT_TRUE(RunLoopUntil([&] { return ReadFromServer() && m_client.IsEstablished(); }));
    Write(m_client.TakeOutput());
  }

  // Whether bytes the peer sent have yet to reach the server's socket: send()
  // can return before loopback delivers them.
  bool PeerBytesInFlight() const {
    int unacknowledged = 0;
    return ::ioctl(m_fd, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged > 0;
  }

  // Sends everything, running the loop whenever the kernel is full.
  void Write(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n > 0) {
        at += size_t(n);
      } else {
        ASSERT_TRUE(n < 0 && errno == EAGAIN) << std::strerror(errno);
        QCoreApplication::processEvents();
      }
    }
  }

  // Whatever the server sent so far, into the client's session; false once it failed.
  bool ReadFromServer() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
      if (!m_client.Feed(buffer, size_t(n), m_received)) return false;
    }
  }

  std::string Encoded(const std::vector<RtmpMessage>& messages) {
    for (const auto& message : messages) m_client.Send(message);
    return m_client.TakeOutput();
  }

  Recorder m_handler;
  RtmpOutputTurn m_turn;
  std::unique_ptr<RtmpServerConnection> m_connection;
  RtmpSession m_client{RtmpSession::Role::Client};
  std::vector<RtmpMessage> m_received;
  int m_fd = -1;
};

TEST_F(RtmpServerConnectionTest, MessagesArriveWholeAndInOrderHoweverTheBytesAreCut) {
  struct Case {
    const char* what;
    size_t piece;  // 0: everything in one write
  };
  const Case cases[] = {
      {"many messages in one write, some longer than a turn's read", 0},
      {"every message split across many reads", 7},
      {"pieces larger than a chunk", 1000},
  };
  // Past a turn's read budget and the default chunk size of 128 bytes.
  const size_t sizes[] = {1, 128, 129, 5000, 70000, 300000, 2, 64 * 1024};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Open();
    std::vector<RtmpMessage> messages;
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(sizes); ++i) {
      expected.push_back(Payload(sizes[i], int(i)));
      messages.push_back(MakeRtmpMediaMessage(i % 2 ? RTMP_AUDIO : RTMP_VIDEO, 1, uint32_t(i), expected.back()));
    }
    messages.push_back(RtmpCommand::FromCall("last", MakeCallParameters({1.0})).ToMessage());
    const std::string bytes = Encoded(messages);
    if (c.piece == 0) {
      Write(bytes);
    } else {
      for (size_t at = 0; at < bytes.size(); at += c.piece) {
        Write(bytes.substr(at, c.piece));
        if (at % (c.piece * 64) == 0) QCoreApplication::processEvents();
      }
    }
    ASSERT_TRUE(RunLoopUntil([&] { return !m_handler.commands.empty() || m_handler.closes > 0; }));
    EXPECT_EQ(m_handler.closes, 0) << m_handler.reason;
    EXPECT_EQ(m_handler.commands, std::vector<std::string>{"last"});
    ASSERT_EQ(m_handler.media.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(m_handler.media[i] == expected[i]) << "message " << i;
  }
}

TEST_F(RtmpServerConnectionTest, APeerThatHangsUpMidMessageIsDroppedOnceWithWhatCameWhole) {
  Open();
  const std::string whole = Encoded({MakeRtmpMediaMessage(RTMP_AUDIO, 1, 0, Payload(300, 1))});
  const std::string cut = Encoded({MakeRtmpMediaMessage(RTMP_VIDEO, 1, 0, Payload(90000, 2))});
  Write(whole + cut.substr(0, cut.size() / 2));
  ASSERT_TRUE(RunLoopUntil([&] { return m_handler.media.size() == 1; }));
  ::close(m_fd);
  m_fd = -1;
  ASSERT_TRUE(RunLoopUntil([&] { return m_handler.closes > 0; }));
  EXPECT_TRUE(m_connection->IsClosed());
  EXPECT_EQ(m_connection->PendingOutput(), 0);
  // Nothing more happens to a dropped connection, whatever the loop does next.
  m_connection->SendMessage(MakeRtmpMediaMessage(RTMP_AUDIO, 1, 0, "late"));
  RunLoopUntil([] { return false; }, 50);
  EXPECT_EQ(m_handler.closes, 1);
  EXPECT_EQ(m_handler.media.size(), 1u);
}

TEST_F(RtmpServerConnectionTest, InputBoundsHoldWhenTheBytesComeInPieces) {
  struct Case {
    const char* what;
    RtmpLimits limits;
    size_t size;
    bool dropped;
  };
  RtmpLimits small;
  small.maxMessageSize = 4096;
  RtmpLimits unfinished;
  unfinished.maxBufferedInput = 16 * 1024;
  const Case cases[] = {
      {"a message at the size bound", small, 4096, false},
      {"a message one byte over the size bound", small, 4097, true},
      {"an unfinished message over the input bound", unfinished, 40000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    RtmpServerConnection::Limits limits;
    limits.rtmp = c.limits;
    Open(limits);
    const std::string bytes = Encoded({MakeRtmpMediaMessage(RTMP_VIDEO, 1, 0, Payload(c.size, 3))});
    // Each piece is read before the next is sent: the message is never whole in one read.
    for (size_t at = 0; at < bytes.size() && m_handler.closes == 0; at += 500) {
      Write(bytes.substr(at, 500));
      int turns = 0;
      ASSERT_TRUE(RunLoopUntil([&] {
        return ++turns > 2 && (m_handler.closes > 0 || (!PeerBytesInFlight() && !m_connection->HasWaitingInput()));
      }));
    }
    ASSERT_TRUE(RunLoopUntil([&] { return !m_handler.media.empty() || m_handler.closes > 0; }));
    EXPECT_EQ(m_handler.closes, c.dropped ? 1 : 0);
    if (c.dropped) EXPECT_NE(m_handler.reason.find("protocol error"), std::string::npos) << m_handler.reason;
    EXPECT_EQ(m_handler.media.size(), c.dropped ? 0u : 1u);
  }
}

TEST_F(RtmpServerConnectionTest, OutputArrivesWholeAndAPeerThatStopsReadingIsDropped) {
  RtmpServerConnection::Limits limits;
  limits.maxPendingOutput = 512 * 1024;
  Open(limits);
  // More than the kernel takes at once, within the bound for a reading peer.
  std::vector<std::string> sent;
  for (int i = 0; i < 48; ++i) {
    sent.push_back(Payload(100000, i));
    m_connection->SendMessage(MakeRtmpMediaMessage(RTMP_VIDEO, 1, uint32_t(i), sent.back()));
    ASSERT_TRUE(RunLoopUntil([&] { return ReadFromServer() && m_connection->PendingOutput() < 256 * 1024; }));
  }
  ASSERT_TRUE(RunLoopUntil([&] {
    ReadFromServer();
    size_t videos = 0;
    for (const auto& message : m_received) videos += message.type == RTMP_VIDEO;
    return videos == sent.size();
  }));
  size_t next = 0;
  for (const auto& message : m_received)
    if (message.type == RTMP_VIDEO) EXPECT_TRUE(message.payload == sent[next++]) << "message " << next - 1;
  EXPECT_EQ(m_handler.closes, 0);

  // Now the peer reads nothing: the server gives up on it past the bound.
  for (int i = 0; i < 400 && m_handler.closes == 0; ++i) {
    m_connection->SendMessage(MakeRtmpMediaMessage(RTMP_VIDEO, 1, 0, Payload(100000, i)));
    RunLoopUntil([] { return false; }, 2);
  }
  EXPECT_EQ(m_handler.closes, 1);
  EXPECT_EQ(m_handler.reason, "peer does not read its data");
}

}  // namespace

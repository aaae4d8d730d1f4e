/*
 * Runs a meeting server with the share relay inside it and drives both over loopback sockets. Each
 * test joins participants first, because a ticket is asked for over a participant's own
 * connection, then opens a host link and after it the viewers. It writes host bytes, pumps the
 * viewers and reads from the host link what the relay sent upstream. Those reads are exact and in
 * order, so a test has to consume each expected request before it can claim silence. The relay is
 * created, queried and deleted through the server's Run.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CShareViewerCore.h"
#include "MeetingServerThread.h"
#include "ShareLinkHello.h"
#include "ShareRelay.h"
#include "TempDir.h"
#include "TestParticipant.h"
#include "WireBytes.h"

// The sharing relay inside the meeting server, with participants over RTMP
// and share links over TCP: a scripted host that speaks the sharing protocol
// byte by byte, viewers that are the viewer core, and hostile peers.
namespace {

using Clock = std::chrono::steady_clock;
// Small enough that a full raw rectangle, 64 * 48 * 2 = 6144 bytes of pixels, fits the 16-bit
// length field.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A blocking TCP client on 127.0.0.1.
class RawLink {
 public:
  explicit RawLink(uint16_t port, int receiveBuffer = 0) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Has to come before connect, since the TCP window scale is settled while the connection
    // opens.
    if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawLink() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // A copy would close the same descriptor twice.
  RawLink(const RawLink&) = delete;
  RawLink& operator=(const RawLink&) = delete;

  bool Connected() const { return m_connected; }
  bool Send(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      // The relay closes links during these tests; without MSG_NOSIGNAL a write to a closed one
      // would raise SIGPIPE and end the test process. The kernel may also take only part of the
      // bytes, hence the loop.
      const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }
  // Up to `count` bytes, as many as arrive within the time.
  std::string Read(size_t count, int timeoutMs = 5000) {
    std::string got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A timeout or a close gives a short result instead of an error, so callers compare the bytes.
    // Once m_closed is set, later reads return at once.
    while (got.size() < count && !m_closed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, int(left)) <= 0) break;
      char buffer[65536];
      // Never takes more than was asked for, so what follows stays in the socket for the next read
      // or for the viewer core.
      const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
      if (n <= 0) {
        m_closed = true;
        break;
      }
      got.append(buffer, size_t(n));
    }
    return got;
  }
  // The first bytes that arrive within the time.
  std::string Some(int timeoutMs) {
    // One wait and one recv, unlike Read, so that PumpUntil can feed the core as soon as something
    // is there.
    pollfd p{m_fd, POLLIN, 0};
    if (m_closed || ::poll(&p, 1, timeoutMs) <= 0) return {};
    char buffer[65536];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      m_closed = true;
      return {};
    }
    return std::string(buffer, size_t(n));
  }
  // Whatever arrives within the time.
  std::string Drain(int timeoutMs) { return Read(std::string::npos, timeoutMs); }
  // True once the relay closed the link (within the time).
  bool ClosedWithin(int timeoutMs) {
    // Throws away what was still on its way. On a link that stays open this takes the whole
    // timeout.
    Drain(timeoutMs);
    return m_closed;
  }

 private:
  int m_fd = -1;
  bool m_connected = false;
  bool m_closed = false;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(char(v));
  return bytes;
}

std::string Big16(int v) { return Bytes({(v >> 8) & 0xFF, v & 0xFF}); }
std::string Big32(uint32_t v) { return Bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF}); }

const std::string kVersion = "RFB 005.005\n";
const std::string kFlag = Bytes({0xE0});
// 16-bit remote format: 16 16 0 1, 31 63 31, shifts 0 5 11.
const std::string kFormat16 = Bytes({16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 0, 5, 11, 0, 0, 0});

// Starts the viewer in an 8-bit format; the tests switch to 16 bits with PixelFormat16 before the
// first update.
std::string HostInit() {
  const std::string format8 = Bytes({8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0});
  return Big16(kWidth) + Big16(kHeight) + format8 + Big32(2) + "PC";
}
std::string HostInfo() { return Bytes({0, 0, 0, 1}) + Big32(10) + Big32(3) + "Doc"; }
std::string PixelFormat16() { return Bytes({33, 0, 0, 0}) + kFormat16; }
// One update of one raw rectangle filling the screen with one 16-bit colour.
std::string RawUpdate(uint16_t colour) {
  // Low byte first: 0x001F goes out as 1F 00.
  std::string pixels;
  for (int i = 0; i < kWidth * kHeight; ++i) pixels += Bytes({colour & 0xFF, colour >> 8});
  const std::string payload = Big32(0) + pixels;
  // The rectangle's length counts its 8 bytes of position and size, 4 of encoding and the pixels:
  // 8 + 4 + 6144 = 6156. With the heads in front, one update is 6164 bytes.
  return Bytes({0, 0x84}) + Big16(1) + Bytes({30, 0}) + Big16(int(payload.size()) + 8) + Big16(0) + Big16(0) +
         Big16(kWidth) + Big16(kHeight) + payload;
}
std::string PointerEvent(int x, int y) { return Bytes({5, 1}) + Big16(x) + Big16(y); }

// A viewer: the viewer core over a share link.
struct Viewer {
  // The callback captures this, so a Viewer must stay where it was built; the tests hold it by
  // unique_ptr.
  explicit Viewer(uint16_t port, int receiveBuffer = 0)
      : link(port, receiveBuffer), core([this](const unsigned char* bytes, size_t length) {
          link.Send(std::string(reinterpret_cast<const char*>(bytes), length));
        }) {}
  // Reads and feeds the core until done() or the time is out.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    // done is asked first, so a condition that already holds needs no bytes. It is asked again
    // only after a whole chunk went in, and one chunk may complete several updates, so waiting for
    // an exact count works only while the host has sent no more than that. An error from the core
    // ends the wait as false.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      const std::string bytes = link.Some(50);
      if (!bytes.empty() && core.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 0)
        return false;
    }
    return true;
  }
  // Declared before core so that it is built first and destroyed last, as core's callback sends
  // through it.
  RawLink link;
  CShareViewerCore core;
};

class ShareRelayTest : public ::testing::Test {
 protected:
  // The callbacks must be in the settings before the server starts, but the relay is created only
  // afterwards, inside Run. So they hold a shared slot that is null until then and test it on each
  // call. The relay's limits are low enough for a test to reach them quickly.
  void SetUp() override {
    ASSERT_TRUE(m_dir.Valid());
    MeetingRtmpServer::Settings settings;
    settings.silenceTimeout = std::chrono::milliseconds(60000);
    auto slot = m_slot;
    settings.extraCommand = [slot](const MediaRelay::Caller& caller, const RtmpCommand& command) {
      return *slot && (*slot)->HandleCommand({caller.connection, caller.meetingId, caller.userId, caller.admitted},
                                             command);
    };
    settings.room.callRelayed = [slot](const std::string& meeting, uint32_t sender, const std::string& name,
                                       uint32_t target, const AMFVariant& payload) {
      if (*slot) (*slot)->OnCallRelayed(meeting, sender, name, target, payload);
    };
    settings.room.participantLeft = [slot](const std::string& meeting, uint32_t user) {
      if (*slot) (*slot)->OnParticipantLeft(meeting, user);
    };
    m_server = std::make_unique<MeetingServerThread>(settings, QString::fromStdString(m_dir.File("m.db").string()));
    ASSERT_TRUE(m_server->Start());
    m_server->Run([&](MeetingRtmpServer&) {
      ShareRelay::Settings relaySettings;
      relaySettings.maxViewersPerShare = 3;
      relaySettings.maxViewerLag = 256 * 1024;
      relaySettings.helloTimeout = std::chrono::milliseconds(500);
      relaySettings.refreshRetry = RefreshRetry();
      *m_slot = new ShareRelay(relaySettings);
      // Port 0 lets the system pick a free one, which m_port then keeps for the links.
      ASSERT_TRUE((*m_slot)->Listen(QHostAddress::LocalHost, 0));
      m_port = (*m_slot)->Port();
    });
  }
  // Long enough that no test but the one about it sees a second request.
  virtual std::chrono::milliseconds RefreshRetry() const { return std::chrono::milliseconds(120000); }
  // Deletes the relay and clears the slot in one step while the server still stands, so a
  // participant leaving later finds null and not a deleted relay.
  void TearDown() override {
    m_server->Run([&](MeetingRtmpServer&) {
      delete *m_slot;
      *m_slot = nullptr;
    });
  }

  // All join meeting "42", the one that the relay queries below ask about.
  std::unique_ptr<TestParticipant> Joined(const std::string& nickname) {
    auto participant = std::make_unique<TestParticipant>(m_server->Port(), "42", nickname);
    EXPECT_TRUE(participant->ConnectAndJoin()) << nickname;
    return participant;
  }
  // The ticket meetingd answers, or "" when it refuses.
  static std::string Ticket(TestParticipant& p, int role, uint32_t hostId) {
    RtmpCommand call = RtmpCommand::FromCall(ShareRelay::kTicketCall, CallParameters({role, hostId}), 7);
    p.Connection().SendCommand(call);
    RtmpCommand reply;
    // Other commands, such as the meeting's broadcasts, may arrive before the answer and are
    // passed over. Silence for five seconds also gives "", the same as a refusal.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      if (p.Connection().ReceiveCommand(reply, 200) != 1) continue;
      if (reply.name == "_result") return reply.arguments.empty() ? "" : reply.arguments[0].AsString();
      if (reply.name == "_error") return "";
    }
    return "";
  }
  template <typename T>
  T OnServer(const std::function<T(ShareRelay&)>& ask) {
    // T needs a default value, and capturing it by reference relies on Run returning only after
    // the function has run.
    T value{};
    m_server->Run([&](MeetingRtmpServer&) { value = ask(**m_slot); });
    return value;
  }
  // A scripted host through its handshake with the relay.
  std::unique_ptr<RawLink> Host(TestParticipant& a) {
    // The order is fixed: hello, the accepting byte, both versions, then HostInit and HostInfo.
    // The caller has to keep the returned link, since destroying it closes the host's connection.
    auto host = std::make_unique<RawLink>(m_port);
    EXPECT_TRUE(host->Send(ShareLinkHello::Build(ShareLinkHello::kRoleHost, Ticket(a, 1, a.Id()))));
    EXPECT_EQ(host->Read(1), Bytes({ShareLinkHello::kAccepted}));
    host->Send(kVersion);
    EXPECT_EQ(host->Read(12), kVersion) << "the relay answers the host's version as its viewer";
    host->Send(HostInit() + HostInfo());
    return host;
  }
  // A viewer past the handshake whose full-screen request went upstream.
  std::unique_ptr<Viewer> Watching(TestParticipant& p, uint32_t hostId, int receiveBuffer = 0) {
    // Read(1) takes just the answer byte and leaves the protocol bytes behind it for the core. The
    // request at the end makes the relay send the host a flag of its own, which is why tests read
    // one kFlag after calling this.
    auto viewer = std::make_unique<Viewer>(m_port, receiveBuffer);
    viewer->link.Send(ShareLinkHello::Build(ShareLinkHello::kRoleViewer, Ticket(p, 2, hostId)));
    EXPECT_EQ(viewer->link.Read(1), Bytes({ShareLinkHello::kAccepted}));
    EXPECT_TRUE(viewer->PumpUntil([&] { return viewer->core.GetState() == CShareViewerCore::kNormal; }))
        << viewer->core.Error();
    EXPECT_EQ(viewer->core.Width(), kWidth);
    EXPECT_EQ(viewer->core.InfoTitle(), "Doc") << "the kept HostInfo";
    viewer->core.SendFullScreenRequest();
    return viewer;
  }
  bool GiveControl(TestParticipant& host, uint32_t to, bool locked) {
    // With locked false, control goes to the given participant; with true it is taken back. The
    // relay hears of it through callRelayed, so a test polls Controller before relying on it.
    return host.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_RemoteControl", to, locked}));
  }
  uint32_t Controller(uint32_t hostId) {
    // Answers 0 when nobody has control.
    return OnServer<uint32_t>([&](ShareRelay& r) { return r.ControllerOf("42", hostId); });
  }

  TempDir m_dir{"share-relay-test-"};
  std::shared_ptr<ShareRelay*> m_slot = std::make_shared<ShareRelay*>(nullptr);
  std::unique_ptr<MeetingServerThread> m_server;
  uint16_t m_port = 0;
};

TEST_F(ShareRelayTest, AViewerTicketDiesWithItsParticipantsPresence) {
  auto a = Joined("Ann");
  auto host = Host(*a);
  auto b = Joined("Bob");
  const std::string ticket = Ticket(*b, 2, a->Id());
  ASSERT_FALSE(ticket.empty());
  // Bob leaves (or is sent away) before he opens his link.
  b.reset();
  RtmpCommand out;
  // Ann hearing of it proves that the server has handled the leave. Without this wait the ticket
  // could be redeemed before it was withdrawn.
  ASSERT_TRUE(a->WaitFor("ClientFunc_UserOut", out));
  RawLink late(m_port);
  late.Send(ShareLinkHello::Build(ShareLinkHello::kRoleViewer, ticket));
  EXPECT_EQ(late.Read(1), Bytes({ShareLinkHello::kBadTicket}));
  EXPECT_TRUE(late.ClosedWithin(2000));
}

TEST_F(ShareRelayTest, HostileHellosAndTicketsEndOnlyTheirLink) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto host = Host(*a);
  const std::string used = Ticket(*b, 2, a->Id());
  {
    // Spends the ticket properly, so that its second use in the table is refused for that reason
    // alone.
    RawLink first(m_port);
    first.Send(ShareLinkHello::Build(ShareLinkHello::kRoleViewer, used));
    EXPECT_EQ(first.Read(1), Bytes({ShareLinkHello::kAccepted}));
  }
  struct Case {
    const char* what;
    std::string hello;
    int answer;
  };
  // The tickets for the wrong role are issued while the table is built and were not used before,
  // so only the role can be at fault. In the last case the ticket is granted, as issuing does not
  // need a running share, but Bob hosts nothing.
  const Case cases[] = {
      {"garbage", "GET / HTTP/1.1\r\n\r\n", ShareLinkHello::kMalformed},
      {"another version", std::string("TSHR") + Bytes({9, 2, 1}) + "a", ShareLinkHello::kMalformed},
      {"unknown role", std::string("TSHR") + Bytes({1, 7, 1}) + "a", ShareLinkHello::kMalformed},
      {"ticket of upper-case letters", std::string("TSHR") + Bytes({1, 2, 2}) + "AB", ShareLinkHello::kMalformed},
      {"empty ticket", std::string("TSHR") + Bytes({1, 2, 0}), ShareLinkHello::kMalformed},
      {"made-up ticket", ShareLinkHello::Build(2, std::string(32, 'a')), ShareLinkHello::kBadTicket},
      {"a ticket used before", ShareLinkHello::Build(2, used), ShareLinkHello::kBadTicket},
      {"a viewer's ticket to host", ShareLinkHello::Build(1, Ticket(*b, 2, a->Id())), ShareLinkHello::kBadTicket},
      {"a host's ticket to view", ShareLinkHello::Build(2, Ticket(*b, 1, b->Id())), ShareLinkHello::kBadTicket},
      {"a share nobody runs", ShareLinkHello::Build(2, Ticket(*a, 2, b->Id())), ShareLinkHello::kNoShare},
  };
  for (const Case& c : cases) {
    RawLink link(m_port);
    ASSERT_TRUE(link.Connected());
    link.Send(c.hello);
    EXPECT_EQ(link.Read(1), Bytes({c.answer})) << c.what;
    EXPECT_TRUE(link.ClosedWithin(2000)) << c.what;
  }
  RawLink silent(m_port);
  // The hello timeout is 500 ms in this fixture; the rest is slack for a slow machine.
  EXPECT_TRUE(silent.ClosedWithin(3000)) << "a link that never says hello";

  // meetingd hands out no ticket to host as somebody else, nor for no role.
  EXPECT_EQ(Ticket(*b, 1, a->Id()), "");
  EXPECT_EQ(Ticket(*b, 3, a->Id()), "");
  EXPECT_EQ(Ticket(*b, 2, 0), "");
  TestParticipant outsider(m_server->Port(), "42", "Out");
  ASSERT_TRUE(outsider.Connect());
  EXPECT_EQ(Ticket(outsider, 2, a->Id()), "") << "not admitted to the meeting";

  // The host's link lived through all of it.
  auto viewer = Watching(*b, a->Id());
  // The first byte the host gets after its handshake is the request for this viewer, so nothing
  // from the links above went upstream.
  EXPECT_EQ(host->Read(1), kFlag);
}

TEST_F(ShareRelayTest, ViewersStreamFromTheHostsNextFullRefreshAndALateJoinerToo) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  auto host = Host(*a);
  auto bea = Watching(*b, a->Id());
  EXPECT_EQ(host->Read(1), kFlag) << "one full-screen request upstream";
  // Red in the 16-bit remote format (red in the low bits).
  host->Send(kFlag + PixelFormat16() + RawUpdate(0x001F));
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 1; })) << bea->core.Error();
  EXPECT_EQ(bea->core.FullScreenFlags(), 1);
  // Five-bit channels are widened to eight, and the mask drops the low three bits, which depend on
  // how that is done. Full red, 31, leaves 0xF8 in the top byte. By the same format 0x07E0 is
  // green and 0xF800 blue.
  EXPECT_EQ(bea->core.PixelRgb(10, 10) & 0xF8F8F8, 0xF80000u);

  auto cid = Watching(*c, a->Id());
  EXPECT_EQ(host->Read(1), kFlag) << "the late joiner's request";
  // An update before the next full refresh reaches only the streaming viewer.
  host->Send(RawUpdate(0x07E0));
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 2; }));
  // Cid's first completed update must be this blue one. Had the green one reached him, the count
  // of 1 would be met too early, with the wrong pixel.
  host->Send(kFlag + PixelFormat16() + RawUpdate(0xF800));
  ASSERT_TRUE(cid->PumpUntil([&] { return cid->core.UpdatesCompleted() == 1; })) << cid->core.Error();
  EXPECT_EQ(cid->core.PixelRgb(5, 5) & 0xF8F8F8, 0x0000F8u);
  EXPECT_EQ(cid->core.MessageTypes().front(), 0xE0) << "the late joiner starts at the flag";
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 3; }));
  EXPECT_EQ(bea->core.FullScreenFlags(), 1) << "a streaming viewer gets no second flag";
  EXPECT_EQ(OnServer<size_t>([&](ShareRelay& r) { return r.ViewerCount("42", a->Id()); }), 2u);

  // The host's probe is answered once the bytes before it reached both viewers.
  host->Send(Bytes({34, 5, 0, 0}) + Big32(99));
  EXPECT_EQ(host->Read(8), Bytes({32, 5, 0, 0}) + Big32(99));
}

TEST_F(ShareRelayTest, OnlyTheParticipantGivenControlReachesTheHost) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  auto host = Host(*a);
  auto bea = Watching(*b, a->Id());
  auto cid = Watching(*c, a->Id());
  // Takes both viewers' refresh requests off the link, so that from here on the host can only
  // receive input.
  EXPECT_EQ(host->Read(2), kFlag + kFlag);

  // Nobody has control yet: nothing goes upstream.
  bea->core.SendPointerEvent(1, 1, 1);
  cid->core.SendKeyEvent(0x61, true);
  EXPECT_EQ(host->Drain(300), "");

  ASSERT_TRUE(GiveControl(*a, b->Id(), false));
  // A forged grant: Cid is not the host, so the relay does not listen to it.
  ASSERT_TRUE(GiveControl(*c, c->Id(), false));
  // The grant travels through the server, so it is polled for up to 50 * 20 ms, one second; the
  // check after the loop reports a grant that never came.
  for (int i = 0; i < 50 && Controller(a->Id()) != b->Id(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Controller(a->Id()), b->Id());
  // The two viewers' events are mixed on purpose. The host must get exactly 6 + 8 = 14 bytes,
  // Bea's pointer and key event in the order she sent them.
  cid->core.SendPointerEvent(7, 7, 1);
  bea->core.SendPointerEvent(3, 4, 1);
  cid->core.SendKeyEvent(0x62, true);
  bea->core.SendKeyEvent(0x61, true);
  EXPECT_EQ(host->Read(14), PointerEvent(3, 4) + Bytes({4, 1, 0, 0}) + Big32(0x61)) << "only Bea's";
  EXPECT_EQ(host->Drain(200), "");

  // A raw connection with Bea's nothing: it cannot get past the hello.
  RawLink raw(m_port);
  // The ticket has a valid form but was never issued. The version and pointer event are sent along
  // without waiting for an answer; if the relay passed them on, the host's last drain would find
  // them.
  raw.Send(ShareLinkHello::Build(2, std::string(32, '0')) + kVersion + PointerEvent(9, 9));
  EXPECT_TRUE(raw.ClosedWithin(2000));

  ASSERT_TRUE(GiveControl(*a, b->Id(), true));
  for (int i = 0; i < 50 && Controller(a->Id()) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Controller(a->Id()), 0u) << "taken back";
  bea->core.SendPointerEvent(5, 5, 0);
  EXPECT_EQ(host->Drain(300), "");
}

TEST_F(ShareRelayTest, AFloodingViewerCostsTheHostNothingAndEndsOnlyItself) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  auto host = Host(*a);
  auto bea = Watching(*b, a->Id());
  EXPECT_EQ(host->Read(1), kFlag);
  host->Send(kFlag + PixelFormat16() + RawUpdate(0xF800));
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 1; }));

  // Full-screen requests, pointer events and update requests by the thousand.
  auto flood = Watching(*c, a->Id());
  EXPECT_EQ(host->Read(1), kFlag);
  std::string storm;
  // Each round is 1 + 6 + 10 = 17 bytes of well-formed messages, 85000 in all. The host has not
  // answered this viewer's first request yet, so the further ones must not go upstream as new
  // requests.
  for (int i = 0; i < 5000; ++i)
    storm += kFlag + PointerEvent(i % 60, 1) + Bytes({3, 0}) + Big16(0) + Big16(0) + Big16(1) + Big16(1);
  flood->link.Send(storm);
  EXPECT_EQ(host->Drain(500), "") << "no refresh storm, no input from a viewer without control";

  // Then garbage: the flooder's link ends, the others' go on.
  flood->link.Send(Bytes({0x07, 1, 2, 3}));
  EXPECT_TRUE(flood->link.ClosedWithin(2000));
  host->Send(RawUpdate(0x07E0));
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 2; }));
  EXPECT_EQ(bea->core.PixelRgb(1, 1) & 0xF8F8F8, 0x00F800u);
}

TEST_F(ShareRelayTest, AViewerFarBehindIsSyncedAgainAtAFullRefresh) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto host = Host(*a);
  // The small receive buffer makes the backlog pile up in the relay instead of in the viewer's
  // kernel.
  auto slow = Watching(*b, a->Id(), 4096);
  EXPECT_EQ(host->Read(1), kFlag);
  host->Send(kFlag + PixelFormat16());
  // Far more than the kernel buffers and the relay's bound together, to a
  // viewer that does not read meanwhile.
  constexpr int kBurst = 2000;
  std::string burst;
  for (int i = 0; i < kBurst; ++i) burst += RawUpdate(uint16_t(i));
  host->Send(burst);
  // The viewer sent no second request and the retry time is two minutes, so this flag can only
  // come from the relay noticing the lag.
  EXPECT_EQ(host->Read(1, 10000), kFlag) << "the relay asks a full refresh for the viewer left behind";
  host->Send(kFlag + PixelFormat16() + RawUpdate(0xFFFF));
  // No update in the burst is white, as its colours run from 0 to 1999, so a white pixel proves
  // that the viewer got the refresh after the flag.
  ASSERT_TRUE(slow->PumpUntil([&] { return slow->core.PixelRgb(0, 0) == 0xFFFFFFu; }, 20000)) << slow->core.Error();
  EXPECT_EQ(slow->core.GetState(), CShareViewerCore::kNormal) << "whole updates only";
  EXPECT_EQ(slow->core.FullScreenFlags(), 2) << "synced again at the flag";
  // The host sent 2001 updates, and the viewer completes fewer than 2000 of them.
  EXPECT_LT(slow->core.UpdatesCompleted(), kBurst) << "updates were skipped";
}

TEST_F(ShareRelayTest, TheHostsLeaveEndsItsViewersAndItsAnnouncement) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto c = Joined("Cid");
  AMFVariant share = AMFVariant::MakeObject();
  share["name"] = "StartAppShare";
  share["id"] = "";
  share["toID"] = 0u;
  share["associatedUserID"] = a->Id();
  share["body"] = AMFVariant::MakeObject();
  // Both this field and associatedUserID name Ann, so the same object is genuine from her and
  // forged from Cid.
  share["body"]["m_HostID"] = a->Id();

  // Cid announcing Ann's share is refused.
  AMFVariant forged = share;
  ASSERT_TRUE(c->Call("Remote_PubMsg", CallParameters({forged})));
  EXPECT_FALSE(b->Receives("Remote_PubMsg", 500)) << "a forged announcement";

  ASSERT_TRUE(a->Call("Remote_PubMsg", CallParameters({share})));
  RtmpCommand published;
  ASSERT_TRUE(b->WaitFor("Remote_PubMsg", published));
  auto host = Host(*a);
  auto bea = Watching(*b, a->Id());
  EXPECT_EQ(host->Read(1), kFlag);

  // Closes only Ann's meeting connection. Her host link is still open on her side, so the relay
  // has to end it when it learns that she left.
  a->Connection().Close();
  EXPECT_TRUE(host->ClosedWithin(3000));
  EXPECT_TRUE(bea->link.ClosedWithin(3000)) << "the viewers end with the host";
  EXPECT_EQ(OnServer<size_t>([](ShareRelay& r) { return r.ShareCount(); }), 0u);
  auto late = Joined("Late");
  // A newcomer is given the meeting's kept announcements, so the share must be gone from there as
  // well.
  EXPECT_FALSE(late->MsgList().HasKey("StartAppShare")) << "nobody joins a dead share";
}

TEST_F(ShareRelayTest, AShareTakesItsBoundOfViewers) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto host = Host(*a);
  std::vector<std::unique_ptr<Viewer>> viewers;
  // All three links belong to Bob, so the bound counts links and not participants. The vector
  // keeps them open; a closed one would no longer fill its place. The fourth still gets a ticket
  // and is turned away only at its hello.
  for (int i = 0; i < 3; ++i) viewers.push_back(Watching(*b, a->Id()));
  RawLink fourth(m_port);
  fourth.Send(ShareLinkHello::Build(2, Ticket(*b, 2, a->Id())));
  EXPECT_EQ(fourth.Read(1), Bytes({ShareLinkHello::kShareFull}));
}

// Shortens the retry so that a test can see it happen. SetUp asks RefreshRetry through the virtual
// call, so the override is in force before the relay is built.
class ShareRelayRetryTest : public ShareRelayTest {
 protected:
  std::chrono::milliseconds RefreshRetry() const override { return std::chrono::milliseconds(300); }
};

TEST_F(ShareRelayRetryTest, AViewerLeftWithoutItsFlagIsAskedForAgainUntilItStreams) {
  auto a = Joined("Ann");
  auto b = Joined("Bob");
  auto host = Host(*a);
  auto bea = Watching(*b, a->Id());
  EXPECT_EQ(host->Read(1), kFlag);
  // The host was in a refresh and flagged nobody: the relay asks again.
  EXPECT_EQ(host->Read(1, 3000), kFlag);
  host->Send(kFlag + PixelFormat16() + RawUpdate(0x001F));
  ASSERT_TRUE(bea->PumpUntil([&] { return bea->core.UpdatesCompleted() == 1; }));
  // Removes a retry that may have crossed with the host's flag. The second of silence after it
  // spans three retry intervals.
  host->Drain(200);
  EXPECT_EQ(host->Drain(1000), "") << "a streaming viewer is not asked for again";
}

}  // namespace

/*
 * Checks what the media client reports to its event sink, and in which order, while it connects,
 * calls, is relayed to, closes and loses its connection. The fixture runs a meeting server on a
 * temporary database; two small socket servers in this file stand in for peers that stay silent or
 * send malformed RTMP. Events reach the sink on the client's own thread, so the tests wait on the
 * recording sink before they look at counts or values. Where a test counts events per case, it
 * registers a new sink for each case, and does so before the old sink is destroyed.
 */
#include "MediaClientFixture.h"
#include "MeetingServerThread.h"
#include "RtmpCommand.h"
#include "RtmpSession.h"
#include "TempDir.h"
#include "TestParticipant.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The media client against the meeting server's RTMP side, on loopback with a
// temporary database.
namespace {

using Kind = SinkEvent::Kind;

class MediaClientServerTest : public MediaClientFixture {
protected:
    void SetUp() override {
        MediaClientFixture::SetUp();
        ASSERT_TRUE(m_dir.Valid());
        // Long enough that a test which sends no heartbeats is not dropped for its silence.
        StartServer(std::chrono::milliseconds(60000));
    }
    void TearDown() override {
        MediaClientFixture::TearDown();
        m_server.reset();
    }
    // Also replaces a running server. The old one is destroyed first, so that two servers never
    // hold the same database file; the port may change, which is why Here() asks for it on each
    // call.
    void StartServer(std::chrono::milliseconds silence) {
        m_server.reset();
        MeetingRtmpServer::Settings settings;
        settings.silenceTimeout = silence;
        m_server = std::make_unique<MeetingServerThread>(
            settings, QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
    ConnectInfo Here(const std::string& meetingId = "42") const { return Info("127.0.0.1", m_server->Port(), meetingId); }
    // Connected and admitted: presence, participant list and bus replay received.
    void Join() {
        // Remote_MsgList is the last of the join invokes, so once it is here the presence answer
        // has been recorded too and OwnId() finds it. A failed ASSERT leaves only this helper, not
        // the calling test.
        ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
        ASSERT_TRUE(m_client->Call("ServerFunc_EnablePresence", CallParameters({})));
        ASSERT_TRUE(m_sink->WaitFor(Kind::Invoke, "Remote_MsgList"));
    }
    uint32_t OwnId() const {
        const auto presence = m_sink->WaitFor(Kind::Invoke, "ClientFunc_EnablePresence");
        // Parameter 0 is the null that precedes the arguments, so the presence object is at 1. The
        // result is 0 when no presence answer came.
        return presence ? presence->value["invoke"]["parameters"][1]["m_MeetBuddyID"].AsUInt() : 0;
    }
    std::vector<std::string> InvokeNames() const {
        std::vector<std::string> names;
        for (const auto& event : m_sink->Events())
            if (event.kind == Kind::Invoke) names.push_back(event.name);
        return names;
    }

    // Outlives the server declared below it, whose database lies in this directory.
    TempDir m_dir{"mediaclient-test-"};
    std::unique_ptr<MeetingServerThread> m_server;
};

TEST_F(MediaClientServerTest, ConnectReportsSuccessWithTheServerAddressOnTheClientThread) {
    EXPECT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    const auto status = m_sink->WaitFor(Kind::ConnectStatus);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->address, "127.0.0.1");
    EXPECT_EQ(status->value["invoke"]["functionName"].AsString(), "_result");
    // The recorded thread is the one that ran the callback; it must not be the thread of the test.
    EXPECT_NE(status->thread, std::this_thread::get_id());
}

TEST_F(MediaClientServerTest, AServerNamedByHostNameIsReached) {
    EXPECT_EQ(ConnectAndWait(Info("localhost", m_server->Port())), "NetConnection.Connect.Success");
    // The status carries the resolved address, not the name that was passed in.
    EXPECT_EQ(m_sink->WaitFor(Kind::ConnectStatus)->address, "127.0.0.1");
}

TEST_F(MediaClientServerTest, JoinInvokesArriveInTheServersOrder) {
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    // The documents are requested and awaited before presence is enabled, so their answer has a
    // fixed place at the front of the list.
    ASSERT_TRUE(m_client->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
    ASSERT_TRUE(m_sink->WaitFor(Kind::Invoke, "ClientFunc_DocsAll"));
    ASSERT_TRUE(m_client->Call("ServerFunc_EnablePresence", CallParameters({})));
    ASSERT_TRUE(m_sink->WaitFor(Kind::Invoke, "Remote_MsgList"));
    // Compares the whole list, so an extra, missing or repeated invoke fails as well as a wrong
    // order.
    EXPECT_EQ(InvokeNames(), (std::vector<std::string>{"ClientFunc_DocsAll", "ClientFunc_EnablePresence",
                                                       "ClientFunc_UserInList", "Remote_MsgList"}));
    EXPECT_NE(OwnId(), 0u);
    const auto list = m_sink->WaitFor(Kind::Invoke, "ClientFunc_UserInList");
    EXPECT_TRUE(list->value["invoke"]["parameters"][0u].Type() == VT_Null) << "parameters start with the null";
}

TEST_F(MediaClientServerTest, CallsFromInsideSinkCallbacksGoOut) {
    // As the meeting window does: act on the connection status and on an
    // invoke on the client's own thread.
    AMFVariant item = AMFVariant::MakeObject();
    item["name"] = "ChairmanMode";
    item["id"] = "ChairmanMode";
    item["body"] = 1;
    // Installed before Connect so that the first status is not missed. Each step starts the next:
    // the success status enables presence, the presence answer publishes the item, and the server
    // sends the item back.
    m_sink->React([&](const SinkEvent& event) {
        if (event.kind == Kind::ConnectStatus && event.name == "NetConnection.Connect.Success")
            EXPECT_TRUE(m_client->Call("ServerFunc_EnablePresence", CallParameters({})));
        if (event.kind == Kind::Invoke && event.name == "ClientFunc_EnablePresence")
            EXPECT_TRUE(m_client->Call("Remote_PubMsg", CallParameters({item})));
    });
    m_client->Connect({}, Here());
    const auto echoed = m_sink->WaitFor(Kind::Invoke, "Remote_PubMsg");
    ASSERT_TRUE(echoed) << "the bus item published from inside the sink did not come back";
    EXPECT_EQ(echoed->value["invoke"]["parameters"][1]["name"].AsString(), "ChairmanMode");
    // The published item had no senderID; the server added it.
    EXPECT_EQ(echoed->value["invoke"]["parameters"][1]["senderID"].AsUInt(), OwnId());
}

TEST_F(MediaClientServerTest, RelayedCallsTravelBothWays) {
    TestParticipant bob(m_server->Port(), "42", "Bob");
    ASSERT_TRUE(bob.ConnectAndJoin());
    Join();
    const uint32_t ownId = OwnId();

    // The value after the function name is 0 here and the receiver's id in the call below. On
    // arrival that place holds the sender's id instead.
    ASSERT_TRUE(bob.Call("ServerFunc_CallClientFunc",
                         CallParameters({"ClientFunc_ReceiveText", 0u, "hello", ownId + 1000})));
    const auto text = m_sink->WaitFor(Kind::Invoke, "ClientFunc_ReceiveText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value["invoke"]["parameters"][1].AsUInt(), bob.Id()) << "the server fills in the sender";
    EXPECT_EQ(text->value["invoke"]["parameters"][2].AsString(), "hello");

    ASSERT_TRUE(m_client->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_Feedback", bob.Id(), 7})));
    RtmpCommand feedback;
    ASSERT_TRUE(bob.WaitFor("ClientFunc_Feedback", feedback));
    // A decoded RtmpCommand has the sender at index 0, while the client's recorded value has it at
    // 1, behind the null.
    EXPECT_EQ(feedback.arguments[0].AsUInt(), ownId);
}

TEST_F(MediaClientServerTest, CallsWithoutALiveConnectionAreRefused) {
    EXPECT_FALSE(m_client->Call("ServerFunc_Heart", CallParameters({})));
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    EXPECT_TRUE(m_client->Call("ServerFunc_Heart", CallParameters({})));
    m_client->Disconnect();
    m_client->Close(0);
    ASSERT_TRUE(m_sink->WaitFor(Kind::SessionClosed));
    EXPECT_FALSE(m_client->Call("ServerFunc_Heart", CallParameters({})));
}

// Close leads to exactly one closed-connection event, whatever the client was doing.
struct CloseCase {
    const char* name;
    // Brings the client into the state to close from. It runs after the new sink is registered, so
    // its events are recorded there.
    std::function<void()> before;
    // How many times Close is called in a row; the number of closed events stays one.
    int closes;
};

TEST_F(MediaClientServerTest, CloseYieldsExactlyOneClosedEvent) {
    const CloseCase cases[] = {
        {"after a failed connection", [this] { Settle(); }, 1},
        {"connected", [this] { Join(); }, 1},
        {"connected, closed three times", [this] { Join(); }, 3},
        {"connecting", [this] { m_client->Connect({}, Here()); }, 1},
        {"after disconnect", [this] { Join(); m_client->Disconnect(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_unique<RecordingSink>();
        // The client gets the new sink before the assignment below destroys the old one. The other
        // way round it would hold a pointer to a dead sink for a moment.
        m_client->SetEventSink(sink.get());
        m_sink = std::move(sink);
        c.before();
        for (int i = 0; i < c.closes; ++i) m_client->Close(0);
        ASSERT_TRUE(m_sink->WaitFor(Kind::SessionClosed));
        const size_t eventsAtClose = m_sink->Events().size();
        // Gives a late or second event the chance to show up, and adds one connection status of
        // its own. If the closed event was the fifth, exactly six must be recorded afterwards.
        Settle();
        EXPECT_EQ(m_sink->Count(Kind::SessionClosed), 1u);
        EXPECT_EQ(m_sink->Count(Kind::ConnectStatus, "NetConnection.Connect.Closed"), 0u);
        EXPECT_EQ(m_sink->Events().size(), eventsAtClose + 1) << "only the settling status follows the closed event";
    }
}

TEST_F(MediaClientServerTest, ConnectingAgainReplacesTheConnectionSilently) {
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    // Both statuses are the successes awaited above, so a count of two leaves no room for a
    // "Closed" about the replaced connection.
    EXPECT_EQ(m_sink->Count(Kind::ConnectStatus), 2u);
    EXPECT_EQ(m_sink->Count(Kind::SessionClosed), 0u);
    // The replacement must be a working connection, not just a reported one.
    ASSERT_TRUE(m_client->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
    EXPECT_TRUE(m_sink->WaitFor(Kind::Invoke, "ClientFunc_DocsAll"));
}

TEST_F(MediaClientServerTest, ARefusedConnectionReportsTheServersReason) {
    EXPECT_EQ(ConnectAndWait(Here("no such meeting!")), "NetConnection.Connect.Rejected");
    const auto status = m_sink->WaitFor(Kind::ConnectStatus);
    EXPECT_EQ(status->value["invoke"]["functionName"].AsString(), "_error");
    // The server's information object follows the null, at index 1, and its "application" entry
    // holds the reason.
    EXPECT_TRUE(status->value["invoke"]["parameters"][1].HasKey("application"));
    EXPECT_FALSE(m_client->Call("ServerFunc_Heart", CallParameters({})));
}

TEST_F(MediaClientServerTest, AConnectionTheServerDropsIsReportedAsClosed) {
    // This replaces the server from SetUp; Here() below picks up the new port.
    StartServer(std::chrono::milliseconds(300)); // no heartbeats from us: dropped
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    ASSERT_TRUE(m_sink->WaitFor(Kind::ConnectStatus, "NetConnection.Connect.Closed"));
    EXPECT_EQ(m_sink->Count(Kind::SessionClosed), 0u) << "only Close leads to the closed-session event";
    EXPECT_FALSE(m_client->Call("ServerFunc_Heart", CallParameters({})));
}

// A listener that completes TCP connections but never says a word.
class SilentListener {
public:
    SilentListener() {
        // The port in the address stays 0, so the system picks a free one and getsockname reads it
        // back. The system completes TCP connections for a listening socket by itself, so no
        // accept is needed.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // If a step fails, m_port stays 0, which the test checks before using it.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_fd); }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

TEST_F(MediaClientServerTest, ADeadOrSilentServerGivesAFailureStatus) {
    const SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    // Keeps the row with the silent listener short: the TCP connection succeeds there, so only the
    // time limit ends the attempt.
    m_client->SetConnectTimeout(300);
    struct Case {
        const char* name;
        ConnectInfo info;
    };
    // The last row uses the port of a running server, so the missing address alone has to cause
    // the failure.
    const Case cases[] = {
        {"nothing listens", Info("127.0.0.1", 1)},
        {"no handshake answer", Info("127.0.0.1", silent.Port())},
        {"no server address", Info("", m_server->Port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectAndWait(c.info), "NetConnection.Connect.Failed");
    }
    // A failed connect is reported as a status and does not count as a closed session.
    EXPECT_EQ(m_sink->Count(Kind::SessionClosed), 0u);
}

TEST_F(MediaClientServerTest, CloseOrDisconnectFromInsideTheSinkEndsTheSession) {
    // The program leaves from an invoke handler (kick-out, meeting over) while
    // the client's thread waits for that handler.
    for (const bool viaClose : {true, false}) {
        SCOPED_TRACE(viaClose ? "Close" : "Disconnect");
        auto sink = std::make_unique<RecordingSink>();
        m_client->SetEventSink(sink.get());
        m_sink = std::move(sink);
        // The reaction runs on the client's thread, so Close or Disconnect is called from the very
        // thread that would otherwise carry out the work. The connection must count as ended at
        // once: the Call that follows is refused while the handler is still running.
        m_sink->React([&](const SinkEvent& event) {
            if (event.kind != Kind::Invoke || event.name != "ClientFunc_DocsAll") return;
            if (viaClose)
                m_client->Close(0);
            else
                m_client->Disconnect();
            EXPECT_FALSE(m_client->Call("ServerFunc_Heart", CallParameters({})));
        });
        ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
        ASSERT_TRUE(m_client->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
        ASSERT_TRUE(m_sink->WaitFor(Kind::Invoke, "ClientFunc_DocsAll"));
        // The reaction refers to this pass's loop variable, so it is removed before the pass ends.
        m_sink->React(nullptr);
        // In the first pass this is a second Close and must not add a second closed event; in the
        // Disconnect pass it is the one that brings the event.
        m_client->Close(0);
        ASSERT_TRUE(m_sink->WaitFor(Kind::SessionClosed));
        Settle();
        EXPECT_EQ(m_sink->Count(Kind::SessionClosed), 1u);
        EXPECT_EQ(m_sink->Count(Kind::ConnectStatus, "NetConnection.Connect.Closed"), 0u)
            << "no loss is reported for a connection we ended";
    }
}

// An RTMP server on a thread that completes the handshake, accepts "connect"
// and then sends the bytes it was given.
class HostileServer {
public:
    // The thread starts last, when the port is known. On a socket error the port stays 0 and no
    // thread exists, hence the joinable check in the destructor.
    explicit HostileServer(std::string afterConnect) : m_afterConnect(std::move(afterConnect)) {
        m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listenFd, 1) != 0 ||
            getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // Shutting the sockets down wakes the thread from accept or recv so that join can return. The
    // listening socket is closed only after the join, since its number could otherwise be reused
    // while the thread still needs it.
    ~HostileServer() {
        shutdown(m_listenFd, SHUT_RDWR);
        if (const int fd = m_clientFd.load(); fd >= 0) shutdown(fd, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        close(m_listenFd);
    }
    uint16_t Port() const { return m_port; }

private:
    // Serves a single connection, in three stages: RtmpSession handles the handshake and the
    // messages until "connect" is answered, then the given bytes go out, then input is read and
    // dropped until the client leaves.
    void Serve() {
        const int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) return;
        m_clientFd = fd;
        RtmpSession session(RtmpSession::Role::Server);
        char buffer[4096];
        bool connected = false;
        while (!connected) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            std::vector<RtmpMessage> messages;
            // One read can complete no message or several; false means that the input was not
            // valid RTMP.
            if (!session.Feed(buffer, size_t(n), messages)) break;
            for (const auto& message : messages) {
                RtmpCommand command;
                // Other messages that the client sends before or beside "connect" are passed over.
                if (message.type != RTMP_COMMAND_AMF0 || !RtmpCommand::Decode(message.payload, command) ||
                    command.name != "connect")
                    continue;
                RtmpCommand reply;
                reply.name = "_result";
                // The answer repeats the request's transaction id, by which RTMP pairs a result
                // with its call.
                reply.transactionId = command.transactionId;
                reply.arguments.push_back(MakeRtmpStatus("status", "NetConnection.Connect.Success", "ok"));
                session.Send(reply.ToMessage());
                connected = true;
            }
            // Sent in each pass, also when no command came, because the handshake answers leave
            // the session this way too.
            const std::string out = session.TakeOutput();
            send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        }
        // Written straight to the socket, past the session, which frames what it sends and so
        // could not produce broken chunks.
        if (connected) send(fd, m_afterConnect.data(), m_afterConnect.size(), MSG_NOSIGNAL);
        // Hold the connection open: the client must drop it by itself.
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        // Cleared before the close, so that the destructor does not shut down a number that has
        // been given to another socket.
        m_clientFd = -1;
        close(fd);
    }

    std::string m_afterConnect;
    // Written by the serving thread and read by the destructor on the test's thread; -1 means no
    // connection.
    std::atomic<int> m_clientFd{-1};
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A chunk of type 0 on chunk stream 3: the header, then the payload as given.
std::string Chunk(uint32_t length, uint8_t type, const std::string& payload) {
    // Twelve header bytes: format and stream, three of timestamp, three of length with the highest
    // first, the type, and four of message stream id. A length of 5 becomes 0, 0, 5. The length is
    // what the header claims and need not match the payload: one row claims 0xFFFFFF and sends one
    // byte.
    std::string chunk{char(0x03), 0, 0, 0, char(length >> 16), char(length >> 8), char(length), char(type), 0, 0, 0, 0};
    return chunk + payload;
}

TEST_F(MediaClientServerTest, HostileServerBytesEndTheConnectionCleanly) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The byte counts are given because the texts contain zeros, which would end them early. "ab"
    // is a literal of its own since the escape before it would take in both letters as hex digits.
    // In 0xC9 the top two bits are 3, a chunk without a header of its own, and the rest is stream
    // 9, which no earlier chunk opened.
    const Case cases[] = {
        {"bad AMF in a command", Chunk(5, RTMP_COMMAND_AMF0, std::string("\x02\x00\x09" "ab", 5))},
        {"command without a name", Chunk(9, RTMP_COMMAND_AMF0, std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00", 9))},
        {"message larger than allowed", Chunk(0xFFFFFF, RTMP_COMMAND_AMF0, "x")},
        {"continuation of an unknown chunk stream", std::string("\xC9\x01\x02", 3)},
        {"chunk size zero", Chunk(4, 1, std::string(4, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer hostile(c.bytes);
        ASSERT_NE(hostile.Port(), 0);
        // The connect itself has to succeed, as the bytes under test follow the answer to it.
        ASSERT_EQ(ConnectAndWait(Info("127.0.0.1", hostile.Port())), "NetConnection.Connect.Success");
        EXPECT_TRUE(m_sink->WaitFor(Kind::ConnectStatus, "NetConnection.Connect.Closed"));
        EXPECT_EQ(m_sink->Count(Kind::Invoke), 0u);
        // A new sink for the next row: in the old one, this row's "Closed" status would satisfy
        // the next wait at once. The lambda registers the new sink before the assignment destroys
        // the old.
        m_sink = [this] {
            auto sink = std::make_unique<RecordingSink>();
            m_client->SetEventSink(sink.get());
            return sink;
        }();
    }
    // The client is still whole.
    EXPECT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
}

TEST_F(MediaClientServerTest, UnregisteredSinkHearsNothingMore) {
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    m_client->SetEventSink(nullptr);
    ASSERT_TRUE(m_client->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
    // Replaces the live connection by an attempt at a port where nothing listens, so that there is
    // something to report while no sink is registered.
    m_client->Connect({}, Info("127.0.0.1", 1));
    RecordingSink later;
    m_client->SetEventSink(&later);
    m_client->Close(0);
    ASSERT_TRUE(later.WaitFor(Kind::SessionClosed));
    EXPECT_EQ(m_sink->Events().size(), 1u) << "only the connection status reached the first sink";
    // The local sink is destroyed when the test returns, so the client is given back the fixture's
    // sink, which lives longer.
    m_client->SetEventSink(m_sink.get());
}

} // namespace

/*
 * Runs the media client through a SOCKS5 and an HTTP CONNECT proxy to a meeting server that the
 * fixture starts anew for each test. A test starts its proxy, hands the address and credentials to
 * the client with SetProxy, and takes the status code from ConnectAndWait as the outcome. SetProxy
 * has to come before each connect that should use a proxy, since the settings serve one connect.
 * The last test opens no connection: it changes the process environment, reads back the proxy the
 * client reports, and restores the variables.
 */
#include "MediaClientFixture.h"
#include "MeetingServerThread.h"
#include "MicrosocksFixture.h"
#include "TempDir.h"
#include "TinyproxyFixture.h"

#include <cstdlib>
#include <memory>

// The media client through real proxies on loopback to the meeting server,
// and the desktop proxy it reports.
namespace {

using Kind = SinkEvent::Kind;

class MediaClientProxyTest : public MediaClientFixture {
protected:
    void SetUp() override {
        MediaClientFixture::SetUp();
        ASSERT_TRUE(m_dir.Valid());
        m_server = std::make_unique<MeetingServerThread>(MeetingRtmpServer::Settings{},
                                                         QString::fromStdString(m_dir.File("meetingd.db").string()));
        ASSERT_TRUE(m_server->Start());
    }
    // The reverse of SetUp: the base fixture is torn down while the server still runs.
    void TearDown() override {
        MediaClientFixture::TearDown();
        m_server.reset();
    }
    ConnectInfo Here() const { return Info("127.0.0.1", m_server->Port()); }
    // Connected through the proxy and able to call the server.
    void ExpectWorkingConnection(const std::string& proxyLog) {
        // A successful connect shows only that "connect" was answered. This call and the invoke it
        // brings back show that data flows both ways afterwards.
        ASSERT_TRUE(m_client->Call("ServerFunc_WBRequestDocs", CallParameters({0})));
        EXPECT_TRUE(m_sink->WaitFor(Kind::Invoke, "ClientFunc_DocsAll")) << proxyLog;
    }

    // Declared before the server, so it is destroyed after it: the directory holds the server's
    // database.
    TempDir m_dir{"mediaclient-proxy-test-"};
    std::unique_ptr<MeetingServerThread> m_server;
};

TEST_F(MediaClientProxyTest, ConnectsThroughSocks5WithUserAndPassword) {
    MicrosocksFixture socks;
    // The colon, the at sign and the space have a meaning in proxy URLs or split words, so this
    // password shows that it arrives unchanged.
    ASSERT_TRUE(socks.Start("bob", "pw:with@odd chars"));
    m_client->SetProxy(RTMP_PROXY_SOCKS5, "127.0.0.1", socks.Port(), "bob", "pw:with@odd chars");
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    EXPECT_EQ(m_sink->WaitFor(Kind::ConnectStatus)->address, "127.0.0.1");
    ExpectWorkingConnection({});
}

TEST_F(MediaClientProxyTest, ConnectsThroughHttpConnectWithBasicAuthentication) {
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start("alice", "secret"));
    m_client->SetProxy(RTMP_PROXY_HTTP, "127.0.0.1", proxy.Port(), "alice", "secret");
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success") << proxy.Log();
    ExpectWorkingConnection(proxy.Log());
}

TEST_F(MediaClientProxyTest, WrongOrMissingCredentialsFail) {
    MicrosocksFixture socks;
    ASSERT_TRUE(socks.Start("bob", "right"));
    TinyproxyFixture http;
    ASSERT_TRUE(http.Start("alice", "right"));
    struct Case {
        const char* name;
        int kind;
        uint16_t port;
        const char* user;
        const char* password;
    };
    // The row with a line break in the user name carries the right password, so the name alone has
    // to make it fail.
    const Case cases[] = {
        {"SOCKS5, wrong password", RTMP_PROXY_SOCKS5, socks.Port(), "bob", "wrong"},
        {"SOCKS5, no user", RTMP_PROXY_SOCKS5, socks.Port(), "", ""},
        {"HTTP, wrong password", RTMP_PROXY_HTTP, http.Port(), "alice", "wrong"},
        {"HTTP, no user", RTMP_PROXY_HTTP, http.Port(), "", ""},
        {"HTTP, header injection", RTMP_PROXY_HTTP, http.Port(), "alice\r\nX-Evil: 1", "right"},
        {"nothing at the proxy port", RTMP_PROXY_SOCKS5, 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each pass: without it the next connect would go straight to the server and
        // succeed.
        m_client->SetProxy(c.kind, "127.0.0.1", c.port, c.user, c.password);
        EXPECT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Failed");
    }
}

TEST_F(MediaClientProxyTest, AProxyServesOnlyTheNextConnect) {
    // Held by pointer so that the proxy can be ended in the middle of the test.
    auto socks = std::make_unique<MicrosocksFixture>();
    ASSERT_TRUE(socks->Start());
    m_client->SetProxy(RTMP_PROXY_SOCKS5, "127.0.0.1", socks->Port(), "", "");
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    socks.reset();
    // The proxy's end closes the first connection; its report comes from the
    // client's thread whenever that sees it, and must not be taken for the
    // next connect's answer.
    ASSERT_TRUE(m_sink->WaitFor(Kind::ConnectStatus, "NetConnection.Connect.Closed"));
    // A retry without proxy settings goes straight to the server.
    ASSERT_EQ(ConnectAndWait(Here()), "NetConnection.Connect.Success");
    ExpectWorkingConnection({});
}

TEST_F(MediaClientProxyTest, DesktopProxyComesFromTheEnvironment) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        // The value is copied before unsetenv, which may invalidate the pointer from getenv. The
        // flag keeps a variable set to nothing apart from one that was not set.
        saved.push_back({name, value ? value : "", value != nullptr});
        unsetenv(name);
    }
    std::string host = "untouched", port = "untouched";
    EXPECT_FALSE(m_client->IsProxyEnabled());
    EXPECT_FALSE(m_client->GetDefaultProxy(&host, &port));
    EXPECT_EQ(host, "untouched");

    // Scheme, credentials and the closing slash are dropped: this URL gives the host "proxy.corp"
    // and the port as the text "3128".
    setenv("https_proxy", "http://user:pw@proxy.corp:3128/", 1);
    EXPECT_TRUE(m_client->IsProxyEnabled());
    EXPECT_TRUE(m_client->GetDefaultProxy(&host, &port));
    EXPECT_EQ(host, "proxy.corp");
    EXPECT_EQ(port, "3128");

    // The checks above are EXPECTs, so a failed one still reaches this loop and later tests find
    // the environment as it was.
    for (const auto& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

} // namespace

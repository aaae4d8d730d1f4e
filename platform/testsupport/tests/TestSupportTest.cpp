/*
 * Tries the test fixtures with real libcurl transfers, first straight to the HTTP server and then
 * through tinyproxy and microsocks. Fetch makes one blocking transfer and returns curl's result,
 * the HTTP status and the body; a callback adds the options of the test just before it runs.
 * TestHttpServerTest starts a new server for each test, and ProxyFixtureTest adds the /hello route
 * to it. Several tests then look at the request the server recorded, to check what arrived and by
 * which way.
 */
#include "LoopbackPort.h"
#include "MicrosocksFixture.h"
#include "MultipartForm.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Fetched
{
    // Starts as a failure, so a result that was never filled in cannot pass for a success. The
    // status stays 0 when no HTTP response came.
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string body;
};

// curl calls this for each piece of the body, and returning anything but the offered size would
// abort the transfer. Appending by length keeps NUL bytes, which the large binary body contains.
size_t Append(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// A plain client for checking the fixtures; `configure` adds options.
template <typename Configure>
Fetched Fetch(const std::string& url, Configure configure)
{
    Fetched result;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    // Set before configure runs, so a test can replace it, as the stalled reply test does with 300
    // ms.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    configure(curl);
    result.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    return result;
}

Fetched Fetch(const std::string& url)
{
    return Fetch(url, [](CURL*) {});
}

TEST(LoopbackPortTest, FreePortIsNotListening)
{
    const uint16_t port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    EXPECT_FALSE(WaitForLoopbackListener(port, 50));
}

class TestHttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    TestHttpServer server;
};

TEST_F(TestHttpServerTest, ServesRoutesAndCapturesRequests)
{
    server.Route("/json", HttpReply::Json("{\"a\":1}"));
    const Fetched fetched = Fetch(server.Url("/json?x=1"), [](CURL* curl) {
        // Giving post fields makes curl send a POST with the form content type that is checked
        // below.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "0=%22hi%22");
    });
    EXPECT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "{\"a\":1}");

    const auto request = server.LastRequest("/json");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->query, "x=1");
    EXPECT_EQ(request->body, "0=%22hi%22");
    EXPECT_EQ(request->Header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(TestHttpServerTest, UnknownPathIs404)
{
    const Fetched fetched = Fetch(server.Url("/nothing"));
    EXPECT_EQ(fetched.status, 404);
}

TEST_F(TestHttpServerTest, ReplyFramingsDeliverTheSameBody)
{
    // 3145745 bytes: large enough to need many sends and reads, and odd, so it does not divide
    // evenly into blocks of an even size.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // As 131 is odd, 256 successive indexes give 256 different bytes, so the body holds every byte
    // value and most lost or shifted pieces change it.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 131);
    const HttpReply::Framing framings[] = {HttpReply::Framing::ContentLength, HttpReply::Framing::Chunked,
                                           HttpReply::Framing::UntilClose};
    for (HttpReply::Framing framing : framings) {
        HttpReply reply = HttpReply::Text(large);
        reply.framing = framing;
        reply.stallAfterBytes = 1000;
        reply.stallMs = 20;
        server.Route("/big", reply);
        const Fetched fetched = Fetch(server.Url("/big"));
        EXPECT_EQ(fetched.code, CURLE_OK) << static_cast<int>(framing);
        // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 3 MB.
        EXPECT_TRUE(fetched.body == large) << static_cast<int>(framing);
    }
}

TEST_F(TestHttpServerTest, LargeUploadArrivesWhole)
{
    server.Route("/upload", HttpReply::Text("ok"));
    const std::string data(2 * 1024 * 1024, 'u');
    const Fetched fetched = Fetch(server.Url("/upload"), [&](CURL* curl) {
        // curl keeps this pointer without copying the data, so the string must live until the
        // transfer ends; Fetch returns only after that.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size()));
    });
    EXPECT_EQ(fetched.body, "ok");
    EXPECT_EQ(server.LastRequest("/upload")->body.size(), data.size());
}

TEST_F(TestHttpServerTest, StopEndsAStalledReply)
{
    HttpReply reply = HttpReply::Text("never");
    reply.delayMs = 60 * 60 * 1000;
    server.Route("/slow", reply);
    // The client gives up after 300 ms while the server is still in its delay, so Stop meets a
    // connection thread that is waiting.
    const Fetched fetched = Fetch(server.Url("/slow"), [](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 300L);
    });
    EXPECT_EQ(fetched.code, CURLE_OPERATION_TIMEDOUT);
    server.Stop(); // must return although the handler's delay is an hour
}

class ProxyFixtureTest : public TestHttpServerTest
{
protected:
    void SetUp() override
    {
        // This override hides the base SetUp, which starts the server; without the call there
        // would be no port to fetch from.
        TestHttpServerTest::SetUp();
        server.Route("/hello", HttpReply::Text("hello"));
    }
};

TEST_F(ProxyFixtureTest, TinyproxyForwardsWithBasicAuth)
{
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start("alice", "secret"));
    const auto viaProxy = [&](const char* credentials, bool tunnel) {
        return Fetch(server.Url("/hello"), [&](CURL* curl) {
            curl_easy_setopt(curl, CURLOPT_PROXY, proxy.Address().c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials);
            // With a tunnel curl first sends CONNECT and then talks to the server through it;
            // without one it sends the proxy the full URL.
            curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, tunnel ? 1L : 0L);
        });
    };
    const Fetched plain = viaProxy("alice:secret", false);
    EXPECT_EQ(plain.body, "hello") << proxy.Log();
    ASSERT_TRUE(server.LastRequest("/hello").has_value());
    EXPECT_NE(server.LastRequest("/hello")->Header("Via").find("tinyproxy"), std::string::npos);

    // Inside the tunnel the proxy only passes bytes on and adds no Via header, so the body alone
    // is checked.
    const Fetched tunnelled = viaProxy("alice:secret", true);
    EXPECT_EQ(tunnelled.body, "hello") << proxy.Log();

    const Fetched refused = viaProxy("alice:wrong", false);
    // tinyproxy 1.11 answers 401 rather than 407 to wrong credentials.
    EXPECT_TRUE(refused.status == 401 || refused.status == 407) << refused.status;
    EXPECT_NE(refused.body, "hello");
}

TEST_F(ProxyFixtureTest, MicrosocksForwardsOnlyWithCredentials)
{
    MicrosocksFixture socks;
    ASSERT_TRUE(socks.Start("bob", "pw"));
    const auto viaSocks = [&](const char* credentials) {
        return Fetch(server.Url("/hello"), [&](CURL* curl) {
            curl_easy_setopt(curl, CURLOPT_PROXY, socks.Address().c_str());
            // curl_easy_setopt is variadic and reads a long here, so the enum value has to be cast
            // to that width.
            curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS5));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials);
        });
    };
    EXPECT_EQ(viaSocks("bob:pw").body, "hello");
    // A refused SOCKS login ends the transfer before any HTTP is exchanged, so it shows in curl's
    // result and not in a status as with tinyproxy.
    EXPECT_NE(viaSocks("bob:nope").code, CURLE_OK);
}

TEST_F(ProxyFixtureTest, ProxyIsGoneAfterStop)
{
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start());
    const uint16_t port = proxy.Port();
    proxy.Stop();
    EXPECT_FALSE(WaitForLoopbackListener(port, 50));
}

} // namespace

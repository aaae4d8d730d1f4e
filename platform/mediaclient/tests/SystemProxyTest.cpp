#include "SystemProxy.h"

#include "RtmpClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ParseCase {
    const char* text;
    bool valid;
    int kind;
    const char* host;
    const char* port;
    const char* user;
    const char* password;
};

constexpr ParseCase kParseCases[] = {
    {"http://proxy.example:3128", true, RTMP_PROXY_HTTP, "proxy.example", "3128", "", ""},
    {"http://proxy.example:3128/", true, RTMP_PROXY_HTTP, "proxy.example", "3128", "", ""},
    {"HTTPS://10.0.0.1:8443", true, RTMP_PROXY_HTTP, "10.0.0.1", "8443", "", ""},
    {"proxy.example:8080", true, RTMP_PROXY_HTTP, "proxy.example", "8080", "", ""},
    {"proxy.example", true, RTMP_PROXY_HTTP, "proxy.example", "1080", "", ""},
    {"socks5://bob:p%40ss@127.0.0.1:1080", true, RTMP_PROXY_SOCKS5, "127.0.0.1", "1080", "bob", "p@ss"},
    {"socks5h://gw:9050", true, RTMP_PROXY_SOCKS5, "gw", "9050", "", ""},
    {"http://user@[::1]:3128", true, RTMP_PROXY_HTTP, "::1", "3128", "user", ""},
    {"  http://spaced:1  ", true, RTMP_PROXY_HTTP, "spaced", "1", "", ""},
    {"", false, 0, "", "", "", ""},
    {"ftp://proxy:21", false, 0, "", "", "", ""},
    {"socks4://proxy:1080", false, 0, "", "", "", ""},
    {"http://proxy:0", false, 0, "", "", "", ""},
    {"http://proxy:65536", false, 0, "", "", "", ""},
    {"http://proxy:12ab", false, 0, "", "", "", ""},
    {"http://:3128", false, 0, "", "", "", ""},
    {"http://pro xy:3128", false, 0, "", "", "", ""},
    {"http://evil\r\nHost:1", false, 0, "", "", "", ""},
    {"http://[::1:3128", false, 0, "", "", "", ""},
};

TEST(SystemProxy, ParsesProxyAddresses) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const auto proxy = SystemProxy::Parse(c.text);
        ASSERT_EQ(proxy.has_value(), c.valid);
        if (!proxy) continue;
        EXPECT_EQ(proxy->kind, c.kind);
        EXPECT_EQ(proxy->host, c.host);
        EXPECT_EQ(proxy->port, c.port);
        EXPECT_EQ(proxy->user, c.user);
        EXPECT_EQ(proxy->password, c.password);
    }
}

class SystemProxyEnvironment : public ::testing::Test {
protected:
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy",
                                             "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    void SetUp() override {
        for (const char* name : kNames) unsetenv(name);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(SystemProxyEnvironment, NoneWithoutVariables) { EXPECT_FALSE(SystemProxy::FromEnvironment()); }

TEST_F(SystemProxyEnvironment, HttpProxyComesFirstAndMalformedOnesAreSkipped) {
    setenv("all_proxy", "socks5://socks:1080", 1);
    setenv("https_proxy", "https://secure:443", 1);
    EXPECT_EQ(SystemProxy::FromEnvironment()->host, "secure");
    setenv("http_proxy", "http://plain:3128", 1);
    EXPECT_EQ(SystemProxy::FromEnvironment()->host, "plain");
    setenv("http_proxy", "ftp://nonsense", 1);
    setenv("https_proxy", "", 1);
    const auto proxy = SystemProxy::FromEnvironment();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->host, "socks");
    EXPECT_EQ(proxy->kind, RTMP_PROXY_SOCKS5);
}

TEST_F(SystemProxyEnvironment, UpperCaseNamesCount) {
    setenv("ALL_PROXY", "http://upper:8000", 1);
    const auto proxy = SystemProxy::FromEnvironment();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->port, "8000");
}

} // namespace

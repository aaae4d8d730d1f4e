#include "ExternalUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExternalUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExternalUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override { SetExternalUrlOpener({}); }

    std::vector<QUrl> m_opened;
};

TEST_F(ExternalUrlTest, OnlyWellFormedWebAddressesReachTheOpener)
{
    struct Case
    {
        const char* what;
        std::string address;
        bool opens;
    };
    const Case cases[] = {
        {"http", "http://vote.example.org/poll?id=4", true},
        {"https with port and fragment", "https://vote.example.org:8443/p#top", true},
        {"upper-case scheme", "HTTPS://vote.example.org/", true},
        {"non-ASCII path", "https://vote.example.org/\xE6\x8A\x95\xE7\xA5\xA8", true},
        {"a local file", "file:///etc/passwd", false},
        {"a script", "javascript:alert(1)", false},
        {"the meeting scheme", "ivra://x", false},
        {"a program path", "/usr/bin/xterm", false},
        {"a Windows share", "\\\\host\\share", false},
        {"a line break", "http://a\nb", false},
        {"a carriage return", "http://a/\rb", false},
        {"a NUL byte", std::string("http://a/\0b", 11), false},
        {"DEL", "http://a/\x7F", false},
        {"a space", "http://a/b c", false},
        {"backslashes after the scheme", "http:\\\\host\\x", false},
        {"user info", "http://user:secret@host/", false},
        {"an empty user", "http://@host/", false},
        {"no host", "http:///path", false},
        {"scheme only", "https:", false},
        {"relative", "vote.html", false},
        {"ftp", "ftp://host/file", false},
        {"not UTF-8", "http://host/\xFF\xFE", false},
        {"empty", "", false},
        {"3,000 bytes", "http://h/" + std::string(3000 - 9, 'a'), false},
        {"2,048 bytes", "http://h/" + std::string(2048 - 9, 'a'), true},
        {"2,049 bytes", "http://h/" + std::string(2049 - 9, 'a'), false},
    };
    for (const Case& c : cases) {
        m_opened.clear();
        EXPECT_EQ(OpenExternalUrl(c.address), c.opens) << c.what;
        EXPECT_EQ(m_opened.size(), c.opens ? 1u : 0u) << c.what;
        EXPECT_EQ(CheckExternalUrl(c.address).isEmpty(), !c.opens) << c.what;
    }
}

TEST_F(ExternalUrlTest, TheOpenersFailureIsReported)
{
    SetExternalUrlOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(OpenExternalUrl("https://vote.example.org/"));
}

} // namespace

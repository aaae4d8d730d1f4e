/*
 * Checks how version replies are classified, how an accepted one becomes an updater URL, and that
 * other URLs are refused. Replies are built in memory, so no server is needed.
 */
#include "UpdaterAddress.h"

#include <gtest/gtest.h>

namespace {

// Builds the two-element array that ReadVersionReply expects; taking variants lets a test put a
// wrong type in either place.
AMFVariant Reply(const AMFVariant& version, const AMFVariant& address)
{
    AMFVariant reply = AMFVariant::MakeArray();
    reply.PushToArray(version);
    reply.PushToArray(address);
    return reply;
}

TEST(VersionReply, BooleanMeansCurrent)
{
    VersionReply reply;
    EXPECT_EQ(ReadVersionReply(AMFVariant(false), reply), VersionReplyStatus::Current);
    EXPECT_EQ(ReadVersionReply(AMFVariant(true), reply), VersionReplyStatus::Current);
}

TEST(VersionReply, RefusesAnythingButAVersionAndAWebAddress)
{
    // The rows go from wrong types to wrong contents. The lengths lie just beyond the limits: 65
    // characters against 64 for a version, over 2100 against 2048 for an address.
    const AMFVariant invalid[] = {
        AMFVariant(),
        AMFVariant("2.0"),
        AMFVariant::MakeArray(),
        Reply("2.0", AMFVariant()),
        Reply(AMFVariant(2), "http://dl.example/x"),
        Reply("", "http://dl.example/x"),
        Reply("2.0 --evil", "http://dl.example/x"),
        Reply("2.0\"&calc", "http://dl.example/x"),
        Reply(std::string(65, '1'), "http://dl.example/x"),
        Reply("2.0", "file:///etc/passwd"),
        Reply("2.0", "javascript:alert(1)"),
        Reply("2.0", "http://"),
        Reply("2.0", "http://dl.example/" + std::string(2100, 'a')),
    };
    for (const AMFVariant& result : invalid) {
        VersionReply reply;
        EXPECT_EQ(ReadVersionReply(result, reply), VersionReplyStatus::Invalid) << result.ToString();
        EXPECT_TRUE(reply.version.isEmpty());
    }
}

TEST(VersionReply, NewVersionBuildsAnEscapedUpdaterAddress)
{
    VersionReply reply;
    ASSERT_EQ(ReadVersionReply(Reply("2.1-beta", "https://dl.example/get?a=1&b=2"), reply),
              VersionReplyStatus::NewVersion);
    // The address copy already holds "%2F" and is escaped again to "%252F", so decoding a field
    // once gives back the copy as it was built.
    const QString url = BuildUpdaterUrl(reply, QStringLiteral("srv:80/5/A%2FB/0/0/7/1/0/0/"), QStringLiteral("zh_CN"));
    // "-" separates the fields, so a "-" inside a field is escaped.
    EXPECT_EQ(url, QStringLiteral("IVRAUpdate://2.1%2Dbeta-srv%3A80%2F5%2FA%252FB%2F0%2F0%2F7%2F1%2F0%2F0%2F-"
                                  "https%3A%2F%2Fdl.example%2Fget%3Fa%3D1%26b%3D2-zh_CN-1-"));
    // Three dashes between the four fields and one on each side of the final "1".
    EXPECT_EQ(url.count(QLatin1Char('-')), 5);
}

TEST(VersionReply, StartUpdaterTakesOnlyUpdaterAddresses)
{
    // Both texts are turned down by the prefix check, so the test starts no process.
    EXPECT_FALSE(StartUpdater(QStringLiteral("http://example/")));
    EXPECT_FALSE(StartUpdater(QStringLiteral("; rm -rf ~")));
}

} // namespace

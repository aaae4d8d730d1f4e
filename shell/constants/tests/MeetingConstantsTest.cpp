/*
 * Pins names that code outside this module relies on: each rights key against its place in the
 * table, the settings-file names against plain literals, and the message number against its range.
 * The literals are repeated here on purpose, so that an edit to a constant fails a test.
 */
#include "MeetingConstants.h"

#include <gtest/gtest.h>

namespace {

TEST(MeetingConstants, RightsKeysInTableOrder)
{
    const std::string* const named[] = {
        &g_strAllowUpLoadDoc,   &g_strAllowOpenAudio,       &g_strAllowPublicChat,  &g_strAllowPriavteChat,
        &g_strAllowRecord,      &g_strAllowRotation,        &g_strAllowOperateVote, &g_strAllowViewVote,
        &g_strAllowAnswer,      &g_strAllowOperateQuestion, &g_strAllowWordCast,    &g_strAllowBroadCast,
        &g_strAllowOperatePrize};
    // The loop indexes both arrays by kRightsKeys' size, so the sizes must agree first: with
    // fourteen keys, i = 13 would read past the thirteen pointers. ASSERT ends the test here,
    // where EXPECT would go on.
    ASSERT_EQ(std::size(named), kRightsKeys.size());
    for (size_t i = 0; i < kRightsKeys.size(); ++i)
        EXPECT_EQ(*named[i], kRightsKeys[i]) << i;
    // Other clients spell the private-chat right this way; it must not be "corrected".
    EXPECT_EQ(g_strAllowPriavteChat, "AllowPriavteChat");
    EXPECT_EQ(g_strAllowOperatePrize, "AllowOperatePrize");
}

TEST(MeetingConstants, SettingsFileNames)
{
    EXPECT_EQ(g_strAvSettingFile, QStringLiteral("av_setting.txt"));
    EXPECT_EQ(g_strSubtitleSettingFile, QStringLiteral("subtitle_setting.txt"));
    EXPECT_EQ(g_strProxySettingFile, QStringLiteral("proxy_setting.txt"));
    EXPECT_EQ(g_strWindowPosFile, QStringLiteral("window_pos.txt"));
    EXPECT_EQ(g_strVideoConfigFile, QStringLiteral("videoconfig_file.txt"));
    EXPECT_EQ(g_strLoginInfoFile, QStringLiteral("logininfor.txt"));
}

TEST(MeetingConstants, IpcMessageHasANumberOfTheRegisteredRange)
{
    // Registered window messages live in 0xC000-0xFFFF, apart from the
    // program's own WM_USER messages.
    EXPECT_GE(g_uIpcMessage, 0xC000u);
    EXPECT_LE(g_uIpcMessage, 0xFFFFu);
    EXPECT_STREQ(kIpcMessageName, "MY_IPC_MESSAGE");
}

} // namespace

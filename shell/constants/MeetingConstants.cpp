#include "MeetingConstants.h"

const std::string g_strAllowUpLoadDoc = kRightsKeys[0];
const std::string g_strAllowOpenAudio = kRightsKeys[1];
const std::string g_strAllowPublicChat = kRightsKeys[2];
const std::string g_strAllowPriavteChat = kRightsKeys[3];
const std::string g_strAllowRecord = kRightsKeys[4];
const std::string g_strAllowRotation = kRightsKeys[5];
const std::string g_strAllowOperateVote = kRightsKeys[6];
const std::string g_strAllowViewVote = kRightsKeys[7];
const std::string g_strAllowAnswer = kRightsKeys[8];
const std::string g_strAllowOperateQuestion = kRightsKeys[9];
const std::string g_strAllowWordCast = kRightsKeys[10];
const std::string g_strAllowBroadCast = kRightsKeys[11];
const std::string g_strAllowOperatePrize = kRightsKeys[12];

const QString g_strAvSettingFile = QStringLiteral("av_setting.txt");
const QString g_strSubtitleSettingFile = QStringLiteral("subtitle_setting.txt");
const QString g_strProxySettingFile = QStringLiteral("proxy_setting.txt");
const QString g_strWindowPosFile = QStringLiteral("window_pos.txt");
const QString g_strVideoConfigFile = QStringLiteral("videoconfig_file.txt");
const QString g_strLoginInfoFile = QStringLiteral("logininfor.txt");

namespace {

// The message's number in the range Windows hands out for registered names
// (0xC000-0xFFFF), the same for every process: derived from the name, so
// that the program does not need the thread-message library loaded during
// static initialisation. The messenger line carries the name itself.
uint32_t RegisteredMessageNumber(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return 0xC000u + hash % 0x4000u;
}

} // namespace

const uint32_t g_uIpcMessage = RegisteredMessageNumber(kIpcMessageName);

#include "MeetingConstants.h"

#include "ThreadMessage.h"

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

const uint32_t g_uIpcMessage = RegisterWindowMessage(kIpcMessageName);

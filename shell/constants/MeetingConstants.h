#pragma once
// Names every part of the program shares: the rights keys (also the names of
// the message-bus items that carry a right between clients, so other clients
// must see the same bytes) and the settings-file names of Profiles/.

#include <QString>

#include <array>
#include <cstdint>
#include <string>

// Rights keys, in the order of the rights table. "AllowPriavteChat" is spelt
// as the other clients of a meeting spell it.
extern const std::string g_strAllowUpLoadDoc;
extern const std::string g_strAllowOpenAudio;
extern const std::string g_strAllowPublicChat;
extern const std::string g_strAllowPriavteChat;
extern const std::string g_strAllowRecord;
extern const std::string g_strAllowRotation;
extern const std::string g_strAllowOperateVote;
extern const std::string g_strAllowViewVote;
extern const std::string g_strAllowAnswer;
extern const std::string g_strAllowOperateQuestion;
extern const std::string g_strAllowWordCast;
extern const std::string g_strAllowBroadCast;
extern const std::string g_strAllowOperatePrize;

// The thirteen keys above in table order, for code that walks the rights.
constexpr std::array<const char*, 13> kRightsKeys = {
    "AllowUpLoadDoc",   "AllowOpenAudio", "AllowPublicChat",      "AllowPriavteChat", "AllowRecord",
    "AllowRotation",    "AllowOperateVote", "AllowViewVote",      "AllowAnswer",      "AllowOperateQuestion",
    "AllowWordCast",    "AllowBroadCast", "AllowOperatePrize"};

// Settings-file names (bare names inside Profiles/). Only these are ever
// passed to CMeetingApp::SaveProfile / LoadProfile; "subtitle_setting.txt"
// and "window_pos.txt" are declared for completeness and used by nobody.
extern const QString g_strAvSettingFile;       // "av_setting.txt"
extern const QString g_strSubtitleSettingFile; // "subtitle_setting.txt"
extern const QString g_strProxySettingFile;    // "proxy_setting.txt"
extern const QString g_strWindowPosFile;       // "window_pos.txt"
extern const QString g_strVideoConfigFile;     // "videoconfig_file.txt"
extern const QString g_strLoginInfoFile;       // "logininfor.txt"

// The message a messenger invitation is known by: a messenger that
// registers the same name receives one per chosen contact (as a line on its
// local socket, see interaction/invite). Set during static initialisation;
// the value stays for the life of the process.
inline constexpr const char* kIpcMessageName = "MY_IPC_MESSAGE";
extern const uint32_t g_uIpcMessage;

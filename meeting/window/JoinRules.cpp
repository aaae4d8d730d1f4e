/*
 * Decides the steps of a join from its arguments alone, keeping no state and touching neither
 * window nor network. ClassifyProperties has to come first, since it tells whether a reply is an
 * error for JoinErrorCode and JoinErrorText or a map for ReadProperties. ChooseServers narrows a
 * server list of the kind BuildConnectInfo embeds, and ForConnectStatus turns the connection's
 * status code into the next step.
 */
#include "JoinRules.h"

#include "LanguageTexts.h"
#include "RtmpClient.h"

#include <array>
#include <cctype>

namespace {

struct JoinErrorRow
{
    int code;
    // A pointer, so the text is read at lookup and does not depend on the language globals being
    // initialised before this table.
    const QString* text;
};

const std::array kJoinErrors = {
    JoinErrorRow{9, &g_MRC_S2C_roomDel},          JoinErrorRow{10, &g_MRC_S2C_roomLocked},
    JoinErrorRow{11, &g_MRC_S2C_meetingNotStart}, JoinErrorRow{12, &g_MRC_S2C_meetingIsEnd},
    JoinErrorRow{13, &g_MRC_S2C_muchPeople},      JoinErrorRow{14, &g_MRC_S2C_PWDWrong},
    JoinErrorRow{15, &g_MRC_S2C_meetingNotFound}, JoinErrorRow{22, &g_MRC_S2C_accountFreeze},
    JoinErrorRow{23, &g_MRC_S2C_accountDelete},   JoinErrorRow{24, &g_MRC_S2C_muchPeople},
};

// Accepts one optional sign followed by digits only: "-12" passes, while a lone "+", "1.5" or text
// with a space fails.
bool IsDecimalText(const std::string& text)
{
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

int Number(const AMFVariant& value)
{
    return value.AsInt();
}

} // namespace

PropertiesReply JoinRules::ClassifyProperties(const AMFVariant& result)
{
    if (result.Type() == VT_Null)
        return PropertiesReply::Missing;
    // Text holding a number counts as an error code too, so "13" is handled like 13.
    if (result.IsNumber() || (result.Type() == VT_String && IsDecimalText(result.AsString())))
        return PropertiesReply::JoinError;
    if (result.Type() == VT_Object && !result.IsArray())
        return PropertiesReply::Properties;
    // Anything else (a bool, an array, other text) carries no properties.
    return PropertiesReply::Missing;
}

int JoinRules::JoinErrorCode(const AMFVariant& result)
{
    // Meaningful only after ClassifyProperties has answered JoinError.
    return result.AsInt();
}

QString JoinRules::JoinErrorText(int code)
{
    for (const JoinErrorRow& row : kJoinErrors) {
        if (row.code == code)
            return *row.text;
    }
    // An unlisted code is still shown to the user, 99 as "99".
    return QString::number(code);
}

MeetingProperties JoinRules::ReadProperties(const AMFVariant& result)
{
    MeetingProperties p;
    p.layoutMode = Number(result["m_LayoutMode"]);
    p.maxOpenVideoNum = Number(result["m_MaxOpenVideoNum"]);
    p.maxSpeakerNum = Number(result["m_MaxSpeakerNum"]);
    p.videoCodecType = Number(result["m_VideoCodecType"]);
    p.videoSize = Number(result["m_VideoSize"]);
    p.timeBegin = Number(result["m_TimeBegin"]);
    p.timeEnd = Number(result["m_TimeEnd"]);
    p.modifySetting = Number(result["m_isModifySetting"]);
    p.meetingID = result["m_meetingid"].AsString();
    p.serial = result["m_serial"].AsString();
    p.useage = result["m_useage"].AsString();
    p.audioMode = Number(result["m_audiomode"]);
    p.scheduleInfo = result["m_scheduleinfo"].AsString();
    p.speakerInfo = result["m_speakerinfo"].AsString();
    p.meetingInfo = result["m_meetinginfo"].AsString();
    p.meetingName = result["m_MeetingName"].AsString();
    p.productType = Number(result["m_ProductType"]);
    p.saveChat = Number(result["m_SaveChat"]);
    p.meetingUserType = result["m_MeetingUserType"].AsString();
    return p;
}

AMFVariant JoinRules::ChooseServers(const AMFVariant& servers, int serverIndex)
{
    // Anything but an array counts as empty and is handed back unchanged below.
    const size_t count = servers.IsArray() ? servers.MapSize() : 0;
    // The sign is tested first, so the cast to size_t never sees a negative index.
    if (serverIndex <= 0 || count == 0 || static_cast<size_t>(serverIndex) > count)
        return servers;
    AMFVariant one = AMFVariant::MakeArray();
    // The index counts from 1 and the array from 0: index 2 of three servers gives an array
    // holding entry 1 alone.
    one.PushToArray(servers[static_cast<unsigned>(serverIndex - 1)]);
    return one;
}

AMFVariant JoinRules::BuildConnectInfo(const JoinServerConfig& config, const AMFVariant& serverList,
                                       const AMFVariant& meetingParam)
{
    // One port serves both TCP and UDP. The master's port is also sent separately, so a slave
    // connection still carries it.
    const std::string& port = config.masterServer ? config.mediaServerPort : config.slaveMediaServerPort;
    AMFVariant info = AMFVariant::MakeObject();
    info["IsEnterPrise"] = config.enterPrise;
    info["IsMasterServer"] = config.masterServer;
    info["slaveInfo"] = serverList;
    info["serverip"] = config.mediaServerIP;
    info["serverTcpPort"] = port;
    info["serverUdpPort"] = port;
    info["masterServerTcpPort"] = config.mediaServerPort;
    info["meetingName"] = config.mediaServerInstName;
    info["meetingID"] = config.meetingID;
    info["meetingParam"] = meetingParam;
    return info;
}

int JoinRules::ProxyKind(int netType)
{
    if (netType == 1)
        return RTMP_PROXY_HTTP;
    if (netType == 2)
        return RTMP_PROXY_SOCKS5;
    // Every other value, 0 included, means a direct connection.
    return RTMP_PROXY_NONE;
}

ConnectOutcome JoinRules::ForConnectStatus(const std::string& code, const AMFVariant& application)
{
    ConnectOutcome outcome;
    if (code == "NetConnection.Connect.Success") {
        outcome.step = ConnectStep::Connected;
    } else if (code == "NetConnection.Connect.Rejected") {
        outcome.step = ConnectStep::Refused;
        // These numbers are not the join error codes: too many people is 3 here but 13 or 24 in
        // the table above. Other refusals show the server's own text.
        const int number = application.AsInt();
        if (number == 3)
            outcome.message = g_MRC_S2C_muchPeople;
        else if (number == 10)
            outcome.message = g_MRC_S2C_roomLocked;
        else
            outcome.message = QString::fromStdString(application.AsString());
    } else if (code == "NetConnection.Connect.Failed") {
        outcome.step = ConnectStep::Failed;
    } else {
        outcome.step = ConnectStep::Lost;
    }
    return outcome;
}

std::string JoinRules::DottedQuadLastPart(const std::string& address)
{
    // Counts dots plus one, without checking for digits: "a.b.c.d" gives "d", "a.b" gives an empty
    // text.
    size_t parts = 1;
    size_t lastDot = std::string::npos;
    for (size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '.') {
            ++parts;
            lastDot = i;
        }
    }
    if (parts != 4)
        return {};
    return address.substr(lastDot + 1);
}

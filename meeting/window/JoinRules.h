#pragma once
// The join's rules as plain logic: reading the meeting properties, the join
// error texts, the server choice, the connect object, the proxy kind and the
// decision on a connection status.

#include "AMFVariant.h"

#include <QString>

#include <string>

enum class PropertiesReply {
    Missing,    // null: the join goes on without properties
    JoinError,  // a number, or a text holding one
    Properties, // the properties map
};

struct MeetingProperties
{
    int layoutMode = 1;
    int maxOpenVideoNum = 0;
    int maxSpeakerNum = 0;
    int videoCodecType = 0;
    int videoSize = 0;
    int timeBegin = 0;
    int timeEnd = 0;
    int modifySetting = 0;
    std::string meetingID;
    std::string serial;
    std::string useage;
    int audioMode = 0;
    std::string scheduleInfo;
    std::string speakerInfo;
    std::string meetingInfo;
    std::string meetingName;
    int productType = 0;
    int saveChat = 0;
    std::string meetingUserType;
};

struct JoinServerConfig
{
    std::string enterPrise;
    bool masterServer = true;
    std::string mediaServerIP;
    std::string mediaServerPort;
    std::string slaveMediaServerPort;
    std::string mediaServerInstName;
    std::string meetingID;
};

enum class ConnectStep {
    Connected, // heartbeat, document list, server notice
    Refused,   // message (titled), then the window ends
    Failed,    // network settings behind a proxy, else message and end
    Lost,      // any other code: message, then the window ends
};

struct ConnectOutcome
{
    ConnectStep step = ConnectStep::Lost;
    QString message; // Refused only
};

class JoinRules
{
public:
    static PropertiesReply ClassifyProperties(const AMFVariant& result);
    static int JoinErrorCode(const AMFVariant& result);
    // The language text of a join error code; the code in decimal when none.
    static QString JoinErrorText(int code);
    // Numbers are decimal texts; a text that is not a number reads 0.
    static MeetingProperties ReadProperties(const AMFVariant& result);
    // Server index 0 (automatic) or past the end keeps the whole list;
    // 1..n keeps that one entry.
    static AMFVariant ChooseServers(const AMFVariant& servers, int serverIndex);
    static AMFVariant BuildConnectInfo(const JoinServerConfig& config, const AMFVariant& serverList,
                                       const AMFVariant& meetingParam);
    // The application's proxy type (1 HTTP, 2 SOCKS5) as the media client's kind.
    static int ProxyKind(int netType);
    static ConnectOutcome ForConnectStatus(const std::string& code, const AMFVariant& application);
    // The last part of an address of exactly four dotted parts; empty otherwise.
    static std::string DottedQuadLastPart(const std::string& address);
};

/*
 * Packs the configured server settings, the meeting ID, the server list and the meeting parameters
 * into one AMF object, passing each value on as it stands.
 */
#include "ConnectInfoBuilder.h"

AMFVariant BuildConnectInfo(const MeetingConfig& config, const std::string& meetingID, const AMFVariant& serverList,
                            const AMFVariant& meetingParam)
{
    AMFVariant info = AMFVariant::MakeObject();
    info["IsEnterPrise"] = config.m_strEnterPrise;
    info["IsMasterServer"] = config.m_bMasterServer;
    info["slaveInfo"] = serverList;
    info["serverip"] = config.m_strMediaServerIP;
    // TCP and UDP share this one choice. With master port 1935 and slave port 1936, a slave server
    // gets 1936 in both entries, while masterServerTcpPort still says 1935.
    const std::string& port = config.m_bMasterServer ? config.m_strMediaServerPort : config.m_strSlaveMediaServerPort;
    info["serverTcpPort"] = port;
    info["serverUdpPort"] = port;
    info["masterServerTcpPort"] = config.m_strMediaServerPort;
    info["meetingName"] = config.m_strMediaServerInstName;
    info["meetingID"] = meetingID;
    info["meetingParam"] = meetingParam;
    return info;
}

#pragma once
// The connect object the join hands to CRtmpClient::Connect.

#include "AMFVariant.h"
#include "MeetingConfig.h"

#include <string>

// {"IsEnterPrise", "IsMasterServer", "slaveInfo", "serverip",
// "serverTcpPort" and "serverUdpPort" (the master port on a master server,
// the slave port otherwise), "masterServerTcpPort", "meetingName",
// "meetingID", "meetingParam"}.
AMFVariant BuildConnectInfo(const MeetingConfig& config, const std::string& meetingID, const AMFVariant& serverList,
                            const AMFVariant& meetingParam);

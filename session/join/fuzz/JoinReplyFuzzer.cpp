// Hostile web-service replies (configuration, properties, server list) and
// connection statuses through the join rules: JSON text as the web client
// parses it, the first byte choosing the server index.
#include "ConnectInfoBuilder.h"
#include "ConnectStatusDecision.h"
#include "JoinErrorTable.h"
#include "JsonConversion.h"
#include "MeetingConfig.h"
#include "JoinProperties.h"
#include "ServerChoice.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int serverIndex = static_cast<int8_t>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    AMFVariant reply;
    if (!ParseJsonToAMFVariant(text, reply))
        return 0;
    const AMFVariant& result = reply["result"];

    const MeetingConfig config = MeetingConfig::FromReply(result, "web.host", "http://web.host");
    (void)config.UploadUrl();

    int code = 0;
    if (JoinProperties::Classify(result, &code) == JoinPropertiesKind::JoinError)
        (void)JoinErrorText(code);
    const JoinProperties properties = JoinProperties::FromResult(result);

    const AMFVariant servers = ChooseServers(result, serverIndex);
    (void)BuildConnectInfo(config, properties.m_strMeetingID, servers, reply["meetingParam"]);

    (void)ConnectStatusDecision::Decide(reply, result.AsString(), (serverIndex & 1) != 0);
    return 0;
}

/*
 * Translates the application's proxy settings into the kind, address and login that the media
 * client takes.
 */
#include "MediaProxy.h"

#include "DecimalText.h"
#include "RtmpClient.h"

int MediaProxy::KindOfNetType(int netType)
{
    switch (netType) {
    case 1:
        return RTMP_PROXY_HTTP;
    case 2:
        return RTMP_PROXY_SOCKS5;
    default:
        return RTMP_PROXY_NONE;
    }
}

MediaProxy MediaProxy::FromSettings(int netType, const std::string& host, const std::string& port,
                                    const std::string& user, const std::string& password)
{
    MediaProxy proxy;
    proxy.kind = KindOfNetType(netType);
    // Returns before the other settings are read, so without a proxy the host, port and login stay
    // at their empty defaults.
    if (!proxy.InUse())
        return proxy;
    proxy.host = host;
    proxy.port = DecimalTextToInt(port);
    proxy.user = user;
    proxy.password = password;
    return proxy;
}

#pragma once
// The proxy the join hands to CRtmpClient::SetProxy, from the application's
// proxy settings.

#include <string>

struct MediaProxy
{
    // The media client's kind: 5 HTTP, 4 SOCKS5, 0 none.
    int kind = 0;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;

    bool InUse() const { return kind != 0; }
    // Net type 1 (HTTP) gives kind 5, 2 (SOCKS5) gives 4, any other none.
    static int KindOfNetType(int netType);
    // The port is read as decimal text (text without a number reads 0).
    static MediaProxy FromSettings(int netType, const std::string& host, const std::string& port,
                                   const std::string& user, const std::string& password);
};

#pragma once
// microsocks, a SOCKS5 proxy, on 127.0.0.1 for tests, optionally requiring a
// user name and password.
//
//   MicrosocksFixture socks;
//   ASSERT_TRUE(socks.Start("bob", "pw"));
//   curl: CURLOPT_PROXY socks.Address(), CURLOPT_PROXYTYPE CURLPROXY_SOCKS5,
//         CURLOPT_PROXYUSERPWD "bob:pw"

#include "ListeningProcess.h"

#include <string>

class MicrosocksFixture : public ListeningProcess
{
public:
    // Empty user: no authentication. False when microsocks did not come up.
    bool Start(const std::string& user = {}, const std::string& password = {});
};

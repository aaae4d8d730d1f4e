#pragma once
// tinyproxy on 127.0.0.1 for tests: plain HTTP proxying and HTTP CONNECT to any
// port, optionally with Basic authentication.
//
//   TinyproxyFixture proxy;
//   ASSERT_TRUE(proxy.Start("alice", "secret"));  // or Start() without auth
//   curl: CURLOPT_PROXY proxy.Address(), CURLOPT_PROXYUSERPWD "alice:secret"
//
// A request forwarded by tinyproxy carries a "Via" header naming tinyproxy, so
// a TestHttpServer behind it can tell that the proxy was used. Wrong
// credentials get 401 (tinyproxy 1.11) or 407. The config and the log live in
// a private temporary folder removed by Stop().

#include "ListeningProcess.h"

#include <string>

class TinyproxyFixture : public ListeningProcess
{
public:
    // Empty user: no authentication. False when tinyproxy did not come up.
    bool Start(const std::string& user = {}, const std::string& password = {});

    std::string Log() const; // tinyproxy's own log, for failure messages
};

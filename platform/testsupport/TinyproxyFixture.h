#pragma once
// tinyproxy on 127.0.0.1 for tests: plain HTTP proxying and HTTP CONNECT to any
// port, optionally with Basic authentication.
//
//   TinyproxyFixture proxy;
//   ASSERT_TRUE(proxy.Start("alice", "secret"));  // or Start() without auth
//   curl: CURLOPT_PROXY "127.0.0.1:" + std::to_string(proxy.Port()),
//         CURLOPT_PROXYUSERPWD "alice:secret"
//
// A request forwarded by tinyproxy carries a "Via" header naming tinyproxy, so
// a TestHttpServer behind it can tell that the proxy was used. The config,
// the log and the pid live in a private temporary folder removed by Stop().

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

class TinyproxyFixture
{
public:
    ~TinyproxyFixture() { Stop(); }

    // Empty user: no authentication. False when tinyproxy did not come up.
    bool Start(const std::string& user = {}, const std::string& password = {});
    void Stop();

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Log() const; // tinyproxy's own log, for failure messages

private:
    std::unique_ptr<TempDir> m_dir;
    ChildProcess m_process;
    uint16_t m_port = 0;
};

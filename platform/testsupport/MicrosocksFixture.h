#pragma once
// microsocks, a SOCKS5 proxy, on 127.0.0.1 for tests, optionally requiring a
// user name and password.
//
//   MicrosocksFixture socks;
//   ASSERT_TRUE(socks.Start("bob", "pw"));
//   curl: CURLOPT_PROXY socks.Address(), CURLOPT_PROXYTYPE CURLPROXY_SOCKS5,
//         CURLOPT_PROXYUSERPWD "bob:pw"
//
// Its output goes to a private temporary folder removed by Stop().

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

class MicrosocksFixture
{
public:
    ~MicrosocksFixture() { Stop(); }

    // Empty user: no authentication. False when microsocks did not come up.
    bool Start(const std::string& user = {}, const std::string& password = {});
    void Stop();

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    std::unique_ptr<TempDir> m_dir;
    ChildProcess m_process;
    uint16_t m_port = 0;
};

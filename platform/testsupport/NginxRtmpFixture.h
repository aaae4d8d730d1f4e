#pragma once
// nginx with its RTMP module, run as a child process on a free loopback port,
// with one live application named "live". Its configuration and logs live in
// a private temporary folder that goes with the fixture.

#include "ChildProcess.h"
#include "TempDir.h"

#include <cstdint>

class NginxRtmpFixture
{
public:
    NginxRtmpFixture();
    // Writes the configuration, starts nginx and waits until it listens.
    // Returns the port, 0 when nginx could not be started.
    uint16_t Start();
    void Stop() { m_process.Stop(); }

private:
    TempDir m_dir;
    ChildProcess m_process;
};

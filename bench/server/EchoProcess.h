#pragma once

#include <sys/types.h>

#include <cstdint>

// The floor for relay latency on this machine at this moment: a plain TCP
// echo server in a child process (one thread, epoll), doing no work but
// sending every byte back. Measured beside meetingd with the same clients.
class EchoProcess {
 public:
  ~EchoProcess();
  // Returns the port on 127.0.0.1, or 0.
  uint16_t Start();
  void Stop();

 private:
  pid_t m_pid = -1;
};

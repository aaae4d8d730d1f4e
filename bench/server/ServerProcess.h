#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// meetingd's RTMP application in a child process of its own, so that the
// benchmark's clients and the server do not share a process (and the server's
// memory can be read alone).
class ServerProcess {
 public:
  ~ServerProcess();
  // Forks before the parent creates any Qt object; returns the RTMP port or 0.
  uint16_t Start(const std::string& databasePath);
  void Stop();
  // Resident memory of the server process, in KiB.
  long ResidentKiB() const;

 private:
  pid_t m_pid = -1;
};

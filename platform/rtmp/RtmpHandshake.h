#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The plain RTMP handshake (version 3, no digest). Fed with the peer's bytes,
// it produces our bytes; once done, Leftover() holds what already belongs to
// the chunk stream.
class RtmpHandshake {
 public:
  enum class Role { Client, Server };
  enum class State { Waiting, Done, Failed };
  static constexpr size_t kPacketSize = 1536;

  explicit RtmpHandshake(Role role);

  // Client: C0+C1 to send first. Server: nothing.
  std::string Start();
  // Appends the bytes to send to `out`; returns the new state.
  State Feed(const char* data, size_t size, std::string& out);
  State GetState() const { return m_state; }
  const std::string& Error() const { return m_error; }
  std::string TakeLeftover();

 private:
  std::string MakePacket() const;

  Role m_role;
  State m_state = State::Waiting;
  int m_step = 0;
  std::string m_buffer;
  std::string m_ownPacket;
  std::string m_error;
};

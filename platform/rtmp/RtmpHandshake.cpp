#include "RtmpHandshake.h"

#include <chrono>
#include <random>

namespace {
constexpr char kVersion = 3;

void PutUint32(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v >> 24);
  s[at + 1] = char(v >> 16);
  s[at + 2] = char(v >> 8);
  s[at + 3] = char(v);
}
}  // namespace

RtmpHandshake::RtmpHandshake(Role role) : m_role(role) {}

std::string RtmpHandshake::MakePacket() const {
  std::string packet(kPacketSize, '\0');
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  PutUint32(packet, 0, uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  // Bytes 4-7 stay zero: a zero version tells the peer we use the plain handshake.
  std::mt19937 random(std::random_device{}());
  for (size_t i = 8; i < kPacketSize; ++i) packet[i] = char(random() & 0xFF);
  return packet;
}

std::string RtmpHandshake::Start() {
  if (m_role != Role::Client) return {};
  m_ownPacket = MakePacket();
  return std::string(1, kVersion) + m_ownPacket;
}

RtmpHandshake::State RtmpHandshake::Feed(const char* data, size_t size, std::string& out) {
  if (m_state != State::Waiting) {
    if (m_state == State::Done) m_buffer.append(data, size);
    return m_state;
  }
  m_buffer.append(data, size);
  if (m_role == Role::Server) {
    if (m_step == 0 && m_buffer.size() >= 1 + kPacketSize) {
      if (m_buffer[0] != kVersion) {
        m_error = "unsupported RTMP version";
        return m_state = State::Failed;
      }
      m_ownPacket = MakePacket();
      // S2 echoes C1 so that the client can check its own packet came back.
      out += kVersion;
      out += m_ownPacket;
      out += m_buffer.substr(1, kPacketSize);
      m_buffer.erase(0, 1 + kPacketSize);
      m_step = 1;
    }
    if (m_step == 1 && m_buffer.size() >= kPacketSize) {
      // C2 is not checked: clients that speak the digest handshake echo differently.
      m_buffer.erase(0, kPacketSize);
      m_state = State::Done;
    }
    return m_state;
  }
  if (m_buffer.size() >= 1 + 2 * kPacketSize) {
    if (m_buffer[0] != kVersion) {
      m_error = "unsupported RTMP version";
      return m_state = State::Failed;
    }
    out += m_buffer.substr(1, kPacketSize);  // C2 echoes S1
    m_buffer.erase(0, 1 + 2 * kPacketSize);
    m_state = State::Done;
  }
  return m_state;
}

std::string RtmpHandshake::TakeLeftover() {
  std::string rest;
  rest.swap(m_buffer);
  return rest;
}

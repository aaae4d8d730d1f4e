/*
 * Runs the handshake first and then the chunk stream over the same byte input, answering control
 * messages on the way. Feed passes the other messages to the caller, and whatever must be sent
 * gathers in one output buffer until TakeOutput. The first error is kept and makes every later
 * Feed fail.
 */
#include "RtmpSession.h"

namespace {
std::string Uint32Bytes(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
uint32_t ReadUint32(const std::string& s, size_t at) {
  // Unsigned bytes keep values from 0x80 up from being sign-extended; 00 26 25 A0 reads as
  // 2500000. The caller makes sure four bytes are there.
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

RtmpSession::RtmpSession(Role role, const RtmpLimits& limits) : m_handshake(role), m_reader(limits) {}

void RtmpSession::Start() { m_output += m_handshake.Start(); }

bool RtmpSession::Feed(const char* data, size_t size, std::vector<RtmpMessage>& out) {
  if (HasFailed()) return false;
  m_received += size;
  if (!IsEstablished()) {
    if (m_handshake.Feed(data, size, m_output) == RtmpHandshake::State::Failed) {
      m_error = m_handshake.Error();
      return false;
    }
    if (!IsEstablished()) return true;
    // The handshake buffered all of this call's data, so its leftover already holds any chunk
    // bytes that came along; appending data too would double them.
    m_input += m_handshake.TakeLeftover();
  } else {
    m_input.append(data, size);
  }
  std::vector<RtmpMessage> messages;
  const bool ok = m_reader.Feed(m_input, messages);
  // Runs before ok is looked at, so messages completed ahead of an error still reach the caller.
  for (auto& message : messages) {
    if (message.type <= RTMP_SET_PEER_BANDWIDTH)
      HandleControl(message);
    else
      out.push_back(std::move(message));
  }
  if (!ok) {
    m_error = m_reader.Error();
    return false;
  }
  if (m_input.size() + m_reader.PartialBytes() > m_reader.Limits().maxBufferedInput) {
    m_error = "unfinished input over the limit";
    return false;
  }
  // Counts handshake bytes too. With a window of 2500000, a report goes out once that many bytes
  // came in since the last one; its total wraps at 32 bits.
  if (m_peerWindow != 0 && m_received - m_lastAcknowledged >= m_peerWindow) {
    m_lastAcknowledged = m_received;
    SendControl(RTMP_ACKNOWLEDGEMENT, Uint32Bytes(uint32_t(m_received)));
  }
  return !HasFailed();
}

void RtmpSession::HandleControl(const RtmpMessage& message) {
  switch (message.type) {
    case RTMP_WINDOW_ACK_SIZE:
      if (message.payload.size() >= 4) m_peerWindow = ReadUint32(message.payload, 0);
      break;
    case RTMP_USER_CONTROL:
      // Two bytes of event and four of value; a ping's value goes back unchanged in the response.
      if (message.payload.size() >= 6) {
        const uint16_t event = uint16_t((uint8_t(message.payload[0]) << 8) | uint8_t(message.payload[1]));
        if (event == RTMP_UC_PING_REQUEST) SendUserControl(RTMP_UC_PING_RESPONSE, ReadUint32(message.payload, 2));
      }
      break;
    default:
      // Chunk size and abort were applied by the reader; acknowledgements and
      // the peer's bandwidth limit need no answer from us.
      break;
  }
}

void RtmpSession::Send(const RtmpMessage& message) { m_writer.Write(message, m_output); }

void RtmpSession::SendControl(uint8_t type, const std::string& payload) {
  RtmpMessage message;
  message.type = type;
  message.chunkStreamId = RTMP_CSID_CONTROL;
  message.payload = payload;
  Send(message);
}

void RtmpSession::SetOutgoingChunkSize(uint32_t size) {
  // Announced before the writer switches, so this message is still cut by the size the peer knows.
  SendControl(RTMP_SET_CHUNK_SIZE, Uint32Bytes(size & 0x7FFFFFFF));
  m_writer.SetChunkSize(size);
}

void RtmpSession::SendWindowAckSize(uint32_t size) { SendControl(RTMP_WINDOW_ACK_SIZE, Uint32Bytes(size)); }

void RtmpSession::SendPeerBandwidth(uint32_t size, uint8_t limitType) {
  SendControl(RTMP_SET_PEER_BANDWIDTH, Uint32Bytes(size) + char(limitType));
}

void RtmpSession::SendUserControl(uint16_t event, uint32_t value) {
  SendControl(RTMP_USER_CONTROL, std::string{char(event >> 8), char(event)} + Uint32Bytes(value));
}

std::string RtmpSession::TakeOutput() {
  std::string out;
  // The swap leaves the buffer empty, so no byte is handed out twice.
  out.swap(m_output);
  return out;
}

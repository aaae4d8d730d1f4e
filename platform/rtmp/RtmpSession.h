#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RtmpChunkReader.h"
#include "RtmpChunkWriter.h"
#include "RtmpHandshake.h"
#include "RtmpMessage.h"

// One end of an RTMP connection without any socket: bytes in, messages out,
// and bytes to send collected in an output buffer. It answers the protocol
// control messages itself (chunk size, acknowledgements, pings) and hands
// every other message to its owner.
class RtmpSession {
 public:
  using Role = RtmpHandshake::Role;
  RtmpSession(Role role, const RtmpLimits& limits = {});

  // Client: queues C0+C1. Server: nothing to do.
  void Start();
  // False once the peer broke the protocol; Error() says how.
  bool Feed(const char* data, size_t size, std::vector<RtmpMessage>& out);
  bool IsEstablished() const { return m_handshake.GetState() == RtmpHandshake::State::Done; }
  bool HasFailed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }

  void SetLimits(const RtmpLimits& limits) { m_reader.SetLimits(limits); }
  void Send(const RtmpMessage& message);
  // Tells the peer and cuts our later chunks by the new size.
  void SetOutgoingChunkSize(uint32_t size);
  void SendWindowAckSize(uint32_t size);
  void SendPeerBandwidth(uint32_t size, uint8_t limitType);
  void SendUserControl(uint16_t event, uint32_t value);

  std::string TakeOutput();
  bool HasOutput() const { return !m_output.empty(); }
  size_t OutputSize() const { return m_output.size(); }

 private:
  void HandleControl(const RtmpMessage& message);
  void SendControl(uint8_t type, const std::string& payload);

  RtmpHandshake m_handshake;
  RtmpChunkReader m_reader;
  RtmpChunkWriter m_writer;
  std::string m_input;
  std::string m_output;
  std::string m_error;
  uint64_t m_received = 0;
  uint64_t m_lastAcknowledged = 0;
  uint32_t m_peerWindow = 0;
};

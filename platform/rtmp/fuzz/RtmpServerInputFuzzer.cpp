// Whatever a peer sends after the handshake: chunks, control messages and
// AMF0 commands must never crash or allocate beyond the limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RtmpCommand.h"
#include "RtmpSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RtmpSession client(RtmpSession::Role::Client);
  RtmpSession server(RtmpSession::Role::Server);
  client.Start();
  std::vector<RtmpMessage> messages;
  for (int round = 0; round < 3; ++round) {
    const std::string a = client.TakeOutput();
    server.Feed(a.data(), a.size(), messages);
    const std::string b = server.TakeOutput();
    client.Feed(b.data(), b.size(), messages);
  }
  // Fed in two parts, so that chunks also straddle reads.
  const size_t half = size / 2;
  server.Feed(reinterpret_cast<const char*>(data), half, messages);
  server.Feed(reinterpret_cast<const char*>(data) + half, size - half, messages);
  for (const auto& message : messages) {
    RtmpCommand command;
    if (message.type == RTMP_COMMAND_AMF0 && RtmpCommand::Decode(message.payload, command)) (void)command.Encode();
  }
  return 0;
}

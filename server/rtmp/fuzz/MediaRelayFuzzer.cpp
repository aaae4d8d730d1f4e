// meetingd's media path as hostile peers drive it: three connections (two
// participants of one meeting, a stranger in another) publish, play and
// send media, metadata, sequence headers and stream commands in any order,
// with any bodies and timestamps. The relay must never crash, and keeps its
// stream count within the meeting bound. The connections have no socket:
// what the relay sends goes nowhere, its decisions are what is exercised.
#include <QCoreApplication>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "IRtmpServerConnectionHandler.h"
#include "MediaRelay.h"
#include "RtmpOutputTurn.h"
#include "RtmpServerConnection.h"

namespace {

class NoHandler final : public IRtmpServerConnectionHandler {
 public:
  void OnRtmpCommand(RtmpServerConnection&, const RtmpCommand&) override {}
  void OnRtmpClosed(RtmpServerConnection&, const std::string&) override {}
};

// Reads the fuzzer's bytes as a script; past the end, zeros.
class Script {
 public:
  Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint32_t Word() { return uint32_t(Byte()) << 24 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 8 | Byte(); }
  std::string Bytes(size_t count) {
    const size_t take = count < m_size - m_at ? count : m_size - m_at;
    std::string out(reinterpret_cast<const char*>(m_data + m_at), take);
    m_at += take;
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

const char* const kNames[] = {"liveV1-0", "liveV1-1", "liveA1", "liveV2-0", "liveA2", "liveV3-0", "liveV1-", "x", ""};

// Bodies that reach the codec-aware paths: AVC and AAC sequence headers,
// key and inter frames, Speex; the rest are the script's own bytes.
std::string Body(Script& script, uint8_t type) {
  std::string body;
  switch (script.Byte() % 4) {
    case 0: body = type == RTMP_VIDEO ? std::string{0x17, 0} : std::string{char(0xAF), 0}; break;
    case 1: body = type == RTMP_VIDEO ? std::string{0x17, 1} : std::string{char(0xAF), 1}; break;
    case 2: body = type == RTMP_VIDEO ? std::string{0x27, 1} : std::string{char(0xB2)}; break;
    default: break;
  }
  const size_t length = size_t(script.Byte()) << (script.Byte() % 12);
  return body + script.Bytes(length) + std::string(length > 4096 ? length - 4096 : 0, 'x');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static NoHandler handler;
  static RtmpOutputTurn turn;

  MediaRelay::Settings settings;
  settings.maxCachedBytes = 64u << 10;
  settings.maxStreamsPerMeeting = 4;
  settings.openMedia = size > 0 && (data[0] & 0x80) != 0;
  MediaRelay relay(settings);
  std::unique_ptr<RtmpServerConnection> connections[3];
  for (auto& connection : connections)
    connection = std::make_unique<RtmpServerConnection>(std::make_unique<QTcpSocket>(), RtmpServerConnection::Limits{},
                                                        handler, turn);
  const MediaRelay::Caller callers[3] = {{connections[0].get(), "1001", 1, true},
                                         {connections[1].get(), "1001", 2, true},
                                         {connections[2].get(), "1002", 0, false}};
  Script script(data, size);
  uint32_t time = 0;
  while (!script.Done()) {
    const uint8_t op = script.Byte();
    const MediaRelay::Caller& caller = callers[(op >> 4) % 3];
    const uint32_t streamId = script.Byte() % 4;
    switch (op % 8) {
      case 0:
      case 1: {
        RtmpCommand command;
        command.name = op % 8 == 0 ? "publish" : "play";
        command.messageStreamId = streamId;
        command.arguments.push_back(AMFVariant());
        command.arguments.push_back(AMFVariant(std::string(kNames[script.Byte() % std::size(kNames)])));
        relay.HandleCommand(caller, command);
        break;
      }
      case 2:
      case 3: {
        const uint8_t type = op % 8 == 2 ? RTMP_VIDEO : RTMP_AUDIO;
        // Timestamps run on, jump or go back.
        time = script.Byte() < 200 ? time + script.Byte() : script.Word();
        relay.HandleMedia(caller, MakeRtmpMediaMessage(type, streamId, time, Body(script, type)));
        break;
      }
      case 4: {
        RtmpMessage metadata = MakeRtmpMediaMessage(RTMP_DATA_AMF0, streamId, time, script.Bytes(script.Byte()));
        relay.HandleMedia(caller, metadata);
        break;
      }
      case 5: {
        RtmpCommand command;
        const char* const names[] = {"deleteStream", "closeStream", "FCPublish", "FCUnpublish", "releaseStream"};
        command.name = names[script.Byte() % std::size(names)];
        command.messageStreamId = streamId;
        command.arguments.push_back(AMFVariant());
        command.arguments.push_back(AMFVariant(double(script.Byte() % 5)));
        relay.HandleCommand(caller, command);
        break;
      }
      case 6:
        relay.ConnectionClosed(caller.connection->Id());
        break;
      default:
        break;
    }
    if (relay.StreamCount() > 2 * settings.maxStreamsPerMeeting) std::abort();
  }
  return 0;
}

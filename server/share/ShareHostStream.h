#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts what a sharing host sends its viewer into whole messages, so the relay
// can keep the handshake, follow updates and pass each message on whole:
// ProtocolVersion, HostInit, HostInfo, then FullScreenFlag, HostPixelFormat,
// FramebufferUpdate, EncodedRect, ScreenSizeChanged and SequenceMark. It
// knows where each update ends (its rectangle count, or the last-rectangle
// encoding of an open count). Everything a host announces is bounded as the
// viewer core bounds it.
class ShareHostStream {
 public:
  enum Kind : uint8_t {
    kVersion,
    kHostInit,
    kHostInfo,
    kFullScreenFlag,
    kPixelFormat,
    kUpdateHeader,
    kRect,
    kScreenSize,
    kSequenceMark,
  };
  struct Message {
    Kind kind = kVersion;
    const unsigned char* bytes = nullptr;  // valid until the next Feed
    size_t length = 0;
    bool endsUpdate = false;  // the update is whole after this message
  };
  enum Result { kMessage, kIncomplete, kError };

  static constexpr uint32_t kMaxNameLength = 4096;
  static constexpr uint16_t kMaxInfoEntries = 64;
  static constexpr uint32_t kMaxInfoText = 4096;
  // Input held beyond what one message may need: a host that sends faster
  // than the relay reads only waits.
  static constexpr size_t kMaxHeld = 2000000;

  // False (and the stream in error) when the held bytes would pass kMaxHeld.
  bool Feed(const unsigned char* bytes, size_t length);
  // The next whole message, in order.
  Result Next(Message* message);
  bool InUpdate() const { return m_inUpdate; }
  const char* Error() const { return m_error; }

 private:
  Result Fail(const char* why);

  enum Phase { kWaitVersion, kWaitHostInit, kWaitHostInfo, kNormal, kFailed };
  Phase m_phase = kWaitVersion;
  std::vector<unsigned char> m_buffer;
  size_t m_start = 0;
  bool m_inUpdate = false;
  bool m_openCount = false;
  uint32_t m_rectsLeft = 0;
  const char* m_error = "";
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts what a viewer sends into whole messages: its ProtocolVersion first,
// then the viewer messages of the sharing protocol by a table of their
// lengths. Anything else is malformed and ends that viewer's link.
class ShareViewerStream {
 public:
  struct Message {
    uint8_t type = 0;  // the wire type; 0xFF for the version line
    const unsigned char* bytes = nullptr;  // valid until the next Feed
    size_t length = 0;
  };
  enum Result { kMessage, kIncomplete, kError };

  static constexpr uint8_t kVersionLine = 0xFF;
  static constexpr uint8_t kKeyEvent = 4;
  static constexpr uint8_t kPointerEvent = 5;
  static constexpr uint8_t kRestoreWindows = 20;
  static constexpr uint8_t kFullScreenRequest = 0xE0;
  // A viewer has no reason to send more at once than a long encoding list.
  static constexpr size_t kMaxHeld = 256 * 1024;
  static constexpr uint16_t kMaxEncodings = 1024;
  static constexpr uint32_t kMaxCutText = 64 * 1024;

  bool Feed(const unsigned char* bytes, size_t length);
  Result Next(Message* message);
  const char* Error() const { return m_error; }

 private:
  Result Fail(const char* why);

  bool m_versionSeen = false;
  bool m_failed = false;
  std::vector<unsigned char> m_buffer;
  size_t m_start = 0;
  const char* m_error = "";
};

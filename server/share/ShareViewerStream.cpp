/*
 * Buffers a viewer's bytes and cuts them into messages. Feed appends to one buffer and Next hands
 * out the message at m_start, first the 12-byte version line, then messages sized by a table
 * looked up by their first byte. A Message points into that buffer, so a caller drains Next before
 * feeding again. A failure sticks: from then on both methods refuse.
 */
#include "ShareViewerStream.h"

#include "WireBytes.h"

#include <array>
#include <cstring>

namespace {
using WireBytes::Read16;
using WireBytes::Read32;

constexpr char kVersion55[] = "RFB 005.005\n";

// How long a viewer message is: a fixed head, and for the two lists the
// length of one element and where its count sits in the head.
struct ViewerMessageRow {
  uint8_t type;
  uint8_t head;
  uint8_t countAt;   // 0: no list
  uint8_t countSize; // 2 or 4 bytes
  uint8_t element;   // bytes per counted element
};

constexpr std::array<ViewerMessageRow, 10> kViewerMessages = {{
    {0, 20, 0, 0, 0},     // SetPixelFormat
    {2, 4, 2, 2, 4},      // SetEncodings
    {3, 10, 0, 0, 0},     // FramebufferUpdateRequest
    {4, 8, 0, 0, 0},      // KeyEvent
    {5, 6, 0, 0, 0},      // PointerEvent
    {6, 8, 4, 4, 1},      // ClientCutText
    {20, 8, 0, 0, 0},     // RestoreWindows
    {32, 8, 0, 0, 0},     // SequenceAck
    {33, 8, 0, 0, 0},     // ViewerNotify
    {0xE0, 1, 0, 0, 0},   // FullScreenRequest
}};
}  // namespace

bool ShareViewerStream::Feed(const unsigned char* bytes, size_t length) {
  if (m_failed) return false;
  // Consumed bytes go only once they fill half the buffer, so an erase moves no more than it
  // drops: with 100 of 160 consumed, 60 move.
  if (m_start > 0 && m_start >= m_buffer.size() / 2) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  // Only unread bytes count here; consumed ones still in the buffer do not.
  if (m_buffer.size() - m_start + length > kMaxHeld) {
    Fail("the viewer sent more than the relay holds");
    return false;
  }
  m_buffer.insert(m_buffer.end(), bytes, bytes + length);
  return true;
}

ShareViewerStream::Result ShareViewerStream::Fail(const char* why) {
  m_failed = true;
  m_error = why;
  return kError;
}

ShareViewerStream::Result ShareViewerStream::Next(Message* message) {
  if (m_failed) return kError;
  const unsigned char* p = m_buffer.data() + m_start;
  const size_t held = m_buffer.size() - m_start;
  if (!m_versionSeen) {
    if (held < 12) return kIncomplete;
    if (std::memcmp(p, kVersion55, 12) != 0) return Fail("not version 5.5");
    m_versionSeen = true;
    *message = Message{kVersionLine, p, 12};
    m_start += 12;
    return kMessage;
  }
  if (held < 1) return kIncomplete;
  const ViewerMessageRow* row = nullptr;
  for (const auto& candidate : kViewerMessages)
    if (candidate.type == p[0]) row = &candidate;
  if (row == nullptr) return Fail("unknown viewer message");
  if (held < row->head) return kIncomplete;
  // Two encodings give 4 + 2 * 4 = 12 bytes.
  size_t length = row->head;
  if (row->countAt != 0) {
    const uint32_t count = row->countSize == 2 ? Read16(p + row->countAt) : Read32(p + row->countAt);
    // The element size tells the two lists apart. The count is checked before the body is awaited,
    // so an oversized one fails on its head alone.
    if (row->element == 4 && count > kMaxEncodings) return Fail("too many encodings");
    if (row->element == 1 && count > kMaxCutText) return Fail("cut text too long");
    length += size_t(count) * row->element;
  }
  if (held < length) return kIncomplete;
  *message = Message{p[0], p, length};
  m_start += length;
  return kMessage;
}

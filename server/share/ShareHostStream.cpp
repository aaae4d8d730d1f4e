/*
 * Cuts an RFB host's byte stream into whole messages. Feed appends bytes in pieces of any size,
 * and Next hands out one message per call until it returns kIncomplete or kError. The phase moves
 * from version through host init and host info to the normal messages, where the update state
 * decides which kinds may come. A message points into m_buffer, so its bytes must be used before
 * the next Feed, which may move them.
 */
#include "ShareHostStream.h"

#include "WireBytes.h"

#include <cstring>

namespace {
using WireBytes::Read16;
using WireBytes::Read32;

constexpr char kVersion55[] = "RFB 005.005\n";
constexpr int32_t kLastRectEncoding = -224;
}  // namespace

bool ShareHostStream::Feed(const unsigned char* bytes, size_t length) {
  if (m_phase == kFailed) return false;
  // Consumed bytes go only once they fill about half the buffer, so small messages don't each
  // cause a move: with 1000 bytes, 600 of them consumed, 400 move.
  if (m_start > 0 && m_start >= m_buffer.size() / 2) {
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
  }
  if (m_buffer.size() - m_start + length > kMaxHeld) {
    Fail("the host sent more than the relay holds");
    return false;
  }
  m_buffer.insert(m_buffer.end(), bytes, bytes + length);
  return true;
}

ShareHostStream::Result ShareHostStream::Fail(const char* why) {
  // No path leads out of kFailed: Feed and Next refuse from here on.
  m_phase = kFailed;
  m_error = why;
  return kError;
}

ShareHostStream::Result ShareHostStream::Next(Message* message) {
  if (m_phase == kFailed) return kError;
  const unsigned char* p = m_buffer.data() + m_start;
  const size_t held = m_buffer.size() - m_start;
  size_t length = 0;
  Kind kind = kVersion;
  bool ends = false;
  switch (m_phase) {
    case kWaitVersion:
      if (held < 12) return kIncomplete;
      if (std::memcmp(p, kVersion55, 12) != 0) return Fail("not version 5.5");
      kind = kVersion;
      length = 12;
      m_phase = kWaitHostInit;
      break;
    case kWaitHostInit: {
      if (held < 24) return kIncomplete;
      const uint32_t nameLength = Read32(p + 20);
      // Checked before waiting for the name, so an oversized length fails at once.
      if (nameLength > kMaxNameLength) return Fail("host name too long");
      if (held < 24 + size_t(nameLength)) return kIncomplete;
      kind = kHostInit;
      length = 24 + nameLength;
      m_phase = kWaitHostInfo;
      break;
    }
    case kWaitHostInfo: {
      if (held < 4) return kIncomplete;
      const uint16_t count = Read16(p + 2);
      if (count > kMaxInfoEntries) return Fail("too many info entries");
      size_t at = 4;
      // Each call walks the entries from the first again, as nothing is consumed until all are
      // held. Two entries with texts of 3 and 0 bytes give 4 + 11 + 8 = 23.
      for (uint16_t i = 0; i < count; ++i) {
        if (held < at + 8) return kIncomplete;
        const uint32_t textLength = Read32(p + at + 4);
        if (textLength > kMaxInfoText) return Fail("info text too long");
        if (held < at + 8 + textLength) return kIncomplete;
        at += 8 + textLength;
      }
      kind = kHostInfo;
      length = at;
      m_phase = kNormal;
      break;
    }
    case kNormal:
      if (held < 1) return kIncomplete;
      switch (p[0]) {
        case 0xE0:
          if (m_inUpdate) return Fail("full-screen flag inside an update");
          kind = kFullScreenFlag;
          length = 1;
          break;
        case 33:
          if (m_inUpdate) return Fail("pixel format inside an update");
          kind = kPixelFormat;
          length = 20;
          break;
        case 4:
          if (m_inUpdate) return Fail("screen size inside an update");
          kind = kScreenSize;
          length = 6;
          break;
        // Besides rectangles, the one kind accepted inside an update.
        case 34:
          kind = kSequenceMark;
          length = 8;
          break;
        case 0:
          if (m_inUpdate) return Fail("update inside an update");
          if (held < 4) return kIncomplete;
          kind = kUpdateHeader;
          length = 4;
          break;
        case 30: {
          if (!m_inUpdate) return Fail("rectangle outside an update");
          if (held < 4) return kIncomplete;
          const uint16_t field = Read16(p + 2);
          // At least 12 makes the message 16 bytes or more, so the encoding read at offset 12 lies
          // within it.
          if (field < 12) return Fail("rectangle without encoding");
          kind = kRect;
          length = 4 + size_t(field);
          break;
        }
        default:
          return Fail("unknown host message");
      }
      // Must precede the update state below, or a rectangle arriving in pieces would be counted
      // more than once.
      if (held < length) return kIncomplete;
      if (kind == kUpdateHeader) {
        const uint16_t count = Read16(p + 2);
        // A count of 0xFFFF leaves the number open until a rectangle with kLastRectEncoding; a
        // count of 2 ends at the second rectangle, whatever its encoding, and 0 ends with the
        // header itself.
        m_openCount = count == 0xFFFF;
        m_rectsLeft = count;
        m_inUpdate = count != 0;
        ends = count == 0;
      } else if (kind == kRect) {
        const bool last = int32_t(Read32(p + 12)) == kLastRectEncoding;
        if ((m_openCount && last) || (!m_openCount && --m_rectsLeft == 0)) {
          m_inUpdate = false;
          ends = true;
        }
      }
      break;
    case kFailed:
      return kError;
  }
  message->kind = kind;
  message->bytes = p;
  message->length = length;
  message->endsUpdate = ends;
  m_start += length;
  return kMessage;
}

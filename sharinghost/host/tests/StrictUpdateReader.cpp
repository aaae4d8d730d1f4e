/*
 * Parses the host's byte stream message by message and counts whole updates and probes, stopping
 * for good at the first thing out of place. Feed gathers bytes and lets ReadOne take complete
 * messages from the front; a cut one stays buffered and is read again from its start with the next
 * bytes. That works because ReadOne changes its counts and flags only once the full message is
 * held.
 */
#include "StrictUpdateReader.h"

#include "WireBytes.h"

#include <cstdint>

namespace {

constexpr std::uint8_t kFramebufferUpdate = 0;
constexpr std::uint8_t kEncodedRect = 30;
constexpr std::uint8_t kHostPixelFormat = 33;
constexpr std::uint8_t kSequenceMark = 34;
constexpr std::int32_t kLastRectEncoding = -224;

} // namespace

bool StrictUpdateReader::Feed(const std::string& bytes)
{
    if (!m_error.empty())
        return false;
    m_buffer += bytes;
    std::size_t at = 0;
    for (;;) {
        std::size_t used = 0;
        const int result = ReadOne(reinterpret_cast<const unsigned char*>(m_buffer.data()) + at,
                                   m_buffer.size() - at, &used);
        if (result < 0)
            return false;
        if (result > 0)
            break;
        at += used;
        m_nOffset += used;
    }
    m_buffer.erase(0, at);
    return true;
}

int StrictUpdateReader::Fail(const std::string& why)
{
    m_error = why + " at byte " + std::to_string(m_nOffset) + " after " + std::to_string(m_nWholeUpdates)
        + " whole updates";
    return -1;
}

int StrictUpdateReader::ReadOne(const unsigned char* p, std::size_t held, std::size_t* used)
{
    using WireBytes::Read16;
    using WireBytes::Read32;
    if (held == 0)
        return 1;
    switch (p[0]) {
    case kFramebufferUpdate:
        if (m_bInUpdate)
            return Fail("an update header inside an update");
        if (held < 4)
            return 1;
        // A count of 0 makes the update whole at once, and 0xFFFF leaves its end to the LastRect.
        m_nRectsLeft = Read16(p + 2);
        m_bOpenCount = m_nRectsLeft == 0xFFFF;
        m_bInUpdate = m_nRectsLeft != 0;
        m_nWholeUpdates += m_bInUpdate ? 0 : 1;
        *used = 4;
        return 0;
    case kEncodedRect: {
        if (!m_bInUpdate)
            return Fail("a rectangle outside an update");
        if (held < 4)
            return 1;
        const std::size_t length = Read16(p + 2);
        if (length < 12)
            return Fail("a rectangle without its encoding");
        if (held < 4 + length)
            return 1;
        const bool last = std::int32_t(Read32(p + 12)) == kLastRectEncoding;
        // A counted update of 2 goes 2, 1, 0 and closes on the second rectangle. With an open
        // count the number is not counted down, and LastRect alone closes the update.
        if ((m_bOpenCount && last) || (!m_bOpenCount && --m_nRectsLeft == 0)) {
            m_bInUpdate = false;
            ++m_nWholeUpdates;
        }
        *used = 4 + length;
        return 0;
    }
    case kHostPixelFormat:
        if (m_bInUpdate)
            return Fail("a pixel format inside an update");
        if (held < 20)
            return 1;
        *used = 20;
        return 0;
    case kSequenceMark:
        if (m_bInUpdate)
            return Fail("a probe inside an update");
        if (held < 8)
            return 1;
        ++m_nProbes;
        *used = 8;
        return 0;
    default:
        return Fail("unknown message type " + std::to_string(p[0]));
    }
}

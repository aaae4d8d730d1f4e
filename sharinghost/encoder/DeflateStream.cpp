/*
 * Runs successive buffers through one zlib stream whose history carries over between calls; it is
 * created on first use and dropped by End() or a failed call, after which the next starts with no
 * history.
 */
#include "DeflateStream.h"

void DeflateStream::End()
{
    if (m_bActive)
        deflateEnd(&m_stream);
    m_bActive = false;
}

int DeflateStream::Compress(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t room, int level,
                            int strategy)
{
    if (!m_bActive) {
        m_stream = z_stream {};
        if (deflateInit2(&m_stream, level, Z_DEFLATED, 15, 9, strategy) != Z_OK)
            return -1;
        m_bActive = true;
        m_nLevel = level;
    }
    m_stream.next_out = out;
    m_stream.avail_out = static_cast<uInt>(room);
    if (level != m_nLevel) {
        // No input yet, so nothing already queued is compressed with the new level.
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        if (deflateParams(&m_stream, level, strategy) != Z_OK) {
            End();
            return -1;
        }
        m_nLevel = level;
    }
    m_stream.next_in = const_cast<std::uint8_t*>(in);
    m_stream.avail_in = static_cast<uInt>(n);
    // Completely filled output counts as failure even with all input consumed, because zlib may
    // still hold flush bytes; room must exceed the result by at least one byte.
    if (deflate(&m_stream, Z_SYNC_FLUSH) != Z_OK || m_stream.avail_in != 0 || m_stream.avail_out == 0) {
        End();
        return -1;
    }
    return static_cast<int>(room - m_stream.avail_out);
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <zlib.h>

// One persistent deflate stream of the Tight encoding. The viewer keeps the
// matching inflate stream, so every output must reach it in order.
class DeflateStream {
public:
    DeflateStream() = default;
    ~DeflateStream() { End(); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Compresses all n bytes with a sync flush into out (room bytes); the
    // produced length, or -1 when the stream could not do it (it is then ended).
    int Compress(const std::uint8_t* in, std::size_t n, std::uint8_t* out, std::size_t room, int level,
                 int strategy);
    void End();
    bool Active() const { return m_bActive; }

private:
    z_stream m_stream {};
    bool m_bActive = false;
    int m_nLevel = 0;
};

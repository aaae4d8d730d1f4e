#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// libjpeg compression into a caller's buffer. Each encoder owns one, so two
// encoders may compress at the same time; every libjpeg error, output
// overflow included, comes back as a failure instead of ending the process.
class JpegCompressor {
public:
    // How the input pixels lie in memory.
    enum class Layout { RGB, RGBX, BGRX, XRGB, XBGR };

    JpegCompressor();
    ~JpegCompressor();
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    // The JPEG length written to out, or -1 (overflow or any libjpeg error).
    int Compress(const std::uint8_t* pixels, int width, int height, int pitch, Layout layout, int quality,
                 std::uint8_t* out, std::size_t room);

    // libjpeg's objects; public only so its C callbacks can name it.
    struct State;

private:
    std::unique_ptr<State> m_state;
};

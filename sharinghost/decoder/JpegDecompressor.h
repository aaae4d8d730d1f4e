#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one baseline JPEG image to RGB rows; every libjpeg error is a failure.
class JpegDecompressor {
public:
    // true with width × height × 3 bytes in rgb when the image has exactly that size.
    bool Decompress(const std::uint8_t* data, std::size_t length, int width, int height, std::vector<std::uint8_t>& rgb);
};

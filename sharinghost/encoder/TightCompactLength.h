#pragma once

#include <cstddef>
#include <cstdint>

// Tight's 1-3 byte length: 7 bits per byte, low bits first, bit 7 = more follows.
namespace TightCompactLength {

constexpr int kMaxBytes = 3;
constexpr std::uint32_t kMaxValue = (1u << 22) - 1;

inline int Write(std::uint8_t* out, std::uint32_t length)
{
    out[0] = length & 0x7F;
    if (length < 0x80)
        return 1;
    out[0] |= 0x80;
    out[1] = (length >> 7) & 0x7F;
    if (length <= 0x3FFF)
        return 2;
    out[1] |= 0x80;
    out[2] = static_cast<std::uint8_t>(length >> 14);
    return 3;
}

// Bytes consumed, or 0 when the input ends inside the length.
inline int Read(const std::uint8_t* in, std::size_t available, std::uint32_t* length)
{
    std::uint32_t value = 0;
    for (int i = 0; i < kMaxBytes; ++i) {
        if (static_cast<std::size_t>(i) >= available)
            return 0;
        const std::uint32_t byte = in[i];
        if (i == kMaxBytes - 1) {
            value |= byte << 14;
            *length = value;
            return kMaxBytes;
        }
        value |= (byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) {
            *length = value;
            return i + 1;
        }
    }
    return 0;
}

} // namespace TightCompactLength

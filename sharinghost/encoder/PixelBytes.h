#pragma once

#include <cstdint>
#include <cstring>

// Unaligned pixel loads and stores in host order, and the byte swap used when
// two formats disagree on byte order.
namespace PixelBytes {

inline std::uint16_t Swap(std::uint16_t v) { return __builtin_bswap16(v); }
inline std::uint32_t Swap(std::uint32_t v) { return __builtin_bswap32(v); }

template <typename T>
inline T Load(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
inline void Store(std::uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// A pixel value of bytesPerPixel bytes held in the given byte order.
inline std::uint32_t LoadOrdered(const std::uint8_t* p, int bytesPerPixel, bool bigEndian)
{
    std::uint32_t v = 0;
    if (bigEndian) {
        for (int i = 0; i < bytesPerPixel; ++i)
            v = (v << 8) | p[i];
    } else {
        for (int i = bytesPerPixel - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    }
    return v;
}

inline void StoreOrdered(std::uint8_t* p, std::uint32_t v, int bytesPerPixel, bool bigEndian)
{
    for (int i = 0; i < bytesPerPixel; ++i) {
        const int shift = bigEndian ? 8 * (bytesPerPixel - 1 - i) : 8 * i;
        p[i] = static_cast<std::uint8_t>(v >> shift);
    }
}

inline bool HostIsBigEndian()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

} // namespace PixelBytes

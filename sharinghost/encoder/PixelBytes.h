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

inline bool HostIsBigEndian()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
}

// A pixel value of bytesPerPixel (1, 2 or 4) bytes held in the given byte order.
inline std::uint32_t LoadOrdered(const std::uint8_t* p, int bytesPerPixel, bool bigEndian)
{
    const bool swap = bigEndian != HostIsBigEndian();
    switch (bytesPerPixel) {
    case 1: return *p;
    case 2: {
        const std::uint16_t v = Load<std::uint16_t>(p);
        return swap ? Swap(v) : v;
    }
    default: {
        const std::uint32_t v = Load<std::uint32_t>(p);
        return swap ? Swap(v) : v;
    }
    }
}

inline void StoreOrdered(std::uint8_t* p, std::uint32_t v, int bytesPerPixel, bool bigEndian)
{
    const bool swap = bigEndian != HostIsBigEndian();
    switch (bytesPerPixel) {
    case 1: *p = static_cast<std::uint8_t>(v); break;
    case 2: {
        const auto value = static_cast<std::uint16_t>(v);
        Store<std::uint16_t>(p, swap ? Swap(value) : value);
        break;
    }
    default: Store<std::uint32_t>(p, swap ? Swap(v) : v); break;
    }
}

} // namespace PixelBytes

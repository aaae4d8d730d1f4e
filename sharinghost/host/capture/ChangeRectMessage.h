#pragma once

#include "ScreenRect.h"
#include "ThreadMessage.h"

#include <cstdint>

// "datacapture.changerect.update" carries a rectangle in two words: wParam left
// (low 16 bits, signed) and top (high 16 bits), lParam right and bottom.
inline void EncodeChangeRect(const ScreenRect& r, WPARAM& wParam, LPARAM& lParam)
{
    const auto pack = [](int low, int high) {
        return std::uint32_t(std::uint16_t(low)) | std::uint32_t(std::uint16_t(high)) << 16;
    };
    wParam = pack(r.left, r.top);
    lParam = static_cast<LPARAM>(pack(r.right, r.bottom));
}

inline ScreenRect DecodeChangeRect(WPARAM wParam, LPARAM lParam)
{
    const auto low = [](std::uint64_t v) { return int(std::int16_t(v & 0xFFFF)); };
    const auto high = [](std::uint64_t v) { return int(std::int16_t((v >> 16) & 0xFFFF)); };
    const std::uint64_t l = static_cast<std::uint64_t>(lParam);
    return { low(wParam), high(wParam), low(l), high(l) };
}

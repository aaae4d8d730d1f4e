#pragma once

#include <cstddef>
#include <cstdint>

// The change ring in front of a framebuffer copy, little-endian:
//   0              uint32 counter, index of the last record written (1..1999)
//   4 + 28 × i     record i (0..1999; record 0 is never read)
//   56004          framebuffer, top-down packed rows (width × bytes per pixel)
namespace DamageRingLayout {
constexpr std::size_t kRecordCount = 2000;
constexpr std::size_t kRecordSize = 28;
constexpr std::size_t kRecordsOffset = 4;
constexpr std::size_t kFramebufferOffset = kRecordsOffset + kRecordCount * kRecordSize;
static_assert(kFramebufferOffset == 56004);
constexpr std::uint32_t kFirstIndex = 1;
constexpr std::uint32_t kLastIndex = 1999;

// Record types.
constexpr std::uint32_t kScreenCopy = 11;
constexpr std::uint32_t kFill = 12;
constexpr bool IsChange(std::uint32_t type)
{
    return (type >= 12 && type <= 15) || type == 17 || type == 18;
}
} // namespace DamageRingLayout

struct DamageRecord {
    std::uint32_t type = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t x = 0, y = 0;
};

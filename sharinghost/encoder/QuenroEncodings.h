#pragma once

#include <cstddef>
#include <cstdint>

// Encoding numbers of the viewer protocol, and the Tight control byte's kinds
// (its high nibble), shared by the encoder and our decoder.
namespace QuenroEncodings {

constexpr std::int32_t kRaw = 0;
constexpr std::int32_t kCopyRect = 1;
constexpr std::int32_t kTight = 7;
constexpr std::int32_t kXCursor = -240;
constexpr std::int32_t kRichCursor = -239;
constexpr std::int32_t kPointerPos = -232;
constexpr std::int32_t kLastRect = -224;

constexpr std::uint8_t kTightFill = 0x8;
constexpr std::uint8_t kTightJpeg = 0x9;
// Basic compression: bits 0-1 the stream, bit 2 a filter byte follows.
constexpr std::uint8_t kTightFilterFollows = 0x4;
constexpr std::uint8_t kTightCopyFilter = 0x00;
constexpr std::uint8_t kTightPaletteFilter = 0x01;
constexpr std::uint8_t kTightGradientFilter = 0x02;

// Data shorter than this travel uncompressed, without a compact length.
constexpr std::size_t kTightMinCompress = 12;

} // namespace QuenroEncodings

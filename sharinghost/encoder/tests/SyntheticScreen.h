#pragma once

#include "PixelFormat.h"

#include <cstdint>
#include <vector>

// Desktop-like test frames, the same for the same seed: text on flat
// backgrounds with window edges, gradients, and a photo-like noise field.
namespace SyntheticScreen {

enum class Kind { Text, Mixed, Photo };

// Pixels as 0x00RRGGBB, rows of width pixels.
std::vector<std::uint32_t> Make(Kind kind, int width, int height, std::uint32_t seed);

// A photo-like field built in the steps of the given format: neighbours are
// often equal and otherwise differ by a few steps, the way an encoder that
// measures smoothness in that format sees a photograph.
std::vector<std::uint32_t> MakeSmooth(const PixelFormat& steps, int width, int height, std::uint32_t seed);

// Every pixel an unrelated colour: what no encoding can shrink.
std::vector<std::uint32_t> MakeNoise(int width, int height, std::uint32_t seed);

// The frame in a true-colour local format, in host byte order.
std::vector<std::uint8_t> ToFormat(const std::vector<std::uint32_t>& rgb, const PixelFormat& format);

// The 0x00RRGGBB a pixel value of the format stands for (components scaled to 8 bits).
std::uint32_t ToRgb(std::uint32_t value, const PixelFormat& format);

} // namespace SyntheticScreen

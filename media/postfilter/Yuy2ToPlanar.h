#pragma once
// YUY2 to planar 4:2:0 with xvidcore's rounding: luma copied, each chroma
// sample the rounded-up mean of the two lines it covers, (line 0 + line 1 + 1) / 2.
// The planes may be in any order and place; width and height are even.

#include <cstdint>

void Yuy2ToPlanar(const std::uint8_t* src, int srcStride, int width, int height, std::uint8_t* y, int yStride,
                  std::uint8_t* u, std::uint8_t* v, int uvStride);

// The same, one sample at a time: the reference the vector version is tested against.
void Yuy2ToPlanarScalar(const std::uint8_t* src, int srcStride, int width, int height, std::uint8_t* y, int yStride,
                        std::uint8_t* u, std::uint8_t* v, int uvStride);

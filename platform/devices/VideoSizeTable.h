#pragma once
// The video sizes a camera can be asked for, by the index the settings record
// stores. The first five are always offered; the rest only with HD video.

#include <array>

struct VideoSize {
    int width;
    int height;
};

inline constexpr std::array<VideoSize, 10> kVideoSizes = {{
    {160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480},
    {720, 576}, {640, 360}, {960, 540}, {1280, 720}, {1920, 1080},
}};
inline constexpr int kStandardVideoSizeCount = 5;
inline constexpr int kDefaultVideoSizeIndex = 2; // 320*240

inline constexpr bool IsVideoSizeIndex(int index) { return index >= 0 && index < static_cast<int>(kVideoSizes.size()); }

#pragma once
// Frames for the post-filter benchmarks: a moving pattern with noise, as
// YUY2 and as planar 4:2:0 or 4:2:2.

#include <cstdint>
#include <vector>

using Frame = std::vector<std::uint8_t>;

constexpr int kFrameCount = 8;

// YUY2 frames, lines of 2 × width bytes.
std::vector<Frame> Yuy2Frames(int width, int height);
// The same pictures as yuv422p (Y, U, V planes) for libavfilter.
std::vector<Frame> Yuv422pFrames(const std::vector<Frame>& yuy2, int width, int height);
// Planar 4:2:0 (Y, V, U: YV12) frames.
std::vector<Frame> Yv12Frames(int width, int height);

/*
 * Makes the input pictures for the post-filter benchmarks in memory, kFrameCount of them per call.
 * The two generators draw from a Mersenne Twister with a fixed seed, so repeated runs work on the
 * same bytes. The third function only sorts the bytes of packed YUY2 pictures into planes, which
 * lets packed and planar filters be compared on equal content.
 */
#include "BenchFrames.h"

#include <algorithm>
#include <random>

std::vector<Frame> Yuy2Frames(int width, int height)
{
    std::mt19937 random(1);
    std::vector<Frame> frames;
    for (int f = 0; f < kFrameCount; ++f) {
        Frame frame(static_cast<size_t>(width) * height * 2);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width * 2; ++x) {
                const bool luma = x % 2 == 0;
                // Luma climbs along the diagonals through 40..199, chroma through 112..143. For x
                // = 10 and y = 3 the luma is 40 + (5 + 3) = 48.
                int value = luma ? 40 + ((x / 2 + y) % 160) : 128 + ((x / 4 + y / 2) % 32) - 16;
                // A block moving right by 8 pixels a frame.
                if (luma && x / 2 >= 100 + 8 * f && x / 2 < 260 + 8 * f && y >= 100 && y < 260)
                    value = 210;
                value += static_cast<int>(random() % 9) - 4; // noise
                frame[static_cast<size_t>(y) * width * 2 + x] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<Frame> Yuv422pFrames(const std::vector<Frame>& yuy2, int width, int height)
{
    std::vector<Frame> frames;
    for (const Frame& in : yuy2) {
        Frame out(static_cast<size_t>(width) * height * 2);
        std::uint8_t* Y = out.data();
        std::uint8_t* U = Y + width * height;
        std::uint8_t* V = U + width * height / 2;
        for (int y = 0; y < height; ++y) {
            // One step takes a group Y0 U Y1 V, so the width has to be even.
            for (int x = 0; x < width; x += 2) {
                const std::uint8_t* p = in.data() + static_cast<size_t>(y) * width * 2 + x * 2;
                Y[y * width + x] = p[0];
                Y[y * width + x + 1] = p[2];
                U[y * width / 2 + x / 2] = p[1];
                V[y * width / 2 + x / 2] = p[3];
            }
        }
        frames.push_back(std::move(out));
    }
    return frames;
}

std::vector<Frame> Yv12Frames(int width, int height)
{
    std::mt19937 random(2);
    std::vector<Frame> frames;
    for (int f = 0; f < kFrameCount; ++f) {
        Frame frame(static_cast<size_t>(width) * height * 3 / 2);
        // Values lie in 64..191.
        for (auto& b : frame)
            b = static_cast<std::uint8_t>(64 + random() % 128);
        frames.push_back(std::move(frame));
    }
    return frames;
}

#include "V4l2Capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// The camera reader. This machine has no video4linux camera, so the reading,
// decoding and scaling run on lavfi's test source through the same code, and
// the camera-specific part is checked only for refusing what is not a camera.

TEST(V4l2CaptureTest, ReadsDecodesAndScalesAnInputToTheAskedSize)
{
    V4l2Capture capture;
    ASSERT_TRUE(capture.Open("testsrc=size=640x480:rate=30", 320, 240, 30, "lavfi")) << capture.Error();
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(capture.Read(rgb));
        ASSERT_EQ(rgb.size(), 320u * 240u * 3u);
    }
    // testsrc is colourful: not one flat colour.
    bool varied = false;
    for (size_t i = 3; i < rgb.size() && !varied; i += 3) varied = rgb[i] != rgb[0] || rgb[i + 1] != rgb[1];
    EXPECT_TRUE(varied);
}

TEST(V4l2CaptureTest, WhatIsNotACameraIsRefusedQuickly)
{
    const std::string file = std::string(std::tmpnam(nullptr)) + "-not-a-camera";
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("plain text", out);
    std::fclose(out);
    for (const std::string& path : {std::string("/dev/null"), file, std::string("/no/such/video0")}) {
        V4l2Capture capture;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(capture.Open(path, 320, 240, 15)) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
        std::vector<uint8_t> rgb;
        EXPECT_FALSE(capture.Read(rgb));
    }
    std::remove(file.c_str());
    V4l2Capture capture;
    EXPECT_FALSE(capture.Open("testsrc", 8, 8, 15, "lavfi")) << "sizes below 16 are refused";
}

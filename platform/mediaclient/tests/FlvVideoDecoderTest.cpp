#include "FlvVideoDecoder.h"
#include "FlvVideoEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// How the decoder frames and scales what it is given.
//
// Pictures whose scaled width is not a multiple of 16 pixels: libswscale's
// vector code converts whole blocks of 16 pixels, and into a picture packed
// without row padding it left the last pixels of each row unwritten and wrote
// up to 15 pixels past the end of the buffer, which corrupted the heap (the
// video fuzzer's find; memcheck reports the write, the checks here the rows).
namespace {

constexpr uint8_t kRed = 200, kGreen = 60, kBlue = 120;

// One keyframe of a plain picture, as the tags a peer sends.
std::vector<std::string> PlainKeyframe(FlvVideoEncoder::Codec codec, int width, int height) {
    FlvVideoEncoder encoder;
    EXPECT_TRUE(encoder.Open(codec, width, height, 10, 0)) << encoder.Error();
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = kRed;
        rgb[i + 1] = kGreen;
        rgb[i + 2] = kBlue;
    }
    std::vector<FlvVideoTag> tags;
    EXPECT_TRUE(encoder.Encode(rgb.data(), 0, tags));
    std::vector<std::string> bodies;
    if (!encoder.SequenceHeader().empty()) bodies.push_back(encoder.SequenceHeader());
    for (const FlvVideoTag& tag : tags) bodies.push_back(tag.body);
    return bodies;
}

bool Near(uint32_t pixel) {
    const auto close = [](int value, int expected) { return std::abs(value - expected) <= 24; };
    return (pixel >> 24) == 0xFF && close(int((pixel >> 16) & 0xFF), kRed) && close(int((pixel >> 8) & 0xFF), kGreen) &&
           close(int(pixel & 0xFF), kBlue);
}

// A VP6 keyframe of 3 x 2 macroblocks: version 6, profile 3 (no coefficient
// offset), then an all-zero range-coded body.
std::string Vp6Keyframe() {
    std::string picture("\x00\x36\x02\x03\x02\x03", 6);
    picture.resize(200, '\0');
    return picture;
}

} // namespace

TEST(FlvVideoDecoder, EveryPixelOfOddWidthsIsWrittenAndNoneBeyond) {
    struct Case {
        FlvVideoEncoder::Codec codec;
        int width, height;      // the stream's picture
        int box, boxHeight;     // the decoder's target (0 x 0: its own size)
        int turns;
        int outWidth, outHeight;
    };
    using C = FlvVideoEncoder::Codec;
    const Case cases[] = {
        {C::H264, 170, 120, 0, 0, 0, 170, 120},   // own size, 10 pixels over a block
        {C::H264, 162, 96, 0, 0, 0, 162, 96},     // 2 over
        {C::Flv1, 174, 96, 0, 0, 0, 174, 96},
        {C::H264, 62, 48, 64, 48, 0, 62, 48},     // fits the fuzzer's box as it is
        {C::H264, 16, 400, 64, 48, 0, 2, 48},     // a sliver two pixels wide
        {C::H264, 400, 16, 64, 48, 0, 64, 2},
        {C::H264, 170, 120, 100, 100, 0, 100, 70},
        {C::H264, 170, 120, 0, 0, 1, 120, 170},   // turned after scaling
        {C::H264, 176, 144, 0, 0, 0, 176, 144},   // whole blocks, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " into " + std::to_string(c.box) + "x" +
                     std::to_string(c.boxHeight) + (c.codec == C::Flv1 ? " FLV1" : " H.264"));
        FlvVideoDecoder decoder;
        decoder.SetTargetSize(c.box, c.boxHeight);
        decoder.SetQuarterTurns(c.turns);
        // Sized by the decoder, so memcheck sees a write past its end.
        VideoPicture picture;
        bool got = false;
        for (const std::string& body : PlainKeyframe(c.codec, c.width, c.height)) got = decoder.Decode(body, picture) || got;
        ASSERT_TRUE(got);
        EXPECT_EQ(picture.width, c.outWidth);
        EXPECT_EQ(picture.height, c.outHeight);
        ASSERT_EQ(picture.pixels.size(), size_t(picture.width) * size_t(picture.height));
        int wrong = 0;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            if (!Near(picture.pixels[i]) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << i % size_t(picture.width) << "," << i / size_t(picture.width) << " is " << std::hex
                              << picture.pixels[i];
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FlvVideoDecoder, Vp6TagsAreFramedAsFfmpegReadsThem) {
    // VP6A: the alpha plane's offset (24 bits), the picture, the alpha plane.
    const std::string alpha = std::string("\x00\x00\xC8", 3) + Vp6Keyframe() + Vp6Keyframe();
    struct Case {
        const char* what;
        std::vector<std::string> tags;
        int width, height; // of the last picture
    };
    const Case cases[] = {
        {"VP6 first tag", {"\x14" + std::string(1, '\0') + Vp6Keyframe()}, 48, 32},
        {"VP6 second tag", {"\x14" + std::string(1, '\0') + Vp6Keyframe(), "\x14" + std::string(1, '\0') + Vp6Keyframe()}, 48, 32},
        {"VP6 cropped 2 x 1", {"\x14\x21" + Vp6Keyframe()}, 46, 30},
        {"VP6A first tag", {"\x15" + std::string(1, '\0') + alpha}, 48, 32},
        {"VP6A second tag", {"\x15" + std::string(1, '\0') + alpha, "\x15" + std::string(1, '\0') + alpha}, 48, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlvVideoDecoder decoder;
        VideoPicture picture;
        for (const std::string& tag : c.tags) EXPECT_TRUE(decoder.Decode(tag, picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

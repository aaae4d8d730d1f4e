/*
 * Sends the numbered pictures of the test camera through the encoder and straight into a decoder,
 * then reads the numbers back from the decoded pixels. Other tests give the encoder a picture that
 * ends at a protected page, check how pictures are scaled and turned, feed the decoder broken
 * tags, and compare the H.264 repackaging byte by byte. A stream with a sequence header must
 * deliver it to the decoder before its first picture.
 */
#include "FlvVideoDecoder.h"
#include "FlvVideoEncoder.h"
#include "MediaStreams.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

// The client's video codecs: what it encodes decodes back with the frame
// counter readable, and hostile tags only lose pictures.
namespace {

// The numbers are in the order of decoding and the size is that of the last picture; width and
// height stay 0 if none was decoded. The bytes count the picture tags without the sequence header.
struct RoundTrip {
    std::vector<int64_t> numbers;
    int width = 0;
    int height = 0;
    size_t bytes = 0;
};

// Each frame is encoded and its tags decoded at once, with nothing flushed at the end, so a frame
// held back by either side is missing from the numbers. A box of 0 x 0 leaves pictures at their
// own size.
RoundTrip EncodeAndDecode(FlvVideoEncoder::Codec codec, int width, int height, int fps, int kbps, int frames,
                          int boxWidth = 0, int boxHeight = 0, int turns = 0) {
    RoundTrip result;
    FlvVideoEncoder encoder;
    EXPECT_TRUE(encoder.Open(codec, width, height, fps, kbps)) << encoder.Error();
    FlvVideoDecoder decoder;
    decoder.SetTargetSize(boxWidth, boxHeight);
    decoder.SetQuarterTurns(turns);
    VideoPicture picture;
    if (!encoder.SequenceHeader().empty()) decoder.Decode(encoder.SequenceHeader(), picture);
    std::vector<FlvVideoTag> tags;
    for (int n = 0; n < frames; ++n) {
        const auto rgb = TestPatternCamera::Frame(width, height, uint64_t(n));
        // Each round must decode the tags of its own frame alone, or a number would be counted
        // twice.
        tags.clear();
        // Whole milliseconds, rounded down: at 15 fps the times run 0, 66, 133, 200.
        EXPECT_TRUE(encoder.Encode(rgb.data(), uint32_t(n * 1000 / fps), tags));
        for (const auto& tag : tags) {
            result.bytes += tag.body.size();
            if (decoder.Decode(tag.body, picture)) {
                // The pixels are 32-bit and the rows packed, so a row is width * 4 bytes long.
                result.numbers.push_back(
                    TestPatternCamera::ReadFrameNumber(picture.pixels.data(), picture.width, picture.height, picture.width * 4));
                result.width = picture.width;
                result.height = picture.height;
            }
        }
    }
    return result;
}

// An FLV1 (Sorenson H.263) keyframe header claiming a picture of that size.
std::string Flv1PictureOf(int width, int height) {
    std::vector<bool> bits;
    // Appends the lowest count bits of the value, highest bit first, as the bit stream is read.
    auto put = [&](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    put(1, 17);     // picture start code
    put(0, 5);      // version
    put(0, 8);      // temporal reference
    put(1, 3);      // 16-bit width and height follow
    put(uint32_t(width), 16);
    put(uint32_t(height), 16);
    put(0, 2);      // intra picture
    put(0, 1);      // no deblocking
    put(1, 5);      // quantiser
    put(0, 1);      // no extra information
    // Filler of 1, 0, 0 repeated, so that the body goes on well past the header's 74 bits.
    for (int i = 0; i < 800; ++i) put(i % 3 == 0, 1);
    // The FLV tag byte: 1 for a keyframe, 2 for Sorenson H.263.
    std::string body(1, '\x12');
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        // Bits past the end count as zero: the 874 bits fill 109 bytes, and the last two go into a
        // 110th padded with six zeros.
        for (size_t j = 0; j < 8; ++j) byte = uint8_t(byte << 1 | (i + j < bits.size() && bits[i + j] ? 1 : 0));
        body.push_back(char(byte));
    }
    return body;
}

} // namespace

TEST(FlvVideoCodec, CounterSurvivesCompressionAt160x120And56Kbps) {
    for (auto codec : {FlvVideoEncoder::Codec::H264, FlvVideoEncoder::Codec::Flv1}) {
        SCOPED_TRACE(codec == FlvVideoEncoder::Codec::H264 ? "H.264" : "FLV1");
        const RoundTrip trip = EncodeAndDecode(codec, 160, 120, 15, 56, 60);
        // Each frame must give exactly one picture, which also makes the index below the expected
        // number.
        ASSERT_EQ(trip.numbers.size(), 60u);
        for (size_t i = 0; i < trip.numbers.size(); ++i) EXPECT_EQ(trip.numbers[i], int64_t(i));
        // Four seconds at 56 kbit/s, with room for the rate control's start.
        EXPECT_LT(trip.bytes * 8, 4u * 56000u * 2u);
    }
}

// The caller's picture may end right before memory it may not read: the
// picture here ends at a page that faults when touched.
TEST(FlvVideoCodec, EncoderReadsNothingPastTheCallersPicture) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // 170, 162 and 62 are not multiples of 16, so their rows end inside a block of 16 pixels; 160
    // is the even case.
    for (auto [width, height] : {std::pair{170, 120}, std::pair{162, 96}, std::pair{160, 120}, std::pair{62, 48}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const size_t bytes = size_t(width) * size_t(height) * 3;
        // Rounds the picture up to whole pages and adds one to protect. With pages of 4096 bytes,
        // 170 x 120 needs 61200 bytes, so 15 pages and the protected one.
        const size_t pages = (bytes + page - 1) / page + 1;
        auto* area = static_cast<uint8_t*>(mmap(nullptr, pages * page, PROT_READ | PROT_WRITE,
                                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(area, MAP_FAILED);
        // A read past the picture now stops the whole test program with a fault; it does not show
        // up as a failed expectation.
        ASSERT_EQ(mprotect(area + (pages - 1) * page, page, PROT_NONE), 0);
        // Places the picture so that its last byte is the last one before the protected page; in
        // the example it starts 240 bytes into the area.
        uint8_t* picture = area + (pages - 1) * page - bytes;
        for (size_t i = 0; i < bytes; ++i) picture[i] = uint8_t(i * 7);
        for (auto codec : {FlvVideoEncoder::Codec::H264, FlvVideoEncoder::Codec::Flv1}) {
            FlvVideoEncoder encoder;
            ASSERT_TRUE(encoder.Open(codec, width, height, 10, 0)) << encoder.Error();
            std::vector<FlvVideoTag> tags;
            EXPECT_TRUE(encoder.Encode(picture, 0, tags));
        }
        munmap(area, pages * page);
    }
}

TEST(FlvVideoCodec, PicturesFitTheirBoxAndTurn) {
    struct Case {
        int box, boxHeight, turns, width, height;
    };
    // The shape is kept and the tighter side decides: 400 x 150 limits 320 x 240 by its height,
    // giving 200 x 150. The box applies to the turned picture, as the last case shows: fitted
    // before the turn, the picture would shrink to 240 x 180 and come out as 180 x 240.
    const Case cases[] = {
        {0, 0, 0, 320, 240},   {160, 160, 0, 160, 120}, {400, 150, 0, 200, 150},
        {0, 0, 1, 240, 320},   {0, 0, 2, 320, 240},     {240, 320, 1, 240, 320},
    };
    for (const Case& c : cases) {
        const RoundTrip trip = EncodeAndDecode(FlvVideoEncoder::Codec::H264, 320, 240, 10, 0, 2, c.box, c.boxHeight, c.turns);
        EXPECT_EQ(trip.width, c.width) << c.box << "x" << c.boxHeight << " turns " << c.turns;
        EXPECT_EQ(trip.height, c.height);
    }
}

TEST(FlvVideoCodec, OrientationIsDegreesOrQuarterTurns) {
    // 0 to 3 are quarter turns already; other values are degrees, brought into one full turn
    // first: 450 becomes 90 and gives 1, -90 becomes 270 and gives 3. 45 is less than a quarter
    // turn and gives 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {90, 1}, {180, 2}, {270, 3},
                                         {360, 0}, {-90, 3}, {450, 1}, {45, 0}};
    for (const auto& [orientation, turns] : cases) EXPECT_EQ(MediaStreams::QuarterTurnsOf(orientation), turns) << orientation;
}

TEST(FlvVideoCodec, HostileTagsLosePicturesAndNothingElse) {
    FlvVideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(FlvVideoEncoder::Codec::H264, 160, 120, 10, 0));
    std::vector<FlvVideoTag> tags;
    const auto rgb = TestPatternCamera::Frame(160, 120, 0);
    ASSERT_TRUE(encoder.Encode(rgb.data(), 0, tags));
    ASSERT_FALSE(tags.empty());
    const std::string header = encoder.SequenceHeader();
    const std::string key = tags[0].body;

    // Bodies with zero bytes are built with an explicit length, because a plain literal would end
    // at the first zero.
    std::vector<std::string> hostile = {
        "", std::string(1, '\x17'), std::string("\x17\x00", 2), std::string("\x17\x00\x00\x00\x00", 5),
        std::string("\x17\x00\x00\x00\x00\x02\x64", 7),                  // wrong record version
        header.substr(0, 9),                                            // cut record
        std::string("\x17\x01\x00\x00\x00", 5) + std::string(4, '\xFF'), // unit length past the end
        key.substr(0, key.size() / 2),                                  // cut unit
        std::string("\x12", 1) + std::string(40, '\x55'),               // FLV1 garbage
        std::string("\x1F", 1) + std::string(10, 'x'),                  // unknown codec
        std::string("\x52\x00", 2),                                     // info frame
        Flv1PictureOf(8000, 8000),                                      // beyond 4096 x 2304
        Flv1PictureOf(4097, 2304),
    };
    FlvVideoDecoder decoder;
    VideoPicture picture;
    EXPECT_FALSE(decoder.Decode(Flv1PictureOf(8000, 8000), picture));
    // The hostile tags reach the decoder both before and after it has seen a valid header, and the
    // second round repeats this on a used decoder.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& body : hostile) decoder.Decode(body, picture);
        decoder.Decode(header, picture);
        for (const std::string& body : hostile) decoder.Decode(body, picture);
    }
    // Still decodes the real stream afterwards.
    decoder.Decode(header, picture);
    EXPECT_TRUE(decoder.Decode(key, picture));
    EXPECT_EQ(picture.width, 160);
}

TEST(FlvVideoCodec, AnnexBBecomesLengthPrefixedWithoutParameterSets) {
    // Four units behind start codes of three or four bytes. The low five bits of a unit's first
    // byte are its type: 0x67 is an SPS (7), 0x68 a PPS (8), 0x65 a keyframe slice (5), 0x41
    // another slice (1).
    const uint8_t annexB[] = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x68, 4, 0, 0, 1, 0x65, 9, 9, 9, 0, 0, 0, 1, 0x41, 7};
    const std::string units = FlvVideoEncoder::AnnexBToLengthPrefixed(annexB, sizeof annexB);
    // The parameter sets are left out and each slice gets a four-byte length: 4 for 65 09 09 09
    // and 2 for 41 07. The extra zero of the last start code is not counted to the unit before it.
    EXPECT_EQ(units, std::string("\x00\x00\x00\x04\x65\x09\x09\x09\x00\x00\x00\x02\x41\x07", 14));
    const std::string record = FlvVideoEncoder::AvcConfigurationRecord(annexB, sizeof annexB);
    // Version 1, the three bytes after the SPS's 0x67, 0xFF for four-byte lengths, 0xE1 for one
    // SPS, then its length 4 and bytes, one PPS, its length 2 and bytes.
    EXPECT_EQ(record, std::string("\x01\x01\x02\x03\xFF\xE1\x00\x04\x67\x01\x02\x03\x01\x00\x02\x68\x04", 17));
    // Offset 11 is the 0x68 itself, just behind its start code, so the SPS lies before the input;
    // without one the record is empty.
    EXPECT_EQ(FlvVideoEncoder::AvcConfigurationRecord(annexB + 11, sizeof annexB - 11), "") << "no SPS";
}

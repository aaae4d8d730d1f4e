/*
 * Tests the recorder's parts that need neither a screen nor an output file: frame timing, sound
 * accumulation, the sample queue, the video profile and file name conversion. Times are in units
 * of 100 ns, so 1000000 is 100 ms. The sound figures rest on packets of 320 bytes that cover 10 ms
 * each, which ties the expected sizes in the timing test to those in the accumulator tests.
 */
#include <gtest/gtest.h>

#include "AudioAccumulator.h"
#include "CRecordDevice.h"
#include "CScreenRecorder.h"
#include "RecordTiming.h"
#include "SampleQueue.h"
#include "WideText.h"

#include <vector>

namespace {

TEST(RecordTimingTest, FrameRateFixesPeriodDurationAndSoundSizes)
{
    struct Case {
        int fps;
        bool valid;
        int periodMs;
        uint64_t duration;
        unsigned packets, sampleBytes, bufferBytes;
        uint64_t soundSampleTime; // time one sound sample covers
    };
    // At 15 fps the period is 1000 / 15 = 66 ms, cut to whole milliseconds. Six whole 10 ms
    // packets fit in it: 6 * 320 = 1920 bytes, a buffer of twice that, and 60 ms of sound per
    // sample. Sound samples are therefore shorter than frames at this rate. Rates outside 1 to 100
    // give an invalid timing with all values zero.
    const Case cases[] = {
        {10, true, 100, 1000000, 10, 3200, 6400, 1000000},
        {15, true, 66, 660000, 6, 1920, 3840, 600000},
        {30, true, 33, 330000, 3, 960, 1920, 300000},
        {1, true, 1000, 10000000, 100, 32000, 64000, 10000000},
        {100, true, 10, 100000, 1, 320, 640, 100000},
        {0, false, 0, 0, 0, 0, 0, 0},
        {101, false, 0, 0, 0, 0, 0, 0},
        {-5, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RecordTiming timing(c.fps);
        EXPECT_EQ(timing.valid, c.valid) << c.fps;
        EXPECT_EQ(timing.periodMs, c.periodMs) << c.fps;
        EXPECT_EQ(timing.frameDuration, c.duration) << c.fps;
        EXPECT_EQ(timing.audioPacksThreshold, c.packets) << c.fps;
        EXPECT_EQ(timing.sampleBytes, c.sampleBytes) << c.fps;
        EXPECT_EQ(timing.audioBufferBytes, c.bufferBytes) << c.fps;
        EXPECT_EQ(RecordTiming::AudioTime(timing.sampleBytes), c.soundSampleTime) << c.fps;
    }
}

// What the accumulator handed over; the first byte shows which push the sample starts with.
struct Emitted {
    unsigned length;
    uint64_t time;
    uint8_t first;
};

TEST(AudioAccumulatorTest, PushesOfAnyLengthBecomeWholeSamplesTimedBySoundWritten)
{
    AudioAccumulator audio(1920); // 15 fps: 6 packets
    std::vector<Emitted> emitted;
    auto deliver = [&](const uint8_t* bytes, unsigned length, uint64_t time) {
        emitted.push_back({length, time, bytes[0]});
        return true;
    };
    std::vector<uint8_t> packet(320);
    for (int i = 0; i < 5; ++i) {
        packet.assign(320, static_cast<uint8_t>(i));
        audio.Push(packet.data(), packet.size(), deliver);
    }
    // Five packets are 1600 of the 1920 bytes needed, so nothing goes out until the sixth.
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(audio.PacketsWaiting(), 5u);
    packet.assign(320, 5);
    audio.Push(packet.data(), packet.size(), deliver);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].length, 1920u);
    EXPECT_EQ(emitted[0].time, 0u);
    EXPECT_EQ(emitted[0].first, 0);

    // One push of more than two samples' worth, with a partial packet at the end.
    std::vector<uint8_t> big(1920 * 2 + 500, 9);
    audio.Push(big.data(), big.size(), deliver);
    ASSERT_EQ(emitted.size(), 3u);
    // A sample's time is the length of the sound before it: 1920 bytes are 60 ms, or 600000.
    EXPECT_EQ(emitted[1].time, 600000u);
    EXPECT_EQ(emitted[2].time, 1200000u);
    // 4340 bytes make two samples of 1920 and leave 500, which hold one whole packet of 320.
    EXPECT_EQ(audio.Waiting(), 500u);
    EXPECT_EQ(audio.PacketsWaiting(), 1u);

    // A sample that cannot be queued keeps its bytes for the next push.
    audio.Push(big.data(), 1420, [](const uint8_t*, unsigned, uint64_t) { return false; });
    // 500 + 1420 = 1920 bytes form a whole sample, but the refusal leaves them waiting.
    EXPECT_EQ(audio.Waiting(), 1920u);
    // The empty push and the one-byte push together release the kept sample once and leave 1920 +
    // 1 - 1920 = 1 byte. Its time follows the three samples delivered before, so the refused
    // attempt did not advance the clock.
    audio.Push(big.data(), 0, deliver);
    audio.Push(big.data(), 1, deliver);
    ASSERT_EQ(emitted.size(), 4u);
    EXPECT_EQ(emitted[3].time, 1800000u);
    EXPECT_EQ(audio.Waiting(), 1u);
}

TEST(AudioAccumulatorTest, AtTheEndTheWaitingWholePacketsGoOutTimedAfterTheLastSample)
{
    AudioAccumulator audio(960); // 30 fps: 3 packets
    std::vector<Emitted> emitted;
    auto deliver = [&](const uint8_t* bytes, unsigned length, uint64_t time) {
        emitted.push_back({length, time, bytes[0]});
        return true;
    };
    audio.Flush(deliver);
    EXPECT_TRUE(emitted.empty()) << "nothing waits";
    std::vector<uint8_t> bytes(960 + 640 + 100, 3);
    // Marks the first byte after the whole sample, to show that Flush starts exactly there.
    bytes[960] = 7;
    audio.Push(bytes.data(), bytes.size(), deliver);
    ASSERT_EQ(emitted.size(), 1u);
    audio.Flush(deliver);
    ASSERT_EQ(emitted.size(), 2u);
    // Two whole packets after the first sample's 30 ms; the partial one is dropped.
    EXPECT_EQ(emitted[1].length, 640u);
    EXPECT_EQ(emitted[1].time, 300000u);
    EXPECT_EQ(emitted[1].first, 7);
    EXPECT_EQ(audio.Waiting(), 0u);
    // 960 + 640 bytes; the dropped 100 are not counted.
    EXPECT_EQ(audio.BytesEmitted(), 1600u);
}

TEST(RecordTimingTest, OnlyTicksMoreThanAPeriodLateSkipTheWholePeriodsMissed)
{
    struct Case {
        int64_t lateMs;
        int periodMs;
        int64_t skipped;
    };
    // A tick exactly one period late (33 of 33) skips nothing, while 34 already skips 34 / 33 = 1
    // and 100 skips 3. A period of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {-5, 33, 0}, {0, 33, 0}, {33, 33, 0}, {34, 33, 1}, {66, 33, 2}, {100, 33, 3}, {1000, 100, 10}, {50, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordTiming::TicksToSkip(c.lateMs, c.periodMs), c.skipped) << c.lateMs << " ms late, " << c.periodMs;
}

// Follows the order a capturing caller uses: ask RetimeNewestWhenFull first, and append only when
// it returns false. The limit is five, so with four waiting the call still refuses and the fifth
// sample is queued.
TEST(SampleQueueTest, TheFifthWaitingFrameIsRetimedInsteadOfQueueingASixth)
{
    SampleQueue queue;
    for (uint64_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(queue.RetimeNewestWhenFull(CScreenRecorder::kMaxWaitingVideo, 99)) << i;
        queue.Append({nullptr, i * 1000000, 0});
    }
    EXPECT_FALSE(queue.RetimeNewestWhenFull(CScreenRecorder::kMaxWaitingVideo, 99));
    queue.Append({nullptr, 4000000, 0});
    EXPECT_TRUE(queue.RetimeNewestWhenFull(CScreenRecorder::kMaxWaitingVideo, 5000000));
    // A second full call moves the same newest sample again, from 5000000 to 6000000; the four
    // older ones keep their times.
    EXPECT_TRUE(queue.RetimeNewestWhenFull(CScreenRecorder::kMaxWaitingVideo, 6000000));
    EXPECT_EQ(queue.Size(), 5u);
    uint64_t front = 0;
    ASSERT_TRUE(queue.FrontTime(front));
    EXPECT_EQ(front, 0u);
    std::vector<uint64_t> times;
    while (auto sample = queue.Pop())
        times.push_back(sample->time);
    EXPECT_EQ(times, (std::vector<uint64_t> {0, 1000000, 2000000, 3000000, 6000000}));
    EXPECT_FALSE(queue.FrontTime(front));
    queue.Append({nullptr, 1, 0});
    EXPECT_EQ(queue.DropAll(), 1u);
}

// The profile a recorder builds from the device's quality code.
class ProfileProbe : public CScreenRecorder
{
public:
    using CScreenRecorder::CScreenRecorder;
    // Sets the size directly in the inherited members, so BuildProfile can run without opening a
    // screen.
    void SetSize(int width, int height)
    {
        m_nWidth = width;
        m_nHeight = height;
    }
};

TEST(RecorderProfileTest, QualityCodeSixIsConstantRateAndTwelveIsConstantQuality)
{
    struct Case {
        int code;
        int bitrate;
        bool vbr;
    };
    // Code 1 stands for a code other than 6 and 12: it gets the lower bit rate without variable
    // rate.
    for (const Case& c : {Case {6, 6000000, false}, Case {12, 1000000, true}, Case {1, 1000000, false}}) {
        CRecordDevice device;
        device.StoreScreenSettings(0, 0, 640, 480, 10, c.code, 0);
        ProfileProbe recorder(device);
        // The odd width shows the rounding: 641 becomes 640 in the profile.
        recorder.SetSize(641, 480);
        WMProfile profile;
        ASSERT_EQ(recorder.BuildProfile(profile), S_OK);
        EXPECT_EQ(profile.Name(), "screen");
        ASSERT_EQ(profile.Streams().size(), 1u);
        const WMStreamConfig& video = profile.Streams()[0];
        EXPECT_EQ(video.streamNumber, 1);
        EXPECT_EQ(video.name, "video0");
        EXPECT_EQ(video.bitrate, c.bitrate) << c.code;
        EXPECT_EQ(video.vbr, c.vbr) << c.code;
        EXPECT_EQ(video.vbrQuality, 100);
        EXPECT_EQ(video.width, 640);
        EXPECT_EQ(video.fps, 10);
        EXPECT_EQ(video.maxKeyFrameSpacing, 80000000);
    }
}

TEST(WideTextTest, FileNamesAreWrittenAsUtf8)
{
    EXPECT_EQ(WideToUtf8(L"rec.wmv"), "rec.wmv");
    EXPECT_EQ(WideToUtf8(L"会议 é"), "\xE4\xBC\x9A\xE8\xAE\xAE \xC3\xA9");
    // wchar_t holds a whole code point on Linux, so one above U+FFFF is a single element and
    // becomes four bytes. A lone surrogate is no character and becomes U+FFFD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

} // namespace

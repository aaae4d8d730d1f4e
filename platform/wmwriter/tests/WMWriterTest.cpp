/*
 * Writes small WMV files through WMWriter and checks them from outside: the finished file goes to
 * MediaFileProbe, while refused calls are judged by their HRESULT. The fixture carries a test
 * through the order the writer needs: Begin sets profile, inputs and sink and starts writing,
 * Write sends one sample at a time, and EndWriting must return before the file is probed.
 * SolidFrame makes the picture data, so a decoded pixel can be compared with a known colour.
 * Status calls from the sink collect in the fixture's m_status, which tests read to see whether
 * and how often an error was reported.
 */
#include "MediaFileProbe.h"
#include "TempDir.h"
#include "WMWriter.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The three vectors grow together, so one index in each describes the same call. Nothing is
// filtered, which lets a test count repeated reports.
struct StatusRecord : IWMStatusCallback {
    HRESULT OnStatus(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE, const unsigned char*, void* context) override
    {
        statuses.push_back(status);
        results.push_back(hr);
        contexts.push_back(context);
        return S_OK;
    }
    std::vector<WMT_STATUS> statuses;
    std::vector<HRESULT> results;
    std::vector<void*> contexts;
};

// A frame of one colour (0xRRGGBB) in the input's layout.
std::vector<uint8_t> SolidFrame(const WMInputFormat& format, uint32_t rgb)
{
    // Narrowing to uint8_t drops everything above the low byte, so 0xC02040 gives r = 0xC0, g =
    // 0x20, b = 0x40.
    const uint8_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The buffer starts zeroed, so bytes a layout does not set, such as the fourth one of an RGB32
    // pixel, stay 0.
    std::vector<uint8_t> frame(format.FrameBytes());
    const int pixels = format.width * format.height;
    switch (format.subtype) {
    case WMInputSubtype::RGB32:
        for (int i = 0; i < pixels; ++i) {
            frame[i * 4] = b;
            frame[i * 4 + 1] = g;
            frame[i * 4 + 2] = r;
        }
        break;
    // Pixels follow each other with no gap between rows. The RGB24 case is 64 wide, 192 bytes a
    // row, which already ends on a 4-byte boundary.
    case WMInputSubtype::RGB24:
        for (int i = 0; i < pixels; ++i) {
            frame[i * 3] = b;
            frame[i * 3 + 1] = g;
            frame[i * 3 + 2] = r;
        }
        break;
    case WMInputSubtype::RGB565: {
        // Keeps 5, 6 and 5 bits: 0xC02040 becomes 24, 8 and 8, the word 0xC108, stored low byte
        // first as 08 C1.
        const uint16_t word = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        for (int i = 0; i < pixels; ++i) {
            frame[i * 2] = word & 0xFF;
            frame[i * 2 + 1] = word >> 8;
        }
        break;
    }
    // rgb is not used here; the caller must put the colour into the format's palette itself.
    // Filling the whole buffer also covers odd widths, whatever the length of a row.
    case WMInputSubtype::RGB8:
        std::memset(frame.data(), 7, frame.size()); // the palette's entry 7 holds the colour
        break;
    case WMInputSubtype::YUY2: {
        // Integer RGB to YUV with luma offset 16 and chroma centred on 128. 0xC02040 gives y = 88,
        // u = 119, v = 196. The components promote to int, so the negative terms do not wrap.
        const int y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
        const int u = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
        const int v = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
        // Four bytes carry two pixels that share one u and v, hence half as many turns as pixels;
        // the width has to be even.
        for (int i = 0; i < pixels / 2; ++i) {
            frame[i * 4] = static_cast<uint8_t>(y);
            frame[i * 4 + 1] = static_cast<uint8_t>(u);
            frame[i * 4 + 2] = static_cast<uint8_t>(y);
            frame[i * 4 + 3] = static_cast<uint8_t>(v);
        }
        break;
    }
    default:
        break;
    }
    return frame;
}

// Sample times count units of 100 ns, so frames at 10 fps lie 1,000,000 apart.
constexpr int64_t kSecond = 10000000;

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value; after
// a failure the profile is still returned. Video is added before audio, which is why the tests
// write pictures to input 0 and sound to input 1.
WMProfile VideoProfile(int width, int height, int fps, bool withAudio, int bitrate = 1000000, bool vbr = false)
{
    WMProfile profile;
    profile.SetName("test");
    EXPECT_EQ(profile.AddVideoStream(1, "video0", bitrate, vbr, 100, width, height, fps, 8 * kSecond), S_OK);
    if (withAudio)
        EXPECT_EQ(profile.AddAudioStream(2, "audio0", 16000, 1), S_OK);
    return profile;
}

class WMWriterTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) { return m_dir.File(name).string(); }

    // Sets up profile, inputs and sink and begins writing.
    HRESULT Begin(WMWriter& writer, WMWriterFileSink& sink, const WMProfile& profile,
                  const std::vector<WMInputFormat>& inputs, const std::string& path)
    {
        // Each step runs only if those before it succeeded, so the HRESULT returned is that of the
        // first failure.
        HRESULT hr = writer.SetProfile(profile);
        // The position in the vector is the input number, so formats must be listed in the order
        // of the profile's streams.
        for (uint32_t i = 0; SUCCEEDED(hr) && i < inputs.size(); ++i)
            hr = writer.SetInputProps(i, inputs[i]);
        if (SUCCEEDED(hr))
            hr = sink.SetUnbufferedIO(true);
        if (SUCCEEDED(hr))
            hr = sink.Open(path);
        // The second argument is the context that comes back in OnStatus; the full-device test
        // compares it with this address. Registered before writing begins, so an early error is
        // recorded too.
        sink.RegisterCallback(&m_status, &m_status);
        if (SUCCEEDED(hr))
            hr = writer.AddSink(&sink);
        return SUCCEEDED(hr) ? writer.BeginWriting() : hr;
    }

    // Copies the bytes into a newly allocated sample that is freed on return. A failed allocation
    // is returned like a failed write, so callers check one result.
    HRESULT Write(WMWriter& writer, uint32_t input, int64_t time, const std::vector<uint8_t>& bytes)
    {
        std::unique_ptr<WMSampleBuffer> sample;
        HRESULT hr = writer.AllocateSample(static_cast<uint32_t>(bytes.size()), sample);
        if (FAILED(hr))
            return hr;
        std::memcpy(sample->Buffer(), bytes.data(), bytes.size());
        return writer.WriteSample(input, static_cast<uint64_t>(time), WM_SF_CLEANPOINT, *sample);
    }

    TempDir m_dir {"wmwriter-test-"};
    // Sinks hold a pointer to this. They are locals of the test bodies and so are gone before the
    // fixture is destroyed.
    StatusRecord m_status;
};

// Both checks are EXPECT, so a decode error does not hide the playback result.
void ExpectPlays(const std::string& path)
{
    EXPECT_EQ(MediaFileProbe::DecodeErrors(path), "");
    EXPECT_EQ(MediaFileProbe::PlayExitCode(path), 0);
}

struct InputCase {
    const char* name;
    WMInputSubtype subtype;
    int width, height; // the input's size; the file has it rounded down to even
};

// The odd sizes must come out as 64x48 and 66x34. YUY2 has no odd case because an odd width is
// expected to be refused.
constexpr InputCase kInputCases[] = {
    {"RGB32", WMInputSubtype::RGB32, 64, 48},
    {"RGB24", WMInputSubtype::RGB24, 64, 48},
    {"RGB565", WMInputSubtype::RGB565, 64, 48},
    {"RGB8", WMInputSubtype::RGB8, 64, 48},
    {"YUY2", WMInputSubtype::YUY2, 64, 48},
    {"RGB32OddSize", WMInputSubtype::RGB32, 65, 49},
    {"RGB8OddSize", WMInputSubtype::RGB8, 67, 35},
};

class WMWriterInputTest : public WMWriterTest, public ::testing::WithParamInterface<InputCase>
{
};

TEST_P(WMWriterInputTest, TenFramesAtTenFpsPlayAsOneSecondOfTheirColour)
{
    const InputCase& c = GetParam();
    // Clearing the lowest bit rounds down to even: 65 becomes 64, 35 becomes 34.
    const int width = c.width & ~1, height = c.height & ~1;
    WMInputFormat input = WMInputFormat::Video(c.subtype, c.width, c.height);
    constexpr uint32_t kColour = 0xC02040;
    // Must be set before Begin passes the format to the writer. Only the RGB8 case draws from it.
    input.palette[7] = kColour;
    WMWriter writer;
    WMWriterFileSink sink;
    const std::string path = Path("frames.wmv");
    ASSERT_EQ(Begin(writer, sink, VideoProfile(c.width, c.height, 10, false), {input}, path), S_OK);
    const std::vector<uint8_t> frame = SolidFrame(input, kColour);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Write(writer, 0, i * kSecond / 10, frame), S_OK) << i;
    ASSERT_EQ(writer.EndWriting(), S_OK);
    // A normal run, EndWriting included, makes no status call.
    EXPECT_TRUE(m_status.statuses.empty());

    const ProbedFile file = MediaFileProbe::Probe(path);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.formatName, "asf");
    const ProbedStream* video = file.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codecName, "wmv1");
    EXPECT_EQ(video->width, width);
    EXPECT_EQ(video->height, height);
    EXPECT_EQ(video->frameRate, "10/1");
    EXPECT_EQ(video->frames, 10);
    // The last frame starts at 0.9 s and lasts 0.1 s.
    EXPECT_NEAR(video->duration, 1.0, 0.001);
    ExpectPlays(path);

    // Index 9 is the last frame, so the colour must survive to the end of the file.
    const std::vector<uint8_t> rgb = MediaFileProbe::FrameRgb(path, 9, width, height);
    ASSERT_FALSE(rgb.empty());
    // Byte offset of the middle pixel: for 64x48, (24 * 64 + 32) * 3 = 4704.
    const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
    // The codec is lossy, hence the margin of 12. Red and blue differ by 128, so swapped channels
    // would still fail.
    EXPECT_NEAR(rgb[centre], 0xC0, 12);
    EXPECT_NEAR(rgb[centre + 1], 0x20, 12);
    EXPECT_NEAR(rgb[centre + 2], 0x40, 12);
}

INSTANTIATE_TEST_SUITE_P(Formats, WMWriterInputTest, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WMWriterTest, RefusesInputFormatsTheStreamsCannotTake)
{
    WMWriter writer;
    ASSERT_EQ(writer.SetProfile(VideoProfile(64, 48, 10, true)), S_OK);
    ASSERT_EQ(writer.GetInputCount(), 2u);
    struct Case {
        const char* name;
        uint32_t input;
        WMInputFormat format;
        HRESULT expected;
    };
    // One writer takes all cases in turn, with the valid formats last, so earlier refusals must
    // not spoil a later good call. An input number out of range has its own error code, apart from
    // the one for a bad format.
    const Case cases[] = {
        {"video as PCM", 0, WMInputFormat::Pcm(16000, 1, 16), NS_E_INVALID_INPUT_FORMAT},
        {"no subtype", 0, WMInputFormat::Video(WMInputSubtype::Unset, 64, 48), NS_E_INVALID_INPUT_FORMAT},
        {"YUY2 of odd width", 0, WMInputFormat::Video(WMInputSubtype::YUY2, 63, 48), NS_E_INVALID_INPUT_FORMAT},
        {"frame of another size", 0, WMInputFormat::Video(WMInputSubtype::RGB32, 128, 48), NS_E_INVALID_INPUT_FORMAT},
        {"8-bit PCM", 1, WMInputFormat::Pcm(16000, 1, 8), NS_E_INVALID_INPUT_FORMAT},
        {"44.1 kHz", 1, WMInputFormat::Pcm(44100, 1, 16), NS_E_INVALID_INPUT_FORMAT},
        {"stereo", 1, WMInputFormat::Pcm(16000, 2, 16), NS_E_INVALID_INPUT_FORMAT},
        {"audio as RGB32", 1, WMInputFormat::Video(WMInputSubtype::RGB32, 64, 48), NS_E_INVALID_INPUT_FORMAT},
        {"no such input", 2, WMInputFormat::Pcm(16000, 1, 16), E_INVALIDARG},
        {"RGB565", 0, WMInputFormat::Video(WMInputSubtype::RGB565, 64, 48), S_OK},
        {"PCM 16 kHz mono", 1, WMInputFormat::Pcm(16000, 1, 16), S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writer.SetInputProps(c.input, c.format), c.expected) << c.name;
}

TEST_F(WMWriterTest, ProfileRefusesSizesAndRatesTheCodecCannotTake)
{
    struct Case {
        const char* name;
        int width, height, fps;
        HRESULT expected;
    };
    // Rounding explains the edges: 3 becomes 2 and is accepted, while 1 would become 0 and is
    // refused.
    const Case cases[] = {
        {"ordinary", 1280, 720, 30, S_OK},
        {"odd size rounds down", 3, 3, 10, S_OK},
        {"one pixel wide", 1, 100, 10, E_INVALIDARG},
        {"empty", 0, 0, 10, E_INVALIDARG},
        {"too large", 10000, 100, 10, E_INVALIDARG},
        {"no frames", 64, 48, 0, E_INVALIDARG},
        {"over 100 fps", 64, 48, 101, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        // A new profile for each case keeps stream number 1 free; a number already taken is itself
        // refused, as the last check below shows.
        WMProfile profile;
        EXPECT_EQ(profile.AddVideoStream(1, "video0", 1000000, false, 100, c.width, c.height, c.fps, 8 * kSecond),
                  c.expected)
            << c.name;
    }
    WMProfile odd;
    ASSERT_EQ(odd.AddVideoStream(1, "video0", 1000000, false, 100, 65, 49, 10, 8 * kSecond), S_OK);
    EXPECT_EQ(odd.Streams()[0].width, 64);
    EXPECT_EQ(odd.Streams()[0].height, 48);
    EXPECT_EQ(odd.AddAudioStream(1, "audio0", 16000, 1), E_INVALIDARG) << "stream number taken";
}

TEST_F(WMWriterTest, SoundAndVideoTogetherPlayAsWmav2AtSixteenKilohertzMono)
{
    WMWriter writer;
    WMWriterFileSink sink;
    const std::string path = Path("av.wmv");
    const WMInputFormat video = WMInputFormat::Video(WMInputSubtype::YUY2, 160, 120);
    ASSERT_EQ(Begin(writer, sink, VideoProfile(160, 120, 10, true), {video, WMInputFormat::Pcm(16000, 1, 16)}, path),
              S_OK);
    const std::vector<uint8_t> frame = SolidFrame(video, 0x808080);
    // 2 s: a frame every 100 ms, and 100 ms of a 440 Hz tone in each sound sample.
    int sampleIndex = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Write(writer, 0, i * kSecond / 10, frame), S_OK);
        // 100 ms at 16,000 samples a second is 1600 samples of 2 bytes.
        std::vector<uint8_t> pcm(3200);
        for (int s = 0; s < 1600; ++s, ++sampleIndex) {
            const auto value = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * sampleIndex / 16000.0));
            // Copied bytewise because the buffer holds uint8_t; the sample keeps the machine's
            // byte order.
            std::memcpy(&pcm[s * 2], &value, 2);
        }
        ASSERT_EQ(Write(writer, 1, i * kSecond / 10, pcm), S_OK);
    }
    ASSERT_EQ(writer.EndWriting(), S_OK);

    const ProbedFile file = MediaFileProbe::Probe(path);
    ASSERT_TRUE(file.ok) << file.error;
    const ProbedStream* audio = file.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codecName, "wmav2");
    EXPECT_EQ(audio->sampleRate, 16000);
    EXPECT_EQ(audio->channels, 1);
    const std::vector<double> audioTimes = MediaFileProbe::PacketTimes(path, "audio");
    ASSERT_FALSE(audioTimes.empty());
    // The last codec frame (32 ms) starts before 2 s and ends within one frame after it.
    EXPECT_GT(audioTimes.back(), 2.0 - 0.1);
    EXPECT_LT(audioTimes.back(), 2.0);
    EXPECT_EQ(file.Find("video")->frames, 20);
    ExpectPlays(path);
}

TEST_F(WMWriterTest, KeyFramesComeAtLeastEveryEightSeconds)
{
    WMWriter writer;
    WMWriterFileSink sink;
    const std::string path = Path("long.wmv");
    const WMInputFormat input = WMInputFormat::Video(WMInputSubtype::RGB32, 32, 32);
    ASSERT_EQ(Begin(writer, sink, VideoProfile(32, 32, 10, false), {input}, path), S_OK);
    const std::vector<uint8_t> frame = SolidFrame(input, 0x102030);
    // 200 frames at 10 fps put the last one at 19.9 s, long enough to need several key frames.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Write(writer, 0, i * kSecond / 10, frame), S_OK);
    ASSERT_EQ(writer.EndWriting(), S_OK);
    const std::vector<double> keys = MediaFileProbe::KeyFrameTimes(path);
    ASSERT_FALSE(keys.empty());
    EXPECT_NEAR(keys.front(), 0.0, 0.001);
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE(keys[i] - keys[i - 1], 8.0 + 0.001);
    // The loop compares only neighbouring key frames and does nothing if there is just one. This
    // bounds the tail: the last key frame must come at 11.9 s or later.
    EXPECT_GE(keys.back(), 19.9 - 8.0);
}

TEST_F(WMWriterTest, AFullDeviceReportsWMTErrorOnceAndEndsCleanly)
{
    WMWriter writer;
    WMWriterFileSink sink;
    const WMInputFormat input = WMInputFormat::Video(WMInputSubtype::RGB32, 64, 48);
    // On Linux this device opens normally but fails each write for lack of space, so Begin
    // succeeds and the error first shows in Write.
    ASSERT_EQ(Begin(writer, sink, VideoProfile(64, 48, 10, false), {input}, "/dev/full"), S_OK);
    const std::vector<uint8_t> frame = SolidFrame(input, 0x102030);
    HRESULT first = Write(writer, 0, 0, frame);
    EXPECT_EQ(first, HRESULT_DISK_FULL);
    // Fatal on a mismatch, because the next lines index element 0.
    ASSERT_EQ(m_status.statuses.size(), 1u);
    EXPECT_EQ(m_status.statuses[0], WMT_ERROR);
    EXPECT_EQ(m_status.results[0], HRESULT_DISK_FULL);
    EXPECT_EQ(m_status.contexts[0], &m_status);
    // The failure sticks: later calls return the same code without another status call.
    EXPECT_EQ(Write(writer, 0, kSecond / 10, frame), HRESULT_DISK_FULL);
    EXPECT_EQ(writer.EndWriting(), HRESULT_DISK_FULL);
    EXPECT_EQ(m_status.statuses.size(), 1u) << "reported once";
}

TEST_F(WMWriterTest, AFileThatCannotBeCreatedFailsToOpen)
{
    WMWriterFileSink sink;
    // The parent folder does not exist, and Open is expected to fail rather than create it.
    EXPECT_EQ(sink.Open(Path("no-such-folder/file.wmv")), NS_E_FILE_OPEN_FAILED);
    WMWriter writer;
    ASSERT_EQ(writer.SetProfile(VideoProfile(64, 48, 10, false)), S_OK);
    // A sink without an open file is refused, which leaves the writer with no sink, so
    // BeginWriting fails as well.
    EXPECT_EQ(writer.AddSink(&sink), E_INVALIDARG);
    EXPECT_EQ(writer.BeginWriting(), NS_E_INVALID_REQUEST);
}

TEST_F(WMWriterTest, ConstantRateOrConstantQualityAsTheProfileSays)
{
    struct Case {
        const char* name;
        int bitrate;
        bool vbr;
    };
    // At 10 fps, 6 Mbit/s allows 75,000 bytes a frame, while a raw 64x48 RGB32 frame has only
    // 12,288. The file must still decode although the rate cannot be filled. Writer and sink live
    // inside the loop, so the first pair is gone before the same path is opened again.
    for (const Case& c : {Case {"6 Mbit/s constant", 6000000, false}, Case {"quality 100", 1000000, true}}) {
        WMWriter writer;
        WMWriterFileSink sink;
        const std::string path = Path("rate.wmv");
        const WMInputFormat input = WMInputFormat::Video(WMInputSubtype::RGB32, 64, 48);
        ASSERT_EQ(Begin(writer, sink, VideoProfile(64, 48, 10, false, c.bitrate, c.vbr), {input}, path), S_OK)
            << c.name;
        const std::vector<uint8_t> frame = SolidFrame(input, 0x102030);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Write(writer, 0, i * kSecond / 10, frame), S_OK);
        EXPECT_EQ(writer.EndWriting(), S_OK);
        ExpectPlays(path);
    }
}

TEST_F(WMWriterTest, SamplesOutsideWritingAreRefused)
{
    WMWriter writer;
    WMSampleBuffer sample(16);
    // Without BeginWriting, both WriteSample and EndWriting are invalid requests.
    EXPECT_EQ(writer.WriteSample(0, 0, 0, sample), NS_E_INVALID_REQUEST);
    EXPECT_EQ(writer.EndWriting(), NS_E_INVALID_REQUEST);
    // The buffer was made for 16 bytes, so a length of 17 is rejected.
    EXPECT_FALSE(sample.SetLength(17));
}

} // namespace

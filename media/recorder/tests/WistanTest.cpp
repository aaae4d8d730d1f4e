/*
 * Tests the recorder library from outside: a test starts a recording through the device, feeds it
 * frames, sound or capture ticks, stops it, and then reads the finished file back with
 * MediaFileProbe. The device is shared by the whole process, so WistanTest restores the seams and
 * stops the recording after each test. WistanScreenTest adds a private X server and manual
 * capture, which makes the number of captured frames exact. Statuses reach the test through
 * RecordStatusLog: -1 for low disk space, -2 for a failed write.
 */
#include <gtest/gtest.h>

#include "DynamicExports.h"
#include "MediaFileProbe.h"
#include "TempDir.h"
#include "WistanLibrary.h"
#include "TestScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

constexpr int kTickTimeoutMs = 20000;

// Widens byte by byte without decoding, so it suits ASCII paths only.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Stands in for the disk reading, so the real free space of the machine cannot stop a recording.
long long Plenty(const char*)
{
    return 1000000000000LL;
}

// A reading far enough below the recorder's limit to make it stop.
long long NearlyFull(const char*)
{
    return 1000;
}

// Requires both a decode without error messages and a player run that exits with 0.
void ExpectPlays(const std::string& path)
{
    EXPECT_EQ(MediaFileProbe::DecodeErrors(path), "") << path;
    EXPECT_EQ(MediaFileProbe::PlayExitCode(path), 0) << path;
}

// Frames and length of the video; the length is the last frame's time plus
// one period (the container's stream duration includes the sound).
void ExpectVideo(const std::string& path, int width, int height, int frames, double duration, double period = 0.1)
{
    const ProbedFile file = MediaFileProbe::Probe(path);
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.formatName, "asf");
    const ProbedStream* video = file.Find("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codecName, "wmv1");
    EXPECT_EQ(video->width, width);
    EXPECT_EQ(video->height, height);
    EXPECT_EQ(video->frames, frames);
    const std::vector<double> times = MediaFileProbe::PacketTimes(path, "video");
    // Guards front() and back() below, provided that callers expect at least one frame.
    ASSERT_EQ(times.size(), static_cast<size_t>(frames));
    EXPECT_NEAR(times.front(), 0.0, 0.0011);
    // Ten frames at 10 fps start at 0.0 and end with one at 0.9, and 0.9 + 0.1 gives a duration of
    // 1.0. The tolerance allows for times stored in whole milliseconds.
    EXPECT_NEAR(times.back() + period, duration, 0.0011);
}

// Checks the format of the sound stream only, not its length or content.
void ExpectSound(const ProbedFile& file)
{
    const ProbedStream* audio = file.Find("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->codecName, "wmav2");
    EXPECT_EQ(audio->sampleRate, 16000);
    EXPECT_EQ(audio->channels, 1);
}

// Gives each test a temporary output folder, a status log and the device in a known state.
class WistanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here leaves m_device null, which is why TearDown checks both the device and
        // the library.
        ASSERT_TRUE(m_library.Loaded()) << m_library.Error();
        m_device = m_library.CreateRecordDevice();
        ASSERT_NE(m_device, nullptr);
        m_library.SetFreeSpace(Plenty);
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so a recording ends before the log and the folder it
        // was given are destroyed.
        if (m_device)
            m_device->StopRecord();
        if (m_library.Loaded()) {
            // The overrides outlive the fixture in the loaded library; left set, they would carry
            // over into the next test.
            m_library.SetFreeSpace(nullptr);
            m_library.SetManualCapture(0);
        }
    }
    std::string Path(const std::string& name) const { return m_dir.File(name).string(); }
    std::wstring Dir() const { return Wide(m_dir.Path().string()); }

    WistanLibrary m_library;
    IRecordDevice* m_device = nullptr;
    TempDir m_dir {"wistan-test-"};
    RecordStatusLog m_log;
};

std::string BinaryFolder()
{
    const char* folder = std::getenv("TESSALY_BIN_DIR");
    return folder ? folder : ".";
}

TEST(WistanExports, TheShippedLibraryExportsCreateRecordDeviceAlone)
{
    std::string error;
    const std::string shipped = BinaryFolder() + "/libWistan.so";
    // Compares the whole list, so one extra exported symbol fails the test.
    EXPECT_EQ(DynamicExports(shipped, error), std::vector<std::string> {"CreateRecordDevice"});
    EXPECT_EQ(error, "");
    // The reader does see seams where they are: the test build keeps them.
    const std::vector<std::string> testBuild = DynamicExports(BinaryFolder() + "/libWistanTest.so", error);
    EXPECT_NE(std::find(testBuild.begin(), testBuild.end(), "WistanTestSetFreeSpace"), testBuild.end());
    EXPECT_EQ(error, "");

    void* library = dlopen(shipped.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Create = IRecordDevice* (*)();
    const auto create = reinterpret_cast<Create>(dlsym(library, "CreateRecordDevice"));
    ASSERT_NE(create, nullptr);
    IRecordDevice* device = create();
    ASSERT_NE(device, nullptr);
    // A second call returns the same device instead of making another.
    EXPECT_EQ(create(), device);
    EXPECT_EQ(device->PushVideo(nullptr, 0, 0, 0, 0, 0), 0);
    // Kept loaded: the device belongs to the library for the process's life.
}

// With no recording, pushes and repeated stops still return 0 and report no status.
TEST_F(WistanTest, OneDeviceAndPushesWithoutARecordingDoNothing)
{
    EXPECT_EQ(m_library.CreateRecordDevice(), m_device);
    const std::vector<uint8_t> bytes(320 * 120 * 2);
    EXPECT_EQ(m_device->PushAudio(bytes.data(), 320), 0);
    EXPECT_EQ(m_device->PushVideo(bytes.data(), static_cast<int>(bytes.size()), 0, 0, 0, 0), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);
    EXPECT_TRUE(m_log.Statuses().empty());
}

TEST_F(WistanTest, PushedFramesAndSoundPlayAtTheirSizeRateAndLength)
{
    constexpr int kWidth = 160, kHeight = 120;
    ASSERT_EQ(m_device->StartRecord(Dir(), L"pushed.wmv", &m_log, kWidth, kHeight), 0);
    // A start during a recording reports success but changes nothing: the file checked below still
    // has the first size, 160 x 120.
    EXPECT_EQ(m_device->StartRecord(Dir(), L"pushed.wmv", &m_log, 320, 240), 0) << "already running";
    std::vector<uint8_t> frame(kWidth * kHeight * 2);
    for (size_t i = 0; i < frame.size(); i += 2) {
        // YUY2 stores two bytes per pixel, luma and chroma in turn; chroma at 128 is neutral, so
        // the picture is plain grey.
        frame[i] = 100; // Y
        frame[i + 1] = 128; // U or V
    }
    std::vector<uint8_t> packet(320, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 1, 2, 3, 4), 0);
        // Frames of another size are dropped.
        m_device->PushVideo(frame.data(), static_cast<int>(frame.size()) - 2, 0, 0, 0, 0);
        // Ten packets of 320 bytes are 3200 bytes, which last 100 ms at 16000 samples of two bytes
        // per second.
        for (int p = 0; p < 10; ++p) // 100 ms of sound at 10 fps: one sound sample
            EXPECT_EQ(m_device->PushAudio(packet.data(), 320), 0);
        // Waiting for the writer each round keeps the queue short, so no frame is re-timed and the
        // file holds exactly ten.
        ASSERT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    }
    EXPECT_EQ(m_library.RetimedFrames(), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);

    const std::string path = Path("pushed.wmv");
    ExpectVideo(path, kWidth, kHeight, 10, 1.0);
    const ProbedFile file = MediaFileProbe::Probe(path);
    EXPECT_EQ(file.Find("video")->frameRate, "10/1");
    ExpectSound(file);
    const std::vector<double> sound = MediaFileProbe::PacketTimes(path, "audio");
    ASSERT_FALSE(sound.empty());
    // The tolerance of 70 ms covers about two codec frames of 32 ms, as the last packet's time is
    // its start and not its end.
    EXPECT_NEAR(sound.back(), 1.0, 0.07);
    ExpectPlays(path);
    EXPECT_TRUE(m_log.Statuses().empty());
}

TEST_F(WistanTest, SoundWaitingForAWholeSampleAtTheStopIsWritten)
{
    constexpr int kWidth = 160, kHeight = 120;
    ASSERT_EQ(m_device->StartRecord(Dir(), L"tail.wmv", &m_log, kWidth, kHeight), 0);
    const std::vector<uint8_t> frame(kWidth * kHeight * 2, 128);
    const std::vector<uint8_t> packet(320, 0);
    for (int i = 0; i < 10; ++i) {
        // Nothing drains the queue between these frames, so some may be re-timed; the test looks
        // at the sound alone.
        m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
        for (int p = 0; p < 10; ++p)
            m_device->PushAudio(packet.data(), 320);
    }
    // 50 ms more: half a sound sample at 10 fps, and an odd byte count.
    for (int p = 0; p < 5; ++p)
        m_device->PushAudio(packet.data(), 320);
    // Seven bytes are less than a packet and end in the middle of a two-byte sample; the stop must
    // cope with them.
    m_device->PushAudio(packet.data(), 7);
    ASSERT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);

    const std::string path = Path("tail.wmv");
    const std::vector<double> sound = MediaFileProbe::PacketTimes(path, "audio");
    ASSERT_FALSE(sound.empty());
    // 1.05 s of sound in 32 ms codec frames, the last one padded: it ends at 1.056 s.
    EXPECT_NEAR(sound.back() + 0.032, 1.056, 0.0011);
    ExpectPlays(path);
}

// Each refused start returns 1. They run one after another on the same device, so a half-started
// recording left by one would disturb the next.
TEST_F(WistanTest, APushedRecordingRefusesSizesTheCodecCannotTakeAndARetryStarts)
{
    EXPECT_EQ(m_device->StartRecord(Dir(), L"a.wmv", &m_log, 1, 120), 1);
    EXPECT_EQ(m_device->StartRecord(Dir(), L"a.wmv", &m_log, 161, 120), 1) << "YUY2 needs an even width";
    EXPECT_EQ(m_device->StartRecord(Dir(), L"a.wmv", &m_log, 0, 0), 1);
    EXPECT_EQ(m_device->StartRecord(Dir() + L"/missing", L"a.wmv", &m_log, 160, 120), 1);
    // Each failed start left nothing behind: this one really starts.
    ASSERT_EQ(m_device->StartRecord(Dir(), L"a.wmv", &m_log, 160, 120), 0);
    std::vector<uint8_t> frame(160 * 120 * 2, 128);
    m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
    ASSERT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    m_device->StopRecord();
    // A single frame still has a length: 0.0 plus one period of 0.1 s.
    ExpectVideo(Path("a.wmv"), 160, 120, 1, 0.1);
}

TEST_F(WistanTest, AFailingWriteStopsWithMinusTwoOnceWithANullCallbackSafe)
{
    // No screen needed: pushed frames into the device that is always full.
    ASSERT_EQ(m_device->StartRecord(L"/dev", L"full", &m_log, 160, 120), 0);
    std::vector<uint8_t> frame(160 * 120 * 2, 128);
    m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
    ASSERT_TRUE(m_log.WaitFor(1));
    // Pushes after the failure must be swallowed without a second status.
    for (int i = 0; i < 3; ++i)
        m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
    // The queue has to empty even though nothing can be written any more, or the wait would time
    // out.
    EXPECT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);
    EXPECT_EQ(m_log.Statuses(), std::vector<int> {-2});

    // Without a callback the stop is silent.
    ASSERT_EQ(m_device->StartRecord(L"/dev", L"full", nullptr, 160, 120), 0);
    m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
    EXPECT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);

    // The next recording starts clean and records.
    ASSERT_EQ(m_device->StartRecord(Dir(), L"after.wmv", &m_log, 160, 120), 0);
    for (int i = 0; i < 2; ++i) {
        m_device->PushVideo(frame.data(), static_cast<int>(frame.size()), 0, 0, 0, 0);
        ASSERT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    }
    m_device->StopRecord();
    ExpectVideo(Path("after.wmv"), 160, 120, 2, 0.2);
    // The log is shared by all three recordings, so the single -2 shows that neither the one
    // without a callback nor the good one added a status.
    EXPECT_EQ(m_log.Statuses(), std::vector<int> {-2});
}

// Screen recordings, each on a private Xvfb, captured on explicit ticks.
struct ScreenCase {
    const char* name;
    int depth;
    bool withAudio;
};

// Both TEST_P and TEST_F tests use this fixture. Only the TEST_P ones have a parameter, so
// StartScreen takes the depth as an argument instead of calling GetParam.
class WistanScreenTest : public WistanTest, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    // Call it before starting a recording: it points DISPLAY at the private server, and manual
    // capture affects only recorders started afterwards.
    void StartScreen(int depth)
    {
        ASSERT_TRUE(m_xvfb.Start(320, 240, depth));
        m_xvfb.screen.Fill(0, 0, 320, 240, 0x000000);
        // The red square covers 20 to 79 across and 20 to 59 down on a black screen.
        m_xvfb.screen.Fill(20, 20, 60, 40, 0xFF0000);
        // The cursor stays out of the pictures the tests look at.
        m_xvfb.screen.SetCursor(4, 4, 0, 0, 0xFFFFFF, true);
        m_library.SetManualCapture(1);
    }
    // Captures count frames and then waits until the writer has taken them, so the file's content
    // is settled when it returns. A failed assertion here leaves only this helper; the calling
    // test goes on.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_GE(m_library.CaptureTick(kTickTimeoutMs), 1) << i;
        ASSERT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    }
    TestScreen m_xvfb;
};

TEST_P(WistanScreenTest, TenTicksAtTenFpsMakeOneSecondOfTheScreen)
{
    const ScreenCase& c = GetParam();
    StartScreen(c.depth);
    // The rectangle 10,10 to 330,250 reaches past the 320 x 240 screen, which leaves 320 - 10 =
    // 310 by 240 - 10 = 230.
    ASSERT_EQ(m_device->StartScreenRecord(10, 10, 330, 250, 10, 6, 0, Dir(), L"screen.wmv", &m_log, c.withAudio), 0);
    Ticks(10);
    EXPECT_EQ(m_library.RetimedFrames(), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);

    const std::string path = Path("screen.wmv");
    // Cut at the screen's right and bottom edges: 310 x 230.
    ExpectVideo(path, 310, 230, 10, 1.0);
    const ProbedFile file = MediaFileProbe::Probe(path);
    // No sound is pushed in this test, so with sound on it is the presence and format of the
    // stream that count.
    if (c.withAudio)
        ExpectSound(file);
    else
        EXPECT_EQ(file.Find("audio"), nullptr);
    ExpectPlays(path);
    // Index 9 is the last of the ten frames.
    const std::vector<uint8_t> rgb = MediaFileProbe::FrameRgb(path, 9, 310, 230);
    ASSERT_FALSE(rgb.empty());
    // Finds a pixel in packed rows of 310 pixels with three bytes each, red first.
    auto at = [&](int x, int y) { return &rgb[(static_cast<size_t>(y) * 310 + x) * 3]; };
    // Picture point 40, 25 is screen point 50, 35, inside the square; 200, 150 is 210, 160, on the
    // black part. The limits are loose because the codec is lossy and the low depths hold fewer
    // colours.
    EXPECT_GT(at(40, 25)[0], 200) << "red square";
    EXPECT_LT(at(40, 25)[1], 50);
    EXPECT_LT(at(200, 150)[0], 30) << "black";
    EXPECT_TRUE(m_log.Statuses().empty());
}

TEST_F(WistanScreenTest, TicksTheClockSkippedKeepThePicturesInStepWithTime)
{
    StartScreen(24);
    ASSERT_EQ(m_device->StartScreenRecord(0, 0, 320, 240, 10, 6, 0, Dir(), L"skipped.wmv", &m_log, 0), 0);
    Ticks(2);
    // Acts as if the capture clock had missed three periods. Frames go out at 0.0 and 0.1, the
    // times 0.2, 0.3 and 0.4 stay empty, and the next two land on 0.5 and 0.6. Without the skip
    // the video would run 0.3 s short.
    m_library.SkipTicks(3);
    Ticks(2);
    EXPECT_EQ(m_device->StopRecord(), 0);
    const std::string path = Path("skipped.wmv");
    const std::vector<double> times = MediaFileProbe::PacketTimes(path, "video");
    ASSERT_EQ(times.size(), 4u);
    const double expected[] = {0.0, 0.1, 0.5, 0.6};
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], 0.0011) << i;
    ExpectPlays(path);
}

INSTANTIATE_TEST_SUITE_P(Depths, WistanScreenTest,
                         ::testing::Values(ScreenCase {"Depth24", 24, false}, ScreenCase {"Depth16", 16, false},
                                           ScreenCase {"Depth8", 8, false}, ScreenCase {"Depth24WithSound", 24, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bad rates and rectangles with no area on the screen are refused with 1, with and without sound.
// The rectangle from 400 to 500 lies wholly to the right of the 320 pixel wide screen, so clamping
// leaves nothing.
TEST_F(WistanScreenTest, ScreenStartsRefuseBadRatesAndEmptyRectangles)
{
    StartScreen(24);
    struct Case {
        const char* name;
        int left, top, right, bottom, fps;
        bool withAudio;
    };
    const Case cases[] = {
        {"0 fps", 0, 0, 100, 100, 0, false},
        {"101 fps", 0, 0, 100, 100, 101, true},
        {"empty after clamping", 400, 0, 500, 100, 10, false},
        {"empty", 50, 50, 50, 80, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_device->StartScreenRecord(c.left, c.top, c.right, c.bottom, c.fps, 6, 0, Dir(), L"r.wmv", &m_log,
                                              c.withAudio),
                  1)
            << c.name;
    EXPECT_EQ(m_device->StartScreenRecord(0, 0, 100, 100, 10, 6, 0, Dir() + L"/missing", L"r.wmv", &m_log, false), 1);
    // Follows all the refusals on the same device, so it fails if one of them left a recording
    // behind.
    ASSERT_EQ(m_device->StartScreenRecord(0, 0, 100, 100, 10, 6, 0, Dir(), L"r.wmv", &m_log, false), 0);
    Ticks(2);
    m_device->StopRecord();
    ExpectVideo(Path("r.wmv"), 100, 100, 2, 0.2);
}

TEST_F(WistanScreenTest, ASecondStartWithSoundKeepsTheFirstRecording)
{
    StartScreen(24);
    ASSERT_EQ(m_device->StartScreenRecord(0, 0, 200, 100, 10, 12, 0, Dir(), L"first.wmv", &m_log, true), 0);
    Ticks(3);
    // Size, rate, quality and name all differ from the first start, so taking over one of them
    // would show in the file or as a second one.
    EXPECT_EQ(m_device->StartScreenRecord(0, 0, 100, 50, 25, 6, 0, Dir(), L"second.wmv", &m_log, true), 0);
    Ticks(2);
    m_device->StopRecord();
    // 3 + 2 ticks go into the first file: five frames at its own 10 fps make 0.5 s.
    ExpectVideo(Path("first.wmv"), 200, 100, 5, 0.5);
    EXPECT_FALSE(std::filesystem::exists(Path("second.wmv")));
}

// Running low on space ends the recording in good order: the file is finished and playable, and
// what was captured before the stop is kept.
TEST_F(WistanScreenTest, FreeSpaceBelowTheLimitStopsWithMinusOneAndTheFilePlays)
{
    StartScreen(24);
    ASSERT_EQ(m_device->StartScreenRecord(0, 0, 160, 120, 10, 6, 0, Dir(), L"low.wmv", &m_log, true), 0);
    std::vector<uint8_t> sound(3200, 0);
    for (int i = 0; i < 3; ++i) {
        // 3200 bytes are 100 ms of sound, the same length as the one frame captured by the tick.
        m_device->PushAudio(sound.data(), static_cast<int>(sound.size()));
        Ticks(1);
    }
    m_library.SetFreeSpace(NearlyFull);
    // No tick or push happens after the reading changes; the recorder has to notice the low space
    // by itself.
    ASSERT_TRUE(m_log.WaitFor(1));
    EXPECT_EQ(m_log.Statuses(), std::vector<int> {-1});
    // Later samples are ignored; the stop is reported once.
    m_device->PushAudio(sound.data(), static_cast<int>(sound.size()));
    // The tick still returns 1 after the stop, but its picture is not written: the file keeps
    // three frames.
    EXPECT_EQ(m_library.CaptureTick(kTickTimeoutMs), 1);
    EXPECT_EQ(m_device->StopRecord(), 0);
    EXPECT_EQ(m_log.Statuses(), std::vector<int> {-1});

    const std::string path = Path("low.wmv");
    ExpectVideo(path, 160, 120, 3, 0.3);
    const ProbedFile file = MediaFileProbe::Probe(path);
    ExpectSound(file);
    ExpectPlays(path);
}

// The same failing device as in the pushed recording, reached through screen capture. The free
// space reading stays at Plenty, so the stop comes from the write error and not from the space
// check.
TEST_F(WistanScreenTest, AFullDeviceStopsAScreenRecordingWithMinusTwoOnce)
{
    StartScreen(24);
    ASSERT_EQ(m_device->StartScreenRecord(0, 0, 160, 120, 10, 6, 0, L"/dev", L"full", &m_log, false), 0);
    EXPECT_EQ(m_library.CaptureTick(kTickTimeoutMs), 1);
    ASSERT_TRUE(m_log.WaitFor(1));
    // A tick after the failure must neither hang nor report -2 again.
    EXPECT_EQ(m_library.CaptureTick(kTickTimeoutMs), 1);
    EXPECT_EQ(m_library.WaitDrained(kTickTimeoutMs), 0);
    EXPECT_EQ(m_device->StopRecord(), 0);
    EXPECT_EQ(m_log.Statuses(), std::vector<int> {-2});
}

} // namespace

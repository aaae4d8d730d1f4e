#include "AlsaDeviceList.h"
#include "CMediaDevices.h"
#include "CRtmpAudioDevice.h"
#include "CRtmpVideoDevice.h"
#include "SpeakerTest.h"
#include "TestPatternCamera.h"
#include "V4l2CameraList.h"
#include "VideoSizeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Generous: only a hung worker should ever reach it.
constexpr auto kToneLimit = 20s;

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A folder for one test, removed with its contents on destruction, so it also goes away when a
// failed ASSERT leaves the test early.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/devices-test-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

// The built-in camera holds index 0 and has an empty path. The count is checked with "at least 1"
// because the machine running the test may have cameras of its own behind it. Indexes on either
// side of the list, -1 and the count itself, give an empty name.
TEST(VideoDeviceEnumeration, TestPatternIsAlwaysTheFirstCamera)
{
    CRtmpVideoDevice device;
    ASSERT_GE(device.GetCameraCount(), 1);
    EXPECT_EQ(device.GetCameraName(0), TestPatternCamera::kName);
    EXPECT_EQ(device.GetCameraPath(0), "");
    EXPECT_EQ(device.GetCameraList().front(), TestPatternCamera::kName);
    EXPECT_EQ(device.GetCurrentCameraName(), TestPatternCamera::kName);
    EXPECT_EQ(device.GetCameraName(-1), "");
    EXPECT_EQ(device.GetCameraName(device.GetCameraCount()), "");
}

TEST(VideoDeviceEnumeration, NodesThatAreNotCaptureDevicesAreLeftOut)
{
    // Regular files named like video nodes do not answer VIDIOC_QUERYCAP.
    TempFolder folder;
    // "video0" and "video12" pass the name check and fail when queried; "videox" and "video" are
    // dropped by name and never opened.
    for (const char* name : {"video0", "video12", "videox", "video"})
        std::ofstream(folder.Path() + "/" + name) << "not a device";
    EXPECT_TRUE(V4l2CameraList::Enumerate(folder.Path()).empty());
    EXPECT_TRUE(V4l2CameraList::Enumerate(folder.Path() + "/missing").empty());
    CRtmpVideoDevice device(folder.Path());
    // The one camera left is the built-in pattern, which does not come from the folder.
    EXPECT_EQ(device.GetCameraCount(), 1);
}

// Looks at the real /dev, so on a machine without cameras the loop body does not run and the test
// passes. The name can be required because QueryCapture falls back to the path when the driver
// gives an empty one.
TEST(VideoDeviceEnumeration, EveryListedV4l2CameraHasANodeAndAName)
{
    for (const V4l2Camera& camera : V4l2CameraList::Enumerate()) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(camera.path.rfind("/dev/video", 0), 0u) << camera.path;
        EXPECT_FALSE(camera.name.empty());
    }
}

// Two policies are checked here. Numbers on a scale are clamped: frame rate to 1 to 30, a negative
// bitrate to 0. Choices from a list are refused and the earlier one stays: the size table has ten
// entries, so index 9 is accepted while 10 and -1 are not.
TEST(VideoDeviceSettings, ValuesOutsideTheirRangeAreClampedOrRefused)
{
    CRtmpVideoDevice device;
    EXPECT_EQ(device.GetFrameRate(), 10);
    EXPECT_EQ(device.GetVideoSize(), kDefaultVideoSizeIndex);
    device.SetFrameRate(0);
    EXPECT_EQ(device.GetFrameRate(), 1);
    device.SetFrameRate(99);
    EXPECT_EQ(device.GetFrameRate(), 30);
    EXPECT_FALSE(device.SetVideoSize(10));
    EXPECT_FALSE(device.SetVideoSize(-1));
    EXPECT_EQ(device.GetVideoSize(), kDefaultVideoSizeIndex);
    EXPECT_TRUE(device.SetVideoSize(9));
    device.SetBitrate(-5);
    EXPECT_EQ(device.GetBitrate(), 0);
    EXPECT_FALSE(device.SelectCamera("no such camera"));
    EXPECT_EQ(device.GetCurrentCameraIndex(), 0);
    // The size kept per camera is separate from the current size: it still reads -1 although
    // SetVideoSize(9) succeeded above.
    EXPECT_EQ(device.GetCameraSizeValue(0), -1);
    EXPECT_TRUE(device.SetCameraSizeValue(4, 0));
    EXPECT_EQ(device.GetCameraSizeValue(0), 4);
    // The size comes first and the camera second; a camera index equal to the count is one past
    // the end.
    EXPECT_FALSE(device.SetCameraSizeValue(4, device.GetCameraCount()));
}

// From frame 7 to 8 the block moves from x = 28 to x = 32 and the counter's last four cells flip
// (0111 to 1000), so the bytes have to differ.
TEST(TestPattern, SameFrameNumberGivesTheSameBytes)
{
    const auto a = TestPatternCamera::Frame(320, 240, 7);
    const auto b = TestPatternCamera::Frame(320, 240, 7);
    ASSERT_EQ(a.size(), 320u * 240u * 3u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, TestPatternCamera::Frame(320, 240, 8)) << "the block walks from frame to frame";
}

// Samples single pixels whose colours can be worked out by hand. Row 239 lies in the counter strip
// (rows 210 to 239), so the black expected there is bit 0 of frame 0 and not the black bar. The
// two cases at frame 10 sit on either side of the block's left edge, which catches a shift of one
// pixel.
TEST(TestPattern, PixelsFollowTheBarsAndTheBlock)
{
    struct Case {
        int width, height;
        uint64_t frame;
        int x, y;
        uint8_t r, g, b;
    };
    // 320 wide: bars of 40 pixels; block 40 high, rows 100..139, starting at x = 4 * frame.
    constexpr Case kCases[] = {
        {320, 240, 0, 10, 0, 191, 191, 191},  // white bar
        {320, 240, 0, 50, 0, 191, 191, 0},    // yellow
        {320, 240, 0, 315, 239, 0, 0, 0},     // black, last pixel
        {320, 240, 0, 0, 100, 255, 255, 255}, // block at the left edge
        {320, 240, 10, 39, 120, 191, 191, 191}, // block moved on to x = 40
        {320, 240, 10, 40, 120, 255, 255, 255},
    };
    for (const Case& c : kCases) {
        const auto frame = TestPatternCamera::Frame(c.width, c.height, c.frame);
        // Three bytes a pixel and no row padding: x = 39, y = 120 starts at byte (120 * 320 + 39)
        // * 3 = 115317. The check below covers the last of the three bytes.
        const size_t at = (static_cast<size_t>(c.y) * c.width + c.x) * 3;
        ASSERT_LT(at + 2, frame.size());
        EXPECT_EQ(frame[at], c.r) << "x " << c.x << " y " << c.y << " frame " << c.frame;
        EXPECT_EQ(frame[at + 1], c.g);
        EXPECT_EQ(frame[at + 2], c.b);
    }
}

// Makes the round trip through Frame and ReadFrameNumber at cell widths of 10, 40 and 11 pixels.
// 0xABCD reads differently backwards, so a swapped bit order would show. 0x10002 needs more than
// 16 bits and has to come back as 2.
TEST(TestPattern, FrameNumberIsReadBackFromTheCounterStrip)
{
    for (const auto& [width, height] : {std::pair{160, 120}, std::pair{640, 480}, std::pair{176, 144}}) {
        for (uint64_t number : {0ull, 1ull, 0xABCDull, 0xFFFFull, 0x10002ull}) {
            const auto rgb = TestPatternCamera::Frame(width, height, number);
            std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
            // Frame gives separate R, G, B bytes while ReadFrameNumber takes 0xAARRGGBB words, so
            // each triple is packed with full alpha.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
            EXPECT_EQ(TestPatternCamera::ReadFrameNumber(pixels.data(), width, height, width * 4), int64_t(number & 0xFFFF))
                << width << "x" << height << " frame " << number;
        }
    }
    // 2 x 2 is below the smallest readable picture, 32 x 16, where each of the 16 cells is two
    // pixels wide.
    const uint32_t tiny[4] = {};
    EXPECT_EQ(TestPatternCamera::ReadFrameNumber(tiny, 2, 2, 8), -1);
    EXPECT_EQ(TestPatternCamera::ReadFrameNumber(nullptr, 160, 120, 640), -1);
}

// 100000 exceeds the limit of 8192 a side, so Frame returns before it tries to allocate some 30
// GB. A 1 x 1 frame is still valid: the block shrinks to one pixel, and no strip is drawn below 16
// pixels of width.
TEST(TestPattern, UnusableSizesGiveAnEmptyFrame)
{
    EXPECT_TRUE(TestPatternCamera::Frame(0, 240, 0).empty());
    EXPECT_TRUE(TestPatternCamera::Frame(320, -1, 0).empty());
    EXPECT_TRUE(TestPatternCamera::Frame(100000, 100000, 0).empty());
    EXPECT_EQ(TestPatternCamera::Frame(1, 1, 123).size(), 3u);
}

// Size index 0 is 160 x 120. No move was sent, so the device's frame has to equal one drawn with
// the default view.
TEST(TestPattern, VideoDeviceRendersAtItsSelectedSize)
{
    CRtmpVideoDevice device;
    device.SetVideoSize(0);
    EXPECT_EQ(device.RenderFrame(3), TestPatternCamera::Frame(160, 120, 3));
}

// The tone tests below play to "null", so its absence here would explain their failure too. With
// nothing selected yet, the current device in each direction is the first one listed.
TEST(AudioDeviceEnumeration, NullDeviceIsOfferedBothWays)
{
    const auto inputs = AlsaDeviceList::Inputs();
    const auto outputs = AlsaDeviceList::Outputs();
    const auto has = [](const std::vector<AlsaDevice>& list) {
        return std::any_of(list.begin(), list.end(), [](const AlsaDevice& d) { return d.name == "null"; });
    };
    EXPECT_TRUE(has(inputs));
    EXPECT_TRUE(has(outputs));

    CRtmpAudioDevice device;
    EXPECT_TRUE(Contains(device.GetInputList(), "null"));
    EXPECT_TRUE(Contains(device.GetOutputList(), "null"));
    EXPECT_EQ(device.GetCurrentInputName(), device.GetInputName(0));
    EXPECT_EQ(device.GetCurrentOutputName(), device.GetOutputName(0));
}

// The lists are passed in, so the outcome does not depend on the machine's sound cards. A refused
// name, whether in the wrong case or empty, leaves the earlier selection in place.
TEST(AudioDeviceSelection, OnlyListedNamesAreSelected)
{
    CRtmpAudioDevice device({{"mic-a", ""}, {"mic-b", ""}}, {{"null", ""}, {"spk", ""}});
    EXPECT_TRUE(device.SelectInput("mic-b"));
    EXPECT_EQ(device.GetCurrentInputName(), "mic-b");
    EXPECT_EQ(device.GetCurrentInputIndex(), 1);
    EXPECT_FALSE(device.SelectInput("MIC-A")) << "names match exactly";
    EXPECT_EQ(device.GetCurrentInputName(), "mic-b");
    EXPECT_TRUE(device.SelectOutput("spk"));
    EXPECT_FALSE(device.SelectOutput(""));
    EXPECT_EQ(device.GetCurrentOutputName(), "spk");
    EXPECT_EQ(device.GetInputName(2), "");

    // Without outputs there is no current speaker: the name is empty, the index is -1 and the test
    // sound reports that it did not start.
    CRtmpAudioDevice none({}, {});
    EXPECT_EQ(none.GetCurrentOutputName(), "");
    EXPECT_EQ(none.GetCurrentOutputIndex(), -1);
    EXPECT_FALSE(none.PlayTestSound()) << "no speaker, no tone";
}

TEST(AudioDeviceVolume, VolumeIsClampedToItsRange)
{
    CRtmpAudioDevice device({}, {});
    struct Case {
        int set;
        int expected;
    };
    // Values on both ends of 0 to 100, just past them, and the lowest int as an extreme.
    for (const Case& c : {Case{55, 55}, Case{0, 0}, Case{100, 100}, Case{-3, 0}, Case{101, 100}, Case{INT32_MIN, 0}}) {
        device.SetVolume(c.set);
        EXPECT_EQ(device.GetVolume(), c.expected) << "set " << c.set;
    }
    // The two mutes are set in opposite directions so that one flag overwriting the other would
    // show.
    device.MuteMicrophone(true);
    EXPECT_TRUE(device.IsMicrophoneMuted());
    EXPECT_FALSE(device.IsSpeakerMuted());
    device.MuteSpeaker(true);
    device.MuteMicrophone(false);
    EXPECT_FALSE(device.IsMicrophoneMuted());
    EXPECT_TRUE(device.IsSpeakerMuted());
}

// 48000 * 400 / 1000 makes 19200 samples. Both ends are exactly 0 because the gain is 0 there. The
// peak is near 0.3 * 32767, about 9830; the wide bounds only rule out near silence and full scale.
TEST(SpeakerTestTone, ToneIsBoundedAndFadedAtBothEnds)
{
    const auto samples = SpeakerTest::ToneSamples();
    ASSERT_EQ(samples.size(), static_cast<size_t>(SpeakerTest::kSampleRate * SpeakerTest::kDurationMs / 1000));
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    const auto peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_GT(peak, 5000);
    EXPECT_LT(peak, 32767);
}

TEST(SpeakerTestTone, StartReturnsAtOnceAndTheToneEndsOnItsWorker)
{
    SpeakerTest test;
    std::atomic<bool> called{false};
    // A plain variable is enough: the worker writes it before clearing m_playing under the mutex,
    // and Wait takes the same mutex before the test reads it.
    std::thread::id finishedOn;
    const auto caller = std::this_thread::get_id();
    ASSERT_TRUE(test.Start("null", [&](int result) {
        finishedOn = std::this_thread::get_id();
        EXPECT_EQ(result, 0);
        called = true;
    }));
    ASSERT_TRUE(test.Wait(kToneLimit));
    EXPECT_TRUE(called);
    EXPECT_NE(finishedOn, caller);
    EXPECT_FALSE(test.IsPlaying());
    EXPECT_EQ(test.LastResult(), 0);
    // A second test after the first one ended plays again.
    ASSERT_TRUE(test.Start("null"));
    EXPECT_FALSE(test.Start("null")) << "one tone at a time";
    ASSERT_TRUE(test.Wait(kToneLimit));
}

// An empty name is refused before a worker exists, whereas an unknown one is only found out when
// the worker opens it. Start therefore returns true, and the negative ALSA code appears in
// LastResult after the wait.
TEST(SpeakerTestTone, UnknownDeviceEndsWithItsAlsaError)
{
    SpeakerTest test;
    EXPECT_FALSE(test.Start(""));
    ASSERT_TRUE(test.Start("no-such-pcm-device"));
    ASSERT_TRUE(test.Wait(kToneLimit));
    EXPECT_LT(test.LastResult(), 0);
}

// The first output cannot be opened, so a result of 0 shows that the tone went to the selected
// device and not to the head of the list.
TEST(SpeakerTestTone, AudioDevicePlaysOnItsCurrentSpeaker)
{
    CRtmpAudioDevice device({}, {{"no-such-pcm-device", ""}, {"null", ""}});
    ASSERT_TRUE(device.SelectOutput("null"));
    ASSERT_TRUE(device.PlayTestSound());
    ASSERT_TRUE(device.TestSound().Wait(kToneLimit));
    EXPECT_EQ(device.TestSound().LastResult(), 0);
}

// googletest builds a new fixture for each TEST_F, so settings do not carry over between tests.
// The audio lists are fixed, with "null" first and therefore current until something else is
// selected.
class MediaDevicesTest : public ::testing::Test
{
protected:
    CMediaDevices devices{std::make_unique<CRtmpVideoDevice>(),
                          std::make_unique<CRtmpAudioDevice>(std::vector<AlsaDevice>{{"null", ""}, {"mic", ""}},
                                                             std::vector<AlsaDevice>{{"null", ""}, {"spk", ""}})};
};

// Protocols 1 to 7 and ports 1 to 8 are accepted; the refused cases lie just outside each range.
// Ports are opened by number from 1 but reported as an index from 0, so port 3 comes back as 2. A
// refused choice reports 0 for both.
TEST_F(MediaDevicesTest, CameraControlKeepsItsRangesAndReportsThePortIndex)
{
    struct Case {
        int protocol, port;
        bool opened;
        unsigned reportedProtocol, reportedPortIndex;
    };
    constexpr Case kCases[] = {
        {1, 3, true, 1, 2}, {7, 8, true, 7, 7}, {0, 1, false, 0, 0}, {8, 1, false, 0, 0}, {1, 0, false, 0, 0},
        {1, 9, false, 0, 0},
    };
    for (const Case& c : kCases) {
        // Closing first keeps an earlier successful case from showing through in a refused one.
        devices.CloseCameraControl();
        EXPECT_EQ(devices.OpenCameraControl(c.protocol, c.port), c.opened) << c.protocol << "/" << c.port;
        // 99 is neither a protocol nor a port index, so it would remain visible if the call left
        // an output unwritten.
        unsigned protocol = 99, port = 99;
        devices.GetCameraControl(&protocol, &port);
        EXPECT_EQ(protocol, c.reportedProtocol);
        EXPECT_EQ(port, c.reportedPortIndex);
    }
}

// Applying video settings also records the size for the named camera, so index 0 reads 4
// afterwards. The output "unknown" is not in the list, so the speaker stays at "null" while the
// microphone still changes.
TEST_F(MediaDevicesTest, SettingsReachTheDevices)
{
    devices.ApplyVideoSettings(4, 25, 512, TestPatternCamera::kName, 0);
    EXPECT_EQ(devices.GetVideoDevice()->GetVideoSize(), 4);
    EXPECT_EQ(devices.GetVideoDevice()->GetFrameRate(), 25);
    EXPECT_EQ(devices.GetVideoDevice()->GetBitrate(), 512);
    EXPECT_EQ(devices.GetVideoDevice()->GetCameraSizeValue(0), 4);
    devices.ApplyAudioDevices("mic", "unknown");
    EXPECT_EQ(devices.GetAudioDevice()->GetCurrentInputName(), "mic");
    EXPECT_EQ(devices.GetAudioDevice()->GetCurrentOutputName(), "null");
    devices.SetAudioProcessing(false, true);
    EXPECT_FALSE(devices.GetAudioDevice()->GetAgc());
    EXPECT_TRUE(devices.GetAudioDevice()->GetAec());
    EXPECT_TRUE(devices.GetTransportTcp());
    devices.SetTransportTcp(false);
    EXPECT_FALSE(devices.GetTransportTcp());
}

// The second top caption replaces the first completely, alignment and text alike. The bottom
// caption is separate: showing it must not bring the hidden top one back. Its non-ASCII font name
// has to come back unchanged.
TEST_F(MediaDevicesTest, CaptionsAreReplacedWhenSentAgainAndHidden)
{
    devices.ShowTopCaption(1, false, true, false, false, 5, 0x545454, "System", "one", true, 0xFF, 12, 100);
    devices.ShowTopCaption(2, false, true, false, false, 5, 0x545454, "System", "two", true, 0xFF, 12, 100);
    CaptionLine top = devices.GetTopCaption();
    EXPECT_TRUE(top.shown);
    EXPECT_EQ(top.align, 2);
    EXPECT_EQ(top.text, "two");
    EXPECT_TRUE(top.bold);
    devices.HideTopCaption();
    EXPECT_FALSE(devices.GetTopCaption().shown);
    devices.ShowBottomCaption(true, false, false, true, 5, 0, "宋体", "下", 1, 2, false, 0xFF, 9, 9);
    const CaptionLine bottom = devices.GetBottomCaption();
    EXPECT_EQ(bottom.speed, 2);
    EXPECT_EQ(bottom.scrollMode, 1);
    EXPECT_EQ(bottom.fontFace, "宋体");
    EXPECT_FALSE(devices.GetTopCaption().shown);
}

namespace {
// The colour at a pixel of an RGB24 frame, as 0xRRGGBB.
uint32_t ColourAt(const std::vector<uint8_t>& rgb, int width, int x, int y)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
}
} // namespace

// A motion goes on until another code replaces it, and each rendered frame advances the view by
// one step, so the frame counts decide how far it travels. The frame number stays the same
// throughout; differences between pictures therefore come from the view alone.
TEST(TestPattern, MoveCameraZoomsAndPansThePatternButNotTheCounter)
{
    CMediaDevices devices{std::make_unique<CRtmpVideoDevice>(), std::make_unique<CRtmpAudioDevice>(
                                                                    std::vector<AlsaDevice>{{"null", ""}},
                                                                    std::vector<AlsaDevice>{{"null", ""}})};
    CRtmpVideoDevice& video = *devices.GetVideoDevice();
    video.SetVideoSize(2);
    // Row 10 stays clear of the block at every zoom: at 4x it shows pattern row 92, still above
    // the block's rows 100 to 139.
    const int w = 320, h = 240, row = 10;
    const uint64_t frame = 1000; // the block is never on row 10
    const auto still = video.RenderFrame(frame);
    EXPECT_EQ(still, TestPatternCamera::Frame(w, h, frame)) << "no move, no change";
    EXPECT_EQ(ColourAt(still, w, 0, row), 0xBFBFBFu);     // white bar at the left edge
    EXPECT_EQ(ColourAt(still, w, w - 1, row), 0x000000u); // black bar at the right

    struct Step {
        int code;
        int frames;
        uint32_t left, right; // colours at the row's ends afterwards
    };
    // Each count is more than the motion needs, so the clamps decide where it ends. Zoom grows by
    // 1.05 a frame and reaches 4 after 29 frames; at that zoom the centre runs from 0.125 to
    // 0.875, 38 frames at 0.02 each. Fully right, the picture shows pattern columns 240 to 319,
    // bars 6 and 7.
    const Step steps[] = {
        {6, 40, 0x00BF00, 0xBF00BF},  // near: zoomed 4x into the middle bars (green ... magenta)
        {9, 10, 0x00BF00, 0xBF00BF},  // stop: stays
        {4, 60, 0x0000BF, 0x000000},  // right: pans to the last bars (blue ... black)
        {3, 100, 0xBFBFBF, 0xBFBF00}, // left: to the first ones (white ... yellow)
        {5, 80, 0xBFBFBF, 0x000000},  // far: all the bars again
    };
    for (const Step& step : steps) {
        devices.MoveCamera(step.code);
        std::vector<uint8_t> rgb;
        for (int i = 0; i < step.frames; ++i) rgb = video.RenderFrame(frame);
        EXPECT_EQ(ColourAt(rgb, w, 0, row), step.left) << "code " << step.code;
        EXPECT_EQ(ColourAt(rgb, w, w - 1, row), step.right) << "code " << step.code;
        // The counter strip is where it was.
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        // Frame draws the strip from the frame number without consulting the view, so the number
        // reads back at any zoom or pan.
        EXPECT_EQ(TestPatternCamera::ReadFrameNumber(pixels.data(), w, h, w * 4), int64_t(frame));
    }
    // The view had been panned left before zooming out. At zoom 1 the clamp leaves 0.5 as the only
    // centre, so the picture matches the first one byte for byte.
    EXPECT_EQ(video.RenderFrame(frame), still) << "zoomed all the way out shows the whole pattern";
}

/*
 * Tests how device settings travel between two machines: a report is made from one set of devices,
 * and a request built from list indexes is applied to another. MakeDevices gives a test its own
 * devices with fixed lists, and Request builds the payload through RemoteDeviceView::MakeRequest.
 * The tests then read back the devices, the configuration record that ApplyRequest returns, or
 * both. The storing test also goes through the user's profile file, so it creates the application
 * object itself.
 */
#include "AVPropExchange.h"
#include "AVPropRequest.h"
#include "AVSetting.h"
#include "AvSettingsTestSupport.h"
#include "CMediaDevices.h"
#include "RemoteDeviceView.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

namespace {

// Both audio lists hold "null" at index 0 and the named device at index 1. The expected names
// below rest on this order: index 1 must give "mic" or "spk", and a fallback to the first entry
// shows as "null".
std::unique_ptr<CMediaDevices> MakeDevices()
{
    // No video4linux folder: the test pattern is the only camera.
    return std::make_unique<CMediaDevices>(
        std::make_unique<CRtmpVideoDevice>("/nonexistent"),
        std::make_unique<CRtmpAudioDevice>(std::vector<AlsaDevice>{{"null", ""}, {"mic", ""}},
                                           std::vector<AlsaDevice>{{"null", ""}, {"spk", ""}}));
}

AMFVariant Request(int camera, int mic, int speaker, int size, int fps, int bw)
{
    return RemoteDeviceView::MakeRequest(camera, mic, speaker, size, fps, bw).ToVariant();
}

} // namespace

TEST(AVPropExchange, ReportDescribesTheDevicesInUse)
{
    auto devices = MakeDevices();
    // 512 kbit/s is bandwidth entry 5, which is the form the report carries; size 4 and rate 15
    // are reported as they are.
    devices->ApplyVideoSettings(4, 15, 512, TestPatternCamera::kName, 0);
    devices->ApplyAudioDevices("mic", "spk");
    devices->SetAudioProcessing(false, true);
    const AVPropReport report = AVPropExchange::MakeReport(*devices);
    EXPECT_EQ(report.camList, std::vector<std::string>{TestPatternCamera::kName});
    EXPECT_EQ(report.camName, TestPatternCamera::kName);
    EXPECT_EQ(report.AInName, "mic");
    EXPECT_EQ(report.AOutName, "spk");
    EXPECT_EQ(report.VideoSize, 4u);
    EXPECT_EQ(report.VideoFps, 15u);
    EXPECT_EQ(report.bandWidth, 5u);
    EXPECT_EQ(report.quality, 95u);
    EXPECT_FALSE(report.agc);
    EXPECT_TRUE(report.aec);
}

TEST(AVPropExchange, RequestsApplyWithinThisMachinesLists)
{
    struct Case {
        const char* what;
        int camera, mic, speaker, size, fps, bw;
        const char* expectedMic;
        const char* expectedSpeaker;
        int expectedSize, expectedFps, expectedKbps;
    };
    // In the second row microphone 7 and speaker -1 lie outside the two-entry lists and fall to
    // "null", size 12 falls to 2, rate 0 rises to 1 and bandwidth -3 gives bitrate 0. In the
    // third, rate 99 is cut to 30, and 300 matches no bandwidth entry, so it is taken as kbit/s.
    constexpr Case kCases[] = {
        {"all valid", 0, 1, 1, 4, 20, 6, "mic", "spk", 4, 20, 1024},
        {"indexes beyond the lists", 9, 7, -1, 12, 0, -3, "null", "null", 2, 1, 0},
        {"rate above the range, kbit/s bandwidth", 0, 0, 1, 0, 99, 300, "null", "spk", 0, 30, 300},
    };
    for (const Case& c : kCases) {
        // New devices for each case, so a value left by the case before cannot make this one pass.
        auto devices = MakeDevices();
        const AMFVariant config = AVPropExchange::ApplyRequest(*devices, Request(c.camera, c.mic, c.speaker, c.size, c.fps, c.bw), false);
        EXPECT_EQ(devices->GetAudioDevice()->GetCurrentInputName(), c.expectedMic) << c.what;
        EXPECT_EQ(devices->GetAudioDevice()->GetCurrentOutputName(), c.expectedSpeaker) << c.what;
        EXPECT_EQ(devices->GetVideoDevice()->GetVideoSize(), c.expectedSize) << c.what;
        EXPECT_EQ(devices->GetVideoDevice()->GetFrameRate(), c.expectedFps) << c.what;
        EXPECT_EQ(devices->GetVideoDevice()->GetBitrate(), c.expectedKbps) << c.what;
        EXPECT_EQ(config["videoSize"].AsInt(), c.expectedSize) << c.what;
        EXPECT_EQ(config["videoFps"].AsInt(), c.expectedFps) << c.what;
        EXPECT_FALSE(config.HasKey("m_bVideoPicture")) << "a remote record has no picture keys";
        EXPECT_TRUE(config.HasKey("m_nDeviceType"));
        EXPECT_TRUE(config.HasKey("m_bCheckAgc"));
    }
}

TEST(AVPropExchange, SeveralCameraModeRecordsTheCameraSize)
{
    auto devices = MakeDevices();
    // With true as the last argument the size goes into the camera's own entry, key "0" for camera
    // 0. The bitrate stays 0, although bandwidth entry 6 gives 1024 kbit/s in the single-camera
    // case above.
    const AMFVariant config = AVPropExchange::ApplyRequest(*devices, Request(0, 0, 0, 3, 10, 6), true);
    EXPECT_EQ(devices->GetVideoDevice()->GetBitrate(), 0);
    EXPECT_EQ(config["VideoSizeValue"]["0"].AsInt(), 3);
}

TEST(AVPropExchange, ReportViewRequestRoundTrip)
{
    auto here = MakeDevices();
    here->ApplyAudioDevices("mic", "spk");
    here->ApplyVideoSettings(3, 12, 256, "", 0);
    // The report goes through its AMF form and back, as it would between two machines, so a key
    // lost in either direction shows up here.
    const AVPropReport report = AVPropReport::FromVariant(AVPropExchange::MakeReport(*here).ToVariant());
    const RemoteDeviceView view = RemoteDeviceView::FromReport(report, 5, 11);
    auto there = MakeDevices();
    // Both machines have the same lists, so an index found here names the same device there. 256
    // kbit/s crosses as a bandwidth index and has to come out as 256 again.
    AVPropExchange::ApplyRequest(*there, RemoteDeviceView::MakeRequest(view.camera, view.microphone, view.speaker,
                                                                        view.videoSize, view.frameRate, view.bandwidth)
                                             .ToVariant(),
                                 false);
    EXPECT_EQ(there->GetAudioDevice()->GetCurrentInputName(), "mic");
    EXPECT_EQ(there->GetAudioDevice()->GetCurrentOutputName(), "spk");
    EXPECT_EQ(there->GetVideoDevice()->GetVideoSize(), 3);
    EXPECT_EQ(there->GetVideoDevice()->GetFrameRate(), 12);
    EXPECT_EQ(there->GetVideoDevice()->GetBitrate(), 256);
}

TEST(AVPropExchange, StoringKeepsWhatTheRequestDoesNotCarry)
{
    EnsureAvSettingsTestApplication();
    const ProfileStore store = ProfileStore::ForUser();
    AMFVariant record;
    record["Config1"]["m_PicturePath"] = "/home/me/me.jpg";
    record["Config1"]["m_bVideoPicture"] = true;
    record["Config2"]["bTcp"] = false;
    ASSERT_EQ(store.Save(g_strAvSettingFile, record), ProfileStatus::Ok);
    auto devices = MakeDevices();
    // The request has six integers and none of them is the picture path or bTcp, so these two can
    // only come from the record saved above. Size and microphone are in the request and must be
    // replaced by 1 and 1.
    ASSERT_EQ(AVPropExchange::ApplyAndStore(*devices, Request(0, 1, 1, 1, 5, 2), false, store), ProfileStatus::Ok);
    const AMFVariant stored = AVSetting::Load(store);
    EXPECT_EQ(stored["Config1"]["m_PicturePath"].AsString(), "/home/me/me.jpg");
    EXPECT_EQ(stored["Config1"]["videoSize"].AsInt(), 1);
    EXPECT_EQ(stored["Config1"]["ainIndex"].AsInt(), 1);
    EXPECT_FALSE(stored["Config2"]["bTcp"].AsBool());
}

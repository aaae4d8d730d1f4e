// The client's capture devices as the program reaches them: libProxy.so by
// dlopen, the devices through the client's getters, settings through the client.
#include "CMediaDevices.h"
#include "MediaClientLibrary.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Compares whole names, so a device whose name merely contains the wanted one doesn't count.
bool Lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Both pointers are borrowed. LoadRtmpClient hands every test the same client, so settings made in
// one test are still there in the next; each test therefore sets the values it checks.
class MediaClientDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use both
        // pointers unchecked.
        client = LoadRtmpClient(&error);
        ASSERT_NE(client, nullptr) << error;
        devices = client->GetMediaDevices();
        ASSERT_NE(devices, nullptr);
    }

    CRtmpClient* client = nullptr;
    CMediaDevices* devices = nullptr;
};

TEST_F(MediaClientDevicesTest, ClientHandsOutOneSetOfDevicesWithTestPatternFirstAndAlsaNull) {
    CRtmpVideoDevice* video = client->GetVideoDevice();
    CRtmpAudioDevice* audio = client->GetAudioDevice();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    // Compares addresses: equal settings in a second set of devices would not pass.
    EXPECT_EQ(video, devices->GetVideoDevice());
    EXPECT_EQ(audio, devices->GetAudioDevice());
    EXPECT_EQ(client->GetMediaDevices(), devices);

    ASSERT_GE(video->GetCameraCount(), 1);
    EXPECT_EQ(video->GetCameraName(0), TestPatternCamera::kName);
    EXPECT_TRUE(Lists(audio->GetInputList(), "null"));
    EXPECT_TRUE(Lists(audio->GetOutputList(), "null"));
}

TEST_F(MediaClientDevicesTest, SettingsMadeThroughTheClientReachTheDevices) {
    CRtmpVideoDevice* video = client->GetVideoDevice();
    CRtmpAudioDevice* audio = client->GetAudioDevice();

    // The camera is given by name and read back as index 0, the place the test pattern has in the
    // list.
    client->ApplyVideoSettings(4, 25, 512, TestPatternCamera::kName, 0);
    EXPECT_EQ(video->GetCurrentCameraIndex(), 0);
    EXPECT_EQ(video->GetVideoSize(), 4);
    EXPECT_EQ(video->GetFrameRate(), 25);
    EXPECT_EQ(video->GetBitrate(), 512);

    // The unknown speaker name must not keep the microphone from being selected.
    client->ApplyAudioDevices("null", "no such speaker");
    EXPECT_EQ(audio->GetCurrentInputName(), "null");

    struct Processing {
        bool agc, aec;
    };
    // The two flags always differ and each takes both values, so swapped arguments or a stuck flag
    // fail.
    for (const Processing p : {Processing{false, true}, Processing{true, false}}) {
        client->SetAudioProcessing(p.agc, p.aec);
        EXPECT_EQ(audio->GetAgc(), p.agc);
        EXPECT_EQ(audio->GetAec(), p.aec);
    }

    client->SetTransportTcp(false);
    EXPECT_FALSE(devices->GetTransportTcp());
    client->SetTransportTcp(true);
    EXPECT_TRUE(devices->GetTransportTcp());
}

TEST_F(MediaClientDevicesTest, CameraControlThroughTheClientKeepsItsRanges) {
    // Starting at 99 shows that the getter writes both values, zeros included.
    unsigned protocol = 99, port = 99;
    EXPECT_TRUE(client->OpenCameraControl(3, 2));
    client->GetCameraControl(&protocol, &port);
    EXPECT_EQ(protocol, 3u);
    EXPECT_EQ(port, 1u); // the port index: COM2

    client->CloseCameraControl();
    // Protocol 8 is refused and both values read 0. Port 1 would give index 0 anyway, so it is the
    // protocol that shows nothing was kept.
    EXPECT_FALSE(client->OpenCameraControl(8, 1));
    client->GetCameraControl(&protocol, &port);
    EXPECT_EQ(protocol, 0u);
    EXPECT_EQ(port, 0u);
}

TEST_F(MediaClientDevicesTest, CaptionsThroughTheClientAreKeptAndHidden) {
    client->ShowTopCaption(3, false, true, false, false, 5, 0x545454, "System", "welcome", true, 0xFF, 12, 100);
    client->ShowBottomCaption(true, false, false, true, 5, 0, "System", "news", 1, 2, false, 0xFF, 9, 9);
    EXPECT_EQ(devices->GetTopCaption().text, "welcome");
    EXPECT_EQ(devices->GetTopCaption().align, 3);
    EXPECT_EQ(devices->GetBottomCaption().text, "news");
    EXPECT_EQ(devices->GetBottomCaption().speed, 2);

    client->HideTopCaption();
    client->HideBottomCaption();
    EXPECT_FALSE(devices->GetTopCaption().shown);
    EXPECT_FALSE(devices->GetBottomCaption().shown);
}

} // namespace

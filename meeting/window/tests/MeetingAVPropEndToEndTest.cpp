// Remote device settings among real clients on meetingd: the meeting window
// offscreen as Ann on the media client's library in-process, over device
// objects of the test's own (three cameras, with or without a microphone), and
// participants made of the client-side RTMP connection as Bob and Carl. The
// demo meeting 1001 has the chair password "chair123".

#include "AVPropReport.h"
#include "AVSetting.h"
#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CMediaDevices.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CRtmpAudioDevice.h"
#include "CRtmpVideoDevice.h"
#include "CSetDlg.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoDlg.h"
#include "CVideoPanelDlg.h"
#include "MeetingConstants.h"
#include "ProfileStore.h"
#include "RtmpMediaClient.h"
#include "TestParticipant.h"
#include "UserListCommands.h"
#include "WindowTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The test pattern and two more cameras, so that several-camera choices have
// somewhere to go on a machine without video4linux devices.
class ThreeCameras : public CRtmpVideoDevice
{
public:
    // The name of camera 0 comes from a call qualified with the base class. An unqualified call
    // would reach the override below, which would read m_names while it is still empty and return
    // an empty string.
    explicit ThreeCameras(const std::string& emptyFolder) : CRtmpVideoDevice(emptyFolder)
    {
        m_names = {CRtmpVideoDevice::GetCameraName(0), "Desk camera", "Room camera"};
    }
    int GetCameraCount() const override { return static_cast<int>(m_names.size()); }
    std::string GetCameraName(int index) const override
    {
        // An index outside the list gives an empty name, which the size setter below relies on to
        // turn down unknown cameras.
        return index >= 0 && index < GetCameraCount() ? m_names[static_cast<size_t>(index)] : std::string();
    }
    std::vector<std::string> GetCameraList() const override { return m_names; }
    std::string GetCameraPath(int) const override { return {}; }
    int FindCamera(const std::string& name) const override
    {
        for (int i = 0; i < GetCameraCount(); ++i) {
            if (m_names[static_cast<size_t>(i)] == name)
                return i;
        }
        return -1;
    }
    bool SelectCamera(const std::string& name) override
    {
        // The lookup runs before the lock is taken and reads just m_names, which is fixed after
        // construction. An unknown name returns false and leaves the current camera as it was.
        const int index = FindCamera(name);
        if (index < 0)
            return false;
        std::lock_guard lock(m_mutex);
        m_current = index;
        return true;
    }
    int GetCurrentCameraIndex() const override
    {
        std::lock_guard lock(m_mutex);
        return m_current;
    }
    // The index is read under the lock and the lock is released before the name is looked up.
    // Holding it across the call would deadlock, because std::mutex is not recursive.
    std::string GetCurrentCameraName() const override { return GetCameraName(GetCurrentCameraIndex()); }
    bool SetCameraSizeValue(int sizeIndex, int cameraIndex) override
    {
        // Sizes 0 to 9 are accepted. A camera index out of range is caught by a round trip:
        // GetCameraName(7) gives an empty name, FindCamera does not find it and returns -1, and
        // nothing is stored.
        if (sizeIndex < 0 || sizeIndex > 9 || FindCamera(GetCameraName(cameraIndex)) < 0)
            return false;
        std::lock_guard lock(m_mutex);
        m_sizes[cameraIndex] = sizeIndex;
        return true;
    }
    int GetCameraSizeValue(int cameraIndex) const override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sizes.find(cameraIndex);
        // -1 means that no size was ever set for this camera, so it cannot be confused with size
        // 0.
        return found == m_sizes.end() ? -1 : found->second;
    }

private:
    std::vector<std::string> m_names;
    // Guards m_current and m_sizes. It is mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    int m_current = 0;
    // Camera index to size index, holding entries just for the cameras whose size was set.
    std::map<int, int> m_sizes;
};

// The media client's library on the network; the test's devices for every
// device and settings operation, as the library forwards them to its own.
class ScriptedDeviceClient final : public CRtmpClient
{
public:
    // Keeps a reference without owning it, so the devices must outlive this client. The fixture
    // destroys the client first for that reason.
    explicit ScriptedDeviceClient(CMediaDevices& devices) : m_devices(devices) {}
    // The sink is detached in the destructor body, while m_network is still alive, since members
    // are destroyed after the body has run.
    ~ScriptedDeviceClient() { m_network.SetEventSink(nullptr); }

    bool Initialize() override { return m_network.Initialize(); }
    bool IsProxyEnabled() override { return false; }
    bool GetDefaultProxy(std::string*, std::string*) override { return false; }
    void SetEventSink(IRtmpClientSink* sink) override { m_network.SetEventSink(sink); }
    void SetProxy(int kind, const std::string& host, int port, const std::string& user,
                  const std::string& password) override
    {
        m_network.SetProxy(kind, host, port, user, password);
    }
    bool Connect(const AMFVariant& connectObject, const ConnectInfo& info) override
    {
        return m_network.Connect(connectObject, info);
    }
    bool Call(const std::string& name, const AMFVariant& parameters) override { return m_network.Call(name, parameters); }
    void Close(int reason) override { m_network.Close(reason); }
    void Disconnect() override { m_network.Disconnect(); }
    void SetConnectTimeout(int milliseconds) override { m_network.SetConnectTimeout(milliseconds); }

    // From here on the calls go to the test's devices and not to m_network, so what the window
    // sets can be read back from the same objects by the test.
    CMediaDevices* GetMediaDevices() override { return &m_devices; }
    CRtmpVideoDevice* GetVideoDevice() override { return m_devices.GetVideoDevice(); }
    CRtmpAudioDevice* GetAudioDevice() override { return m_devices.GetAudioDevice(); }
    void ApplyVideoSettings(int sizeIndex, int fps, int kbps, const std::string& cameraName, int cameraIndex) override
    {
        m_devices.ApplyVideoSettings(sizeIndex, fps, kbps, cameraName, cameraIndex);
    }
    void ApplyAudioDevices(const std::string& inputName, const std::string& outputName) override
    {
        m_devices.ApplyAudioDevices(inputName, outputName);
    }
    void SetAudioProcessing(bool agc, bool aec) override { m_devices.SetAudioProcessing(agc, aec); }
    bool OpenCameraControl(int protocol, int portNumber) override { return m_devices.OpenCameraControl(protocol, portNumber); }
    void CloseCameraControl() override { m_devices.CloseCameraControl(); }
    void GetCameraControl(unsigned* protocol, unsigned* portIndex) override
    {
        m_devices.GetCameraControl(protocol, portIndex);
    }
    void SetTransportTcp(bool tcp) override { m_devices.SetTransportTcp(tcp); }

private:
    RtmpMediaClient m_network;
    CMediaDevices& m_devices;
};

// The application takes its client from a plain function pointer, which cannot carry a captured
// object, so the current client has to be reachable from here. Open sets it before installing
// WindowClient, and TearDown clears it after the former getter is back.
ScriptedDeviceClient* g_pWindowClient = nullptr;

CRtmpClient* WindowClient()
{
    return g_pWindowClient;
}

std::vector<AlsaDevice> Speakers()
{
    // The order matters, because the settings refer to devices by position: a saved "aoutIndex" of
    // 1 is "default".
    return {{"null", "Discard all samples"}, {"default", "Default speaker"}};
}

std::vector<AlsaDevice> Microphones()
{
    // Position 1 is "Test Tone", which the saved settings choose, and position 0 is "null", which
    // the change request chooses. A switch between them therefore shows in the current input name.
    return {{"null", "Silence"}, {"Test Tone", "Generated tone"}};
}

// "Config1" as the settings dialog writes it: camera 0 of several at size 1,
// 10 frames a second.
AMFVariant SavedDevices(int bw, bool agc, bool aec)
{
    AMFVariant config = AMFVariant::MakeObject();
    config["m_bVideoPicture"] = true;
    config["m_PicturePath"] = "";
    config["cameraIndex"] = 0u;
    config["videoSize"] = 1u;
    config["videoFps"] = 10u;
    config["bw"] = static_cast<uint32_t>(bw);
    // Both indexes point at the second entry of their lists: "Test Tone" for the microphone and
    // "default" for the speaker.
    config["ainIndex"] = 1u;
    config["aoutIndex"] = 1u;
    config["m_bCheckAgc"] = agc;
    config["m_bCheckAec"] = aec;
    config["m_nDeviceType"] = 0u;
    config["m_nPort"] = 0u;
    // Sizes are kept per camera, with the camera index as a string key. Here camera 0 has size 1,
    // matching "videoSize" above.
    AMFVariant sizes = AMFVariant::MakeObject();
    sizes["0"] = 1u;
    config["VideoSizeValue"] = sizes;
    AMFVariant record = AMFVariant::MakeObject();
    // The settings sit one level down under "Config1", the same key that SavedConfig reads.
    record["Config1"] = config;
    return record;
}

QByteArray SettingsFileBytes()
{
    // The raw bytes let a test show that a refused request left the file unchanged, down to parts
    // it does not look at by name. A file that is missing or cannot be opened gives an empty
    // array, so callers check for that before comparing.
    QFile file(ProfileStore::ForUser().PathOf(g_strAvSettingFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

AMFVariant SavedConfig()
{
    return AVSetting::Load(ProfileStore::ForUser())["Config1"];
}

class MeetingAVPropEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWindowTestApplication();
        ASSERT_TRUE(m_cameraFolder.isValid());
        ASSERT_TRUE(m_meetingd.Start()) << m_meetingd.Output();
        // The getter is a global of the application, so it is kept here for TearDown to put back.
        m_previous = theApp.m_pfnGetRtmpClient;
        // Settings left by an earlier test would otherwise be applied when Ann is admitted. A test
        // that wants saved settings writes them after this point and before Open.
        QFile::remove(ProfileStore::ForUser().PathOf(g_strAvSettingFile));
    }

    void TearDown() override
    {
        m_bob.reset();
        m_carl.reset();
        // The callback captures the fixture and writes to its list of marks, so it is removed
        // before the window goes through its leave steps.
        if (m_dialog)
            m_dialog->m_Session.m_onBusItem = nullptr;
        LeaveMeetingWindow(m_dialog);
        // Objects handed to deleteLater are destroyed now, while the client and the devices they
        // may refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The former getter returns before the client is destroyed, so theApp no longer leads to
        // it. The client then goes before the devices, because it holds a reference to them.
        theApp.m_pfnGetRtmpClient = m_previous;
        m_client.reset();
        g_pWindowClient = nullptr;
        m_devices.reset();
        // DeviceChangeTest sets this global flag, and it must not carry over into the next test.
        theApp.m_bMultiStream = false;
    }

    // Ann's window on the test's devices, admitted to meeting 1001.
    void Open(bool microphones)
    {
        // Without microphones the input list is empty while the speakers stay, so the two kinds of
        // admission differ in nothing but the input devices.
        m_devices = std::make_unique<CMediaDevices>(
            std::make_unique<ThreeCameras>(m_cameraFolder.path().toStdString()),
            std::make_unique<CRtmpAudioDevice>(microphones ? Microphones() : std::vector<AlsaDevice>{}, Speakers()));
        m_client = std::make_unique<ScriptedDeviceClient>(*m_devices);
        g_pWindowClient = m_client.get();
        // The getter has to be in place before ShowMeetingWindow, so that the window joins through
        // the test's client.
        theApp.m_pfnGetRtmpClient = &WindowClient;
        m_client->Initialize();
        SetMeetingApp(MeetingAddress(m_meetingd.HttpPort()));
        SetNoMeetingExtras();
        m_dialog = ShowMeetingWindow();
        ASSERT_TRUE(WaitForJoin(*m_dialog)) << "never admitted";
        ASSERT_TRUE(theApp.m_bUseAudio && theApp.m_bUseVideo) << "meeting 1001 has audio and video";
        // Ann's id and the media port are known only after admission. Peer, AskAnn and SetDevices
        // use them, so Open has to come first.
        m_ann = theApp.GetLocalUserID();
        m_port = static_cast<uint16_t>(std::stoi(m_dialog->m_Session.m_Config.m_strMediaServerPort));
        // Collects the ids of mark items as they reach the window. Settle and SettleOwn wait for
        // their own id to turn up in this list.
        m_dialog->m_Session.m_onBusItem = [this](const AMFVariant& item, bool, bool) {
            if (item["name"].AsString() == "AVPropMark")
                m_marksSeen.push_back(item["id"].AsString());
        };
    }

    std::unique_ptr<TestParticipant> Peer(const std::string& nickname)
    {
        auto peer = std::make_unique<TestParticipant>(m_port, "1001", nickname, 0);
        EXPECT_TRUE(peer->ConnectAndJoin()) << nickname;
        // Joining completes on the peer's own connection, and the window hears of it separately.
        // Waiting until the window knows the user lets later steps hand over the chair or look for
        // a row. The checks are EXPECT because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WaitUntil([&] { return CParticipantManager::GetInstance()->FindUser(peer->Id()) != nullptr; }));
        return peer;
    }

    // Ann takes the chair with the password, then hands it to `peer`.
    void ChairTo(TestParticipant* peer)
    {
        QString password = QStringLiteral("chair123");
        m_dialog->RequestChairman(password);
        ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == m_ann; })) << "the chair never came";
        // A null peer leaves the chair with Ann, for tests in which she is the one who asks.
        if (!peer)
            return;
        m_dialog->HandOverChair(peer->Id());
        ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Session.m_nChairmanID == peer->Id(); })) << "the chair stayed";
    }

    // Everything `peer` sent before has been handled by the window: the
    // server keeps one sender's calls and items in order, and so does Ann's
    // connection.
    void Settle(TestParticipant& peer)
    {
        AMFVariant mark = AMFVariant::MakeObject();
        // The counter makes each id new, "AVPropMark1" and then "AVPropMark2", so an earlier mark
        // still in the list cannot end this wait too soon.
        const std::string id = "AVPropMark" + std::to_string(++m_marks);
        mark["name"] = "AVPropMark";
        mark["id"] = id;
        mark["toID"] = 0xFFFFFFFFu;
        mark["body"] = 0;
        peer.Call("Remote_PubMsg", CallParameters({mark}));
        ASSERT_TRUE(WaitUntil([&] { return std::find(m_marksSeen.begin(), m_marksSeen.end(), id) != m_marksSeen.end(); }))
            << "the window never saw the mark";
    }

    // Everything the window sent before has been handled by the server: it
    // echoes the window's own item after them.
    void SettleOwn()
    {
        // Shares the counter with Settle, so the window's own marks and those of the peers never
        // have the same id.
        const std::string id = "AVPropMark" + std::to_string(++m_marks);
        theApp.PubMsg("AVPropMark", 0xFFFFFFFFu, 0, AMFVariant(0), id);
        ASSERT_TRUE(WaitUntil([&] { return std::find(m_marksSeen.begin(), m_marksSeen.end(), id) != m_marksSeen.end(); }))
            << "the window's own mark never came back";
    }

    // The window answers on this thread: its event loop runs while the
    // peer's socket is polled.
    static bool Receive(TestParticipant& peer, const char* name, RtmpCommand& invoke)
    {
        // Polls with a short wait of 50 per round. One long wait on the socket would hold up this
        // thread, and with it the window that has to produce the answer.
        return WaitUntil([&] { return peer.WaitFor(name, invoke, 50); }, 20000);
    }

    // `peer` asks Ann for her devices; her report, or null when none came.
    AMFVariant AskAnn(TestParticipant& peer)
    {
        // The second parameter is the id of the receiver. On arrival that place holds the id of
        // the sender, so the answer has Ann's id in arguments[0] and her report in arguments[1].
        peer.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_GetAVProp", m_ann}));
        RtmpCommand answer;
        if (!Receive(peer, "ClientFunc_GetAVPropACK", answer))
            return AMFVariant();
        EXPECT_EQ(answer.arguments[0].AsUInt(), m_ann) << "the server names the reporting client";
        return answer.arguments[1];
    }

    void SetDevices(TestParticipant& peer, const AMFVariant& request)
    {
        peer.Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_SetAVProp", m_ann, request}));
        // Waits until the window has handled the request. Otherwise a check that nothing changed
        // could pass merely because the request had not arrived yet.
        Settle(peer);
    }

    // Usable after Open, which creates the devices, and until TearDown releases them.
    CRtmpVideoDevice& Video() { return *m_devices->GetVideoDevice(); }
    CRtmpAudioDevice& Audio() { return *m_devices->GetAudioDevice(); }

    // Stays empty and is handed to the camera class as its device folder, so cameras of the
    // machine do not get into the list.
    QTemporaryDir m_cameraFolder;
    TestMeetingd m_meetingd;
    // Declared before m_client so that, even without TearDown, it would be destroyed after the
    // client that refers to it.
    std::unique_ptr<CMediaDevices> m_devices;
    std::unique_ptr<ScriptedDeviceClient> m_client;
    CRtmpClient* (*m_previous)() = nullptr;
    std::unique_ptr<CMeetingMainDlg> m_dialog;
    std::unique_ptr<TestParticipant> m_bob;
    std::unique_ptr<TestParticipant> m_carl;
    uint32_t m_ann = 0;
    uint16_t m_port = 0;
    int m_marks = 0;
    std::vector<std::string> m_marksSeen;
};

// --- the chairman's question: the saved choices as the devices took them ---

struct SavedChoiceCase
{
    const char* name;
    int bw;              // "bw" in the file
    int kbps;            // the bitrate the devices took at admission
    unsigned bandWidth;  // what the report says
    bool agc;
    bool aec;
};

// The first and third rows meet: 384 is entry 4 of the bandwidth list, so a file with "bw" 384 and
// one with "bw" 4 both give 384 kbit/s and are both reported as 4. 700 is not in the list and
// passes through unchanged to the devices and the report.
const SavedChoiceCase kSavedChoices[] = {
    {"kbit/s of the table", 384, 384, 4, true, false},
    {"kbit/s outside the table", 700, 700, 700, false, true},
    {"a choice of the list", 4, 384, 4, false, false},
};

class SavedChoicesTest : public MeetingAVPropEndToEndTest, public ::testing::WithParamInterface<SavedChoiceCase>
{
};

TEST_P(SavedChoicesTest, AreAppliedAtAdmissionAndReportedToTheChairman)
{
    const SavedChoiceCase& c = GetParam();
    // Saved before Open, because the choices are read and applied during admission.
    ASSERT_EQ(ProfileStore::ForUser().Save(g_strAvSettingFile, SavedDevices(c.bw, c.agc, c.aec)), ProfileStatus::Ok);
    Open(true);
    EXPECT_EQ(Video().GetBitrate(), c.kbps);
    EXPECT_EQ(Audio().GetCurrentInputName(), "Test Tone");
    EXPECT_EQ(Audio().GetAgc(), c.agc);

    m_bob = Peer("Bob");
    ChairTo(m_bob.get());
    const AMFVariant report = AskAnn(*m_bob);
    // Fatal, because AskAnn returns a null variant when no answer came and the fields below would
    // have nothing to read.
    ASSERT_EQ(report.Type(), VT_Object) << "the chairman got no report";
    // The quality is not among the saved settings, so it is the same 95 in all the cases.
    EXPECT_EQ(report["quality"].AsInt(), 95);
    EXPECT_EQ(report["camIndex"].AsInt(), 0);
    EXPECT_EQ(report["bandWidth"].AsUInt(), c.bandWidth);
    EXPECT_EQ(report["agc"].AsBool(), c.agc);
    EXPECT_EQ(report["aec"].AsBool(), c.aec);
    EXPECT_EQ(report["VideoSize"].AsUInt(), 1u);
    EXPECT_EQ(report["VideoFps"].AsUInt(), 10u);
    EXPECT_EQ(report["camName"].AsString(), Video().GetCameraName(0));
    EXPECT_EQ(report["AInName"].AsString(), "Test Tone");
    EXPECT_EQ(report["AOutName"].AsString(), "default");
    EXPECT_EQ(report["camList"].MapSize(), 3u);
    // The list is keyed by position from 0, so key 2 is the third camera.
    EXPECT_EQ(report["camList"][2u]["DeviceName"].AsString(), "Room camera");
}

INSTANTIATE_TEST_SUITE_P(Bandwidth, SavedChoicesTest, ::testing::ValuesIn(kSavedChoices),
                         [](const ::testing::TestParamInfo<SavedChoiceCase>& info) {
                             // Test names may hold only letters, digits and underscores, and they
                             // must differ. The case names contain spaces, so the name is built
                             // from "bw": bw384, bw700 and bw4.
                             return "bw" + std::to_string(info.param.bw);
                         });

// --- the chairman's change, and a participant's that changes nothing ---

struct DeviceChangeCase
{
    const char* name;
    // Copied to theApp.m_bMultiStream, which decides whether the size is also recorded per camera.
    bool severalCameras;
    int camera, size, fps, bw;
    int kbps;  // what the devices take
    // "VideoSizeValue" saved afterwards ("0" was in the file before).
    std::map<std::string, unsigned> sizes;
};

// With one camera the chosen size 3 goes to "videoSize" alone and "VideoSizeValue" keeps its old
// entry for camera 0. With several cameras, size 4 for camera 2 is added beside that entry. The
// bandwidths differ too: 700 is taken as kbit/s, while list choice 5 reaches the devices as
// bitrate 0.
const DeviceChangeCase kDeviceChanges[] = {
    {"one camera", false, 1, 3, 15, 700, 700, {{"0", 1}}},
    {"several cameras", true, 2, 4, 12, 5, 0, {{"0", 1}, {"2", 4}}},
};

class DeviceChangeTest : public MeetingAVPropEndToEndTest, public ::testing::WithParamInterface<DeviceChangeCase>
{
};

TEST_P(DeviceChangeTest, OnlyTheChairmansIsAppliedAndSavedWithTheLocalAudioProcessing)
{
    const DeviceChangeCase& c = GetParam();
    // AGC on and AEC off are the opposite of what the request will carry, so it shows whose values
    // were kept.
    ASSERT_EQ(ProfileStore::ForUser().Save(g_strAvSettingFile, SavedDevices(384, true, false)), ProfileStatus::Ok);
    Open(true);
    theApp.m_bMultiStream = c.severalCameras;
    m_bob = Peer("Bob");
    m_carl = Peer("Carl");
    ChairTo(m_bob.get());
    // Read after the joins and the change of chair, so that a later difference can come from
    // nothing but the request.
    const QByteArray before = SettingsFileBytes();
    // Two empty arrays would compare equal and make the check on Carl's request meaningless.
    ASSERT_FALSE(before.isEmpty());

    // The remote dialog's choices, with audio processing and camera control
    // other than Ann's: those stay hers.
    AMFVariant request = AMFVariant::MakeObject();
    request["cameraIndex"] = c.camera;
    request["videoSize"] = c.size;
    request["videoFps"] = c.fps;
    request["bw"] = c.bw;
    // Position 0 is the "null" device, while the saved settings chose position 1, so an applied
    // request changes the input name from "Test Tone" to "null".
    request["ainIndex"] = 0;
    request["aoutIndex"] = 0;
    request["m_bCheckAgc"] = false;
    request["m_bCheckAec"] = true;
    request["m_nDeviceType"] = 3;
    request["m_nPort"] = 2;

    // Carl sends first, while the devices still hold the saved values. Bob then sends the
    // identical request, so the sender is the sole reason for the different outcome.
    SetDevices(*m_carl, request);
    EXPECT_EQ(Video().GetCurrentCameraIndex(), 0) << "a participant's change was applied";
    EXPECT_EQ(Video().GetVideoSize(), 1);
    EXPECT_EQ(Audio().GetCurrentInputName(), "Test Tone");
    EXPECT_EQ(SettingsFileBytes(), before) << "a participant's change was saved";

    SetDevices(*m_bob, request);
    EXPECT_EQ(Video().GetCurrentCameraIndex(), c.camera);
    EXPECT_EQ(Video().GetVideoSize(), c.size);
    EXPECT_EQ(Video().GetFrameRate(), c.fps);
    EXPECT_EQ(Video().GetBitrate(), c.kbps);
    EXPECT_EQ(Audio().GetCurrentInputName(), "null");
    EXPECT_TRUE(Audio().GetAgc());
    EXPECT_FALSE(Audio().GetAec());
    // Starts at 9 so that the protocol 0 expected below must have been written by the call and is
    // not just the initial value.
    unsigned protocol = 9, port = 9;
    m_devices->GetCameraControl(&protocol, &port);
    EXPECT_EQ(protocol, 0u);

    const AMFVariant saved = SavedConfig();
    EXPECT_EQ(saved["cameraIndex"].AsInt(), c.camera);
    EXPECT_EQ(saved["videoSize"].AsInt(), c.size);
    EXPECT_EQ(saved["videoFps"].AsInt(), c.fps);
    // The file keeps the bandwidth as it was requested, not the bitrate made from it: in the
    // second case 5 is saved although the devices took 0.
    EXPECT_EQ(saved["bw"].AsInt(), c.bw);
    EXPECT_EQ(saved["ainIndex"].AsInt(), 0);
    EXPECT_TRUE(saved["m_bCheckAgc"].AsBool());
    EXPECT_FALSE(saved["m_bCheckAec"].AsBool());
    EXPECT_EQ(saved["m_nDeviceType"].AsInt(), 0);
    EXPECT_EQ(saved["m_nPort"].AsInt(), 0);
    EXPECT_TRUE(saved["m_bVideoPicture"].AsBool()) << "what the request does not carry stays";
    // Copied into a plain map so that the comparison also catches entries too many or too few, not
    // just wrong sizes.
    std::map<std::string, unsigned> sizes;
    for (const auto& [camera, size] : saved["VideoSizeValue"])
        sizes[camera] = size.AsUInt();
    EXPECT_EQ(sizes, c.sizes);

    // The next question reports the change.
    const AMFVariant report = AskAnn(*m_bob);
    EXPECT_EQ(report["camName"].AsString(), Video().GetCameraName(c.camera));
    EXPECT_EQ(report["VideoSize"].AsInt(), c.size);
}

INSTANTIATE_TEST_SUITE_P(Cameras, DeviceChangeTest, ::testing::ValuesIn(kDeviceChanges),
                         [](const ::testing::TestParamInfo<DeviceChangeCase>& info) {
                             // The case names contain a space, which a test name may not, so the
                             // flag supplies the two names One and Several.
                             return info.param.severalCameras ? std::string("Several") : std::string("One");
                         });

// --- asking from a video window ---

TEST_F(MeetingAVPropEndToEndTest, AReportIsShownOnlyFromTheParticipantAskedFromHisVideoWindow)
{
    Open(true);
    // The top bar's button and the own row's command open the own settings.
    for (CSignal0* ownSettings : {&m_dialog->m_Panels.m_pTopDlg->m_sigSettings, &m_dialog->m_Panels.m_pUserListDlg->m_sigShowSettings}) {
        ownSettings->Emit();
        ASSERT_TRUE(m_dialog->m_Video.m_Devices.m_pSetDlg && m_dialog->m_Video.m_Devices.m_pSetDlg->isVisible());
        EXPECT_TRUE(m_dialog->m_Video.m_Devices.m_pSetDlg->IsLocal());
        // Hidden again so that the second round, and the check on Bob's report further down, do
        // not find a dialog left open by the earlier step.
        m_dialog->m_Video.m_Devices.m_pSetDlg->hide();
    }

    m_bob = Peer("Bob");
    m_carl = Peer("Carl");
    // Ann keeps the chair herself here, because she is the one who asks for devices.
    ChairTo(nullptr);
    AVPropReport carls;
    carls.camList = {"Carl's webcam", "Carl's document camera"};
    // The current camera and the speaker are the second entries of their lists, so both indexes
    // sent back on Apply have to be 1. A dialog that ignored the names and stayed at the first
    // entry would send 0.
    carls.camName = "Carl's document camera";
    carls.AInList = {"Headset"};
    carls.AOutList = {"Headset", "Speakers"};
    carls.AInName = "Headset";
    carls.AOutName = "Speakers";
    carls.VideoSize = 2;
    carls.VideoFps = 10;
    carls.bandWidth = 4;
    const AMFVariant report = carls.ToVariant();

    // Unasked, Bob's report opens nothing.
    m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_GetAVPropACK", m_ann, report}));
    // The mark follows the report on the same connection, so once it is seen the report has been
    // handled and a closed dialog means it was turned down.
    Settle(*m_bob);
    EXPECT_TRUE(!m_dialog->m_Video.m_Devices.m_pSetDlg || !m_dialog->m_Video.m_Devices.m_pSetDlg->isVisible());

    // Carl's window's remote-settings item asks him, through the window.
    m_dialog->m_Panels.m_pUserListDlg->m_sigWatchRequest.Emit(m_carl->Id(), 0u, 1u);
    // The remote-settings command belongs to a video window, so Ann has to be watching Carl before
    // there is one to call it on.
    CVideoDlg* tile = m_dialog->m_Panels.m_pVideoPanelDlg->FindVideo(static_cast<int>(m_carl->Id()), 0);
    ASSERT_NE(tile, nullptr);
    tile->OnRemoteVideoSettings();
    RtmpCommand question;
    ASSERT_TRUE(Receive(*m_carl, "ClientFunc_GetAVProp", question));
    // The single argument is the sender's id, put in by the server.
    ASSERT_EQ(question.arguments.size(), 1u) << "the question carries no payload";
    EXPECT_EQ(question.arguments[0].AsUInt(), m_ann);

    m_carl->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_GetAVPropACK", m_ann, report}));
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->m_Video.m_Devices.m_pSetDlg && m_dialog->m_Video.m_Devices.m_pSetDlg->isVisible(); }))
        << "the asked participant's report was refused";
    // The same dialog object is used to the end of the test. It is hidden and shown again, not
    // created anew, so this reference stays valid.
    CSetDlg& dialog = *m_dialog->m_Video.m_Devices.m_pSetDlg;
    EXPECT_FALSE(dialog.IsLocal());
    auto* cameras = dialog.DevicePage().GetControl<QComboBox>(CSettab1Dlg::IDC_CAMERA);
    ASSERT_NE(cameras, nullptr);
    EXPECT_EQ(cameras->currentText(), QStringLiteral("Carl's document camera"));

    // Apply sends his choices back to him.
    dialog.DevicePage().OnApply();
    RtmpCommand change;
    ASSERT_TRUE(Receive(*m_carl, "ClientFunc_SetAVProp", change));
    EXPECT_EQ(change.arguments[0].AsUInt(), m_ann);
    EXPECT_EQ(change.arguments[1]["cameraIndex"].AsInt(), 1);
    EXPECT_EQ(change.arguments[1]["aoutIndex"].AsInt(), 1);

    // The answer was used up: the same report again, once closed, stays closed.
    dialog.hide();
    // The report is the one accepted before, and Carl is still the sender. What has changed is
    // that no question to him is open any more.
    m_carl->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_GetAVPropACK", m_ann, report}));
    Settle(*m_carl);
    EXPECT_FALSE(dialog.isVisible());

    // The user list's settings command on Bob's row asks him the same way,
    // and now his report is shown.
    CUserListDlg& list = *m_dialog->m_Panels.m_pUserListDlg;
    // Stays -1 if no row carries Bob's id, which the assertion after the loop catches before the
    // row is selected.
    int bobsRow = -1;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        if (list.GetRowItemData(row)->userId == m_bob->Id())
            bobsRow = row;
    }
    ASSERT_GE(bobsRow, 0);
    // The menu command works on the selected row, so the selection has to come first.
    list.SelectRow(bobsRow);
    list.OnMenuCommand(ID_USERLIST_SETTINGS);
    ASSERT_TRUE(Receive(*m_bob, "ClientFunc_GetAVProp", question));
    ASSERT_EQ(question.arguments.size(), 1u);
    // This is the same report that was ignored when Bob sent it unasked. It is now accepted
    // because the question to him came before it.
    m_bob->Call("ServerFunc_CallClientFunc", CallParameters({"ClientFunc_GetAVPropACK", m_ann, report}));
    ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); })) << "the asked participant's report was refused";
}

// --- the own devices announced at admission ---

struct AdmissionCase
{
    const char* name;
    bool microphones;
    int audioStatus;
    bool microphoneControl;
};

// These names also serve as test name suffixes, so they must stay free of spaces.
const AdmissionCase kAdmissions[] = {
    {"WithMicrophone", true, 1, true},
    {"WithoutMicrophone", false, 0, false},
};

class AdmissionTest : public MeetingAVPropEndToEndTest, public ::testing::WithParamInterface<AdmissionCase>
{
};

TEST_P(AdmissionTest, AnnouncesTheAudioStatusAndSetsTheSpeakControl)
{
    const AdmissionCase& c = GetParam();
    Open(c.microphones);
    QWidget* speak = m_dialog->m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_SPEAK);
    ASSERT_NE(speak, nullptr);
    // The control is checked against the device list: with no microphone there is nothing to speak
    // with and it is disabled.
    EXPECT_EQ(speak->isEnabled(), c.microphoneControl) << "the top bar's speak control follows the microphones";
    EXPECT_EQ(CParticipantManager::GetInstance()->GetLocalUser()->GetAudioStatus(), c.audioStatus);
    EXPECT_FALSE(m_dialog->m_Panels.m_pDataDlg->IsChairman()) << "a participant without the chair gets the attendee's panel";

    // What the server keeps for Ann, as a later participant learns it.
    SettleOwn();
    m_bob = Peer("Bob");
    // Stays null unless a list entry carries Ann's id, which the type check after the loop
    // detects.
    AMFVariant ann;
    for (size_t i = 0; i < m_bob->UserList().MapSize(); ++i) {
        if (m_bob->UserList()[i]["m_MeetBuddyID"].AsUInt() == m_ann)
            ann = m_bob->UserList()[i];
    }
    ASSERT_EQ(ann.Type(), VT_Object) << "Ann is not in Bob's list";
    // The presence of the key is checked on its own, because the case without a microphone expects
    // 0 and the value alone might not tell a status that was sent from one that was not.
    ASSERT_TRUE(ann.HasKey("m_AudioStatus")) << "the audio status was never sent";
    EXPECT_EQ(ann["m_AudioStatus"].AsInt(), c.audioStatus);
}

INSTANTIATE_TEST_SUITE_P(Devices, AdmissionTest, ::testing::ValuesIn(kAdmissions),
                         [](const ::testing::TestParamInfo<AdmissionCase>& info) { return info.param.name; });

} // namespace

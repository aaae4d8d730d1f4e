/*
 * Runs the whole settings window on a CMediaDevices object and a host whose callbacks are
 * recorded. A test stores a record or sets feature flags if it needs them, calls Open, changes
 * controls by id and presses Apply. It then looks at the devices, the stored record, and the
 * calls, uploads and messages the fixture collected. Flags and records have to be in place before
 * Open, as the fixture's base class starts each test with default flags and no record. Message
 * boxes go to a handler that answers IDOK, so none of them waits for a user.
 */
#include "AVDeviceLists.h"
#include "AVPropReport.h"
#include "AVSetting.h"
#include "AvSettingsTestSupport.h"
#include "CMediaDevices.h"
#include "CSetDlg.h"
#include "LanguageTexts.h"
#include "MessageBox.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <chrono>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One recorded call of host.setRemoteDevices. The payload is held by value, because the callback
// only receives a reference to it.
struct ClientCall {
    std::string function;
    unsigned userId;
    AMFVariant payload;
};

// devices and host are declared before dialog, which is built from them, so they are destroyed
// after it.
class SettingsDialogTest : public ::testing::Test, public AvSettingsTestApplicationFirst
{
protected:
    SettingsDialogTest()
    {
        // dialog was already built with host at this point, so the window has to look up a
        // callback in host when it needs one and not copy it at construction.
        host.setRemoteDevices = [this](unsigned id, const AMFVariant& p) { calls.push_back({"setRemoteDevices", id, p}); };
        host.getPictureName = [this] { return pictureName; };
        host.setPictureName = [this](const QString& name) { pictureName = name; };
        host.setVideoPicture = [this](bool on) { cameraControlFlag = on; };
        host.uploadPicture = [this](const QString& path) { uploads.push_back(path); };
        m_previousHandler = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            messages.push_back(text);
            return IDOK;
        });
    }
    // The handler captures this fixture, so it must be replaced before the fixture is gone.
    ~SettingsDialogTest() override { SetMessageBoxHandler(m_previousHandler); }

    // Opens the window as the meeting core does.
    CSetDlg& Open(bool local = true, unsigned userId = 0, const AMFVariant* report = nullptr)
    {
        // One dialog serves the whole test, so a second Open loads the same window again, possibly
        // in the other mode. The size depends on the mode and on the video flag.
        dialog.InitForUser(local, userId, report);
        dialog.resize(CSetDlg::WindowSize(local, theApp.m_bUseVideo));
        dialog.show();
        return dialog;
    }
    CSettab1Dlg& Page() { return dialog.DevicePage(); }
    QComboBox* Combo(int id) { return Page().GetControl<QComboBox>(id); }
    void Apply() { Page().GetControl<QPushButton>(CSettab1Dlg::IDC_APPLY)->click(); }
    // Selects by text, so a test does not depend on the position of an entry. If the text is
    // missing, the failure is recorded and the selection stays; the ASSERT leaves this helper, not
    // the calling test.
    void Select(int id, const QString& text)
    {
        const int index = Combo(id)->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        Combo(id)->setCurrentIndex(index);
    }
    // Writes the record that the next Open or InitForUser reads; a window already loaded does not
    // change by it.
    static void Store(const AMFVariant& record) { ASSERT_EQ(ProfileStore::ForUser().Save(g_strAvSettingFile, record), ProfileStatus::Ok); }

    CMediaDevices devices;
    AVSettingsHost host;
    CSetDlg dialog{devices, host};
    std::vector<ClientCall> calls;
    std::vector<QString> uploads;
    std::vector<QString> messages;
    QString pictureName;
    bool cameraControlFlag = false;

private:
    MessageBoxHandler m_previousHandler;
};

} // namespace

TEST_F(SettingsDialogTest, FirstOpeningShowsTheDefaultsAndApplySavesEveryKey)
{
    Open();
    EXPECT_EQ(dialog.TabControl()->count(), 3);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMERA)->currentText().toStdString(), TestPatternCamera::kName);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_VIDEOSIZE)->currentText(), "320*240");
    EXPECT_EQ(Page().GetControl<QLineEdit>(CSettab1Dlg::IDC_FPS_EDIT)->text(), "10");
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_BANDWIDTH)->currentIndex(), 0);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_AUDIOIN)->currentIndex(), 0);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_AUDIOOUT)->currentIndex(), 0);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMPROTOCOL)->currentIndex(), 0);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMPORT)->currentText(), AVDeviceLists::SerialPortLabels().value(0))
        << "the machine's first serial port";
    EXPECT_TRUE(Page().GetControl<QCheckBox>(CSettab1Dlg::IDC_AEC)->isChecked());
    EXPECT_TRUE(Page().GetControl<QRadioButton>(CSettab1Dlg::IDC_CAMERA_RADIO)->isChecked());

    // Only the speaker differs from the defaults, so the record must hold the other values as
    // shown: size entry 2 for "320*240" and rate 10. bTcp is expected too, although the transport
    // page was not touched.
    Select(CSettab1Dlg::IDC_AUDIOOUT, "null");
    Apply();
    const AMFVariant stored = StoredAvSetting();
    const AMFVariant& config = stored["Config1"];
    for (const char* key : {"cameraIndex", "videoSize", "videoFps", "ainIndex", "aoutIndex", "m_bCheckAec", "m_bCheckAgc",
                            "bw", "m_nDeviceType", "m_nPort", "m_bVideoPicture", "m_PicturePath", "VideoSizeValue"})
        EXPECT_TRUE(config.HasKey(key)) << key;
    EXPECT_EQ(config["videoSize"].AsInt(), 2);
    EXPECT_EQ(config["videoFps"].AsInt(), 10);
    EXPECT_TRUE(stored["Config2"]["bTcp"].AsBool());
    EXPECT_EQ(devices.GetVideoDevice()->GetVideoSize(), 2);
    EXPECT_EQ(devices.GetAudioDevice()->GetCurrentOutputName(), "null");
}

TEST_F(SettingsDialogTest, SaveKeepsWhatThisRunDidNotTouch)
{
    AMFVariant record;
    record["Config1"]["videoSize"] = 4;
    record["Config1"]["VideoSizeValue"]["3"] = 1;
    record["Config2"]["bTcp"] = false;
    Store(record);
    theApp.m_bUseVideo = false; // the transport page is never loaded
    Open();
    EXPECT_EQ(dialog.TabControl()->count(), 1);
    // The page has no visible video controls and no transport page now, so bTcp, the size of
    // camera 3 and videoSize 4 have to be carried over from the stored record. Writing the
    // defaults instead would give true for bTcp and 2 for the size.
    Apply();
    const AMFVariant stored = StoredAvSetting();
    EXPECT_FALSE(stored["Config2"]["bTcp"].AsBool()) << "the stored transport survives";
    EXPECT_EQ(stored["Config1"]["VideoSizeValue"]["3"].AsInt(), 1) << "another camera's size survives";
    EXPECT_EQ(stored["Config1"]["videoSize"].AsInt(), 4);
    EXPECT_NE(devices.GetVideoDevice()->GetVideoSize(), 4) << "no video operations without the video feature";
}

TEST_F(SettingsDialogTest, StoredUdpShowsAndSurvivesTheDevicePageApply)
{
    AMFVariant record;
    record["Config2"]["bTcp"] = false;
    Store(record);
    Open();
    EXPECT_TRUE(dialog.TransportPage().GetControl<QRadioButton>(CSettab3Dlg::IDC_UDP)->isChecked());
    // This Apply belongs to the device page but writes the same record. The default for bTcp is
    // true, so false shows that the stored value was kept.
    Apply();
    EXPECT_FALSE(StoredAvSetting()["Config2"]["bTcp"].AsBool());
    // Ticking the button alone changes nothing yet; the transport page's own Apply sends the
    // choice to the devices and saves it.
    dialog.TransportPage().GetControl<QRadioButton>(CSettab3Dlg::IDC_TCP)->setChecked(true);
    dialog.TransportPage().GetControl<QPushButton>(CSettab3Dlg::IDC_APPLY)->click();
    EXPECT_TRUE(devices.GetTransportTcp());
    EXPECT_TRUE(StoredAvSetting()["Config2"]["bTcp"].AsBool());
}

TEST_F(SettingsDialogTest, DamagedOrPartialRecordGivesDefaultsForWhatItLacks)
{
    QFile file(AvSettingPath());
    // The record's folder may not exist yet, and QFile does not create folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the second byte is zero and would end the text early: three
    // bytes and the seven letters of "garbage" make 10.
    file.write("\x03\x00\x05garbage", 10);
    file.close();
    Open();
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_VIDEOSIZE)->currentIndex(), 2);
    Apply();
    EXPECT_EQ(StoredAvSetting()["Config1"]["videoFps"].AsInt(), 10) << "a sound record replaces the damaged file";

    AMFVariant partial;
    partial["Config1"]["videoFps"] = 20;
    partial["Config1"]["videoSize"] = 7; // HD index without HD video
    Store(partial);
    // Loads the new record into the window that is still open. Rate 20 is taken from it, size 7
    // lies beyond the five entries without HD and becomes entry 2, and the keys the record lacks
    // give the first entries.
    dialog.InitForUser(true, 0, nullptr);
    EXPECT_EQ(Page().GetControl<QLineEdit>(CSettab1Dlg::IDC_FPS_EDIT)->text(), "20");
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_VIDEOSIZE)->currentText(), "320*240");
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMERA)->currentIndex(), 0);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_AUDIOIN)->currentIndex(), 0);
}

TEST_F(SettingsDialogTest, TypedFrameRatesAreTakenWithinTheRange)
{
    Open();
    auto* edit = Page().GetControl<QLineEdit>(CSettab1Dlg::IDC_FPS_EDIT);
    struct Case {
        const char* typed;
        int used;
    };
    // The range is 1 to 30: 99 becomes 30, 0 becomes 1, and an empty edit counts as 1.
    constexpr Case kCases[] = {{"25", 25}, {"99", 30}, {"0", 1}, {"", 1}, {"7", 7}};
    for (const Case& c : kCases) {
        edit->setText(c.typed);
        Apply();
        EXPECT_EQ(devices.GetVideoDevice()->GetFrameRate(), c.used) << c.typed;
        EXPECT_EQ(StoredAvSetting()["Config1"]["videoFps"].AsInt(), c.used) << c.typed;
        // The edit must show the rate in use, so after Apply a typed 99 reads 30.
        EXPECT_EQ(edit->text(), QString::number(c.used));
    }
}

TEST_F(SettingsDialogTest, SeveralCameraModeRecordsTheCameraSizeWithoutBitrate)
{
    // Set before Open; the fixture's base class clears the flag again for the next test.
    theApp.m_bMultiStream = true;
    Open();
    Combo(CSettab1Dlg::IDC_VIDEOSIZE)->setCurrentIndex(4);
    Combo(CSettab1Dlg::IDC_BANDWIDTH)->setCurrentIndex(5);
    Apply();
    // Bandwidth entry 5 is selected, but in this mode no bitrate is set. The size goes into the
    // entry of camera 0, in the devices and in the record alike.
    EXPECT_EQ(devices.GetVideoDevice()->GetBitrate(), 0);
    EXPECT_EQ(devices.GetVideoDevice()->GetCameraSizeValue(0), 4);
    EXPECT_EQ(StoredAvSetting()["Config1"]["VideoSizeValue"]["0"].AsInt(), 4);

    // The flag changes while the window is open, and Apply has to read it again: the same
    // bandwidth entry 5 now gives 512 kbit/s.
    theApp.m_bMultiStream = false;
    Apply();
    EXPECT_EQ(devices.GetVideoDevice()->GetBitrate(), 512);
}

TEST_F(SettingsDialogTest, CameraControlFollowsTheProtocolAndPort)
{
    // A third serial port, named as Linux names a USB adapter.
    setenv("TESSALY_CAMERA_PORT_3", "/dev/ttyUSB0", 1);
    Open();
    // The port box was filled during Open, so the variable can go again; from here on
    // SerialPortLabels gives the machine's own ports.
    unsetenv("TESSALY_CAMERA_PORT_3");
    for (const QString& port : AVDeviceLists::SerialPortLabels())
        EXPECT_FALSE(port.startsWith(QStringLiteral("COM"))) << "a Windows name on Linux";
    Select(CSettab1Dlg::IDC_CAMPROTOCOL, "Pelco-D");
    Select(CSettab1Dlg::IDC_CAMPORT, "/dev/ttyUSB0");
    Apply();
    unsigned protocol = 0, port = 0;
    devices.GetCameraControl(&protocol, &port);
    // Both numbers count from 0: "Pelco-D" is entry 1 of the protocols, and port 2 is the third
    // port.
    EXPECT_EQ(protocol, 1u);
    EXPECT_EQ(port, 2u);
    EXPECT_TRUE(cameraControlFlag);

    // The first protocol entry turns camera control off: the devices get protocol 0, and the host
    // is told false.
    Combo(CSettab1Dlg::IDC_CAMPROTOCOL)->setCurrentIndex(0);
    Apply();
    devices.GetCameraControl(&protocol, &port);
    EXPECT_EQ(protocol, 0u);
    EXPECT_FALSE(cameraControlFlag);
}

// A stored port is a port number: "COM1" (0) is the machine's first serial
// port; one past the ports the machine shows now is kept, not lost to a save.
TEST_F(SettingsDialogTest, AStoredPortKeepsItsNumber)
{
    AMFVariant record;
    record["Config1"]["m_nDeviceType"] = 1;
    record["Config1"]["m_nPort"] = 0;
    Store(record);
    Open();
    // Without a serial port the box is empty and its index is -1; otherwise number 0 selects the
    // first port.
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMPORT)->currentIndex(), AVDeviceLists::SerialPortLabels().isEmpty() ? -1 : 0);
    dialog.hide();

    record["Config1"]["m_nPort"] = 7;
    Store(record);
    Open();
    // A machine with eight or more ports has an entry for number 7, so -1 is expected only below
    // that.
    if (AVDeviceLists::SerialPortLabels().size() < 8)
        EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMPORT)->currentIndex(), -1) << "the machine has no eighth port";
    // The box may have no selection here, and its index -1 must not replace the stored number: 7
    // goes back into the record and to the devices.
    Apply();
    EXPECT_EQ(StoredAvSetting()["Config1"]["m_nPort"].AsInt(), 7);
    unsigned protocol = 0, port = 0;
    devices.GetCameraControl(&protocol, &port);
    EXPECT_EQ(port, 7u);
}

TEST_F(SettingsDialogTest, PictureInsteadOfVideo)
{
    Open();
    // The two radio buttons decide which controls can be used: the picture enables Browse and
    // disables the camera list.
    Page().GetControl<QRadioButton>(CSettab1Dlg::IDC_PICTURE_RADIO)->click();
    EXPECT_TRUE(Page().GetDlgItem(CSettab1Dlg::IDC_BROWSE)->isEnabled());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_CAMERA)->isEnabled());
    // The path is still empty, so Apply must stop at the message. The fixture removed the record
    // before the test, so a file found below could only come from this Apply.
    Apply();
    ASSERT_EQ(messages.size(), 1u) << "an empty path is refused";
    EXPECT_EQ(messages[0], g_Allert_Pictrure);
    EXPECT_FALSE(QFile::exists(AvSettingPath())) << "nothing saved";

    // The spaces around the path are there on purpose; the upload, the picture name and the record
    // must all get it trimmed.
    Page().GetControl<QLineEdit>(CSettab1Dlg::IDC_PICTURE_PATH)->setText("  /tmp/me.jpg ");
    Apply();
    Apply();
    EXPECT_EQ(uploads, std::vector<QString>{"/tmp/me.jpg"}) << "the same picture is uploaded once";
    EXPECT_EQ(pictureName, "/tmp/me.jpg");
    EXPECT_EQ(StoredAvSetting()["Config1"]["m_PicturePath"].AsString(), "/tmp/me.jpg");

    int withdrawn = 0;
    // A local struct cannot use the test's variables directly, so it counts through a pointer.
    // Each signal is expected to carry bShow false, which takes the picture back.
    struct Receiver : CSignalReceiver {
        int* count;
        void OnPicture(AMFVariant value)
        {
            EXPECT_FALSE(value["bShow"].AsBool());
            ++*count;
        }
    } receiver;
    receiver.count = &withdrawn;
    dialog.m_sigPicture.Connect(&receiver, &Receiver::OnPicture);
    Page().GetControl<QRadioButton>(CSettab1Dlg::IDC_CAMERA_RADIO)->click();
    Apply();
    // Going back to the camera withdraws the picture once; this second Apply must not signal
    // again, so the count stays 1.
    Apply();
    EXPECT_EQ(withdrawn, 1);
    EXPECT_TRUE(pictureName.isEmpty());
    // receiver is a local variable and is gone before dialog, so the connection is removed first.
    dialog.m_sigPicture.Disconnect(&receiver);
}

TEST_F(SettingsDialogTest, RemoteModeSendsTheRequestAndSavesNothing)
{
    AVPropReport report;
    report.camList = {"Cam A", "Cam B"};
    report.camName = "cam b";
    report.AInList = {"mic"};
    report.AOutList = {"spk 1", "spk 2"};
    report.AOutName = "spk 2";
    report.VideoSize = 3;
    report.VideoFps = 12;
    report.bandWidth = 42; // beyond the list
    // Open passes the address of this value on, so it is kept in a variable that lives through the
    // test.
    const AMFVariant payload = report.ToVariant();
    Open(false, 42, &payload);
    // Remote mode shows the device page without the tabs, and without the rows for this machine
    // alone: picture, echo cancelling and camera control.
    EXPECT_FALSE(dialog.TabControl()->isVisible());
    EXPECT_TRUE(Page().isVisible());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_PICTURE_RADIO)->isVisible());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_AEC)->isVisible());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_CAMPROTOCOL)->isVisible());
    Apply();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "setRemoteDevices");
    EXPECT_EQ(calls[0].userId, 42u);
    const AMFVariant& request = calls[0].payload;
    // The indexes come from the report: "cam b" matches the second camera, the only microphone is
    // entry 0, and "spk 2" is entry 1. Bandwidth 42 selects nothing, so the request carries -1
    // although 42 was reported.
    EXPECT_EQ(request["cameraIndex"].AsInt(), 1);
    EXPECT_EQ(request["ainIndex"].AsInt(), 0);
    EXPECT_EQ(request["aoutIndex"].AsInt(), 1);
    EXPECT_EQ(request["videoSize"].AsInt(), 3);
    EXPECT_EQ(request["videoFps"].AsInt(), 12);
    EXPECT_EQ(request["bw"].AsInt(), -1);
    EXPECT_FALSE(QFile::exists(AvSettingPath()));
    // 2 is the size the devices start with; the 3 in the request is meant for the other machine.
    EXPECT_EQ(devices.GetVideoDevice()->GetVideoSize(), 2) << "this machine's devices are not touched";

    // The next local opening shows the tabs again.
    Open();
    EXPECT_TRUE(dialog.TabControl()->isVisible());
}

TEST_F(SettingsDialogTest, AudioFeatureOffSendsNoAudioOperations)
{
    theApp.m_bUseAudio = false;
    Open();
    // Both audio settings are changed in the controls, which code can still do while they are
    // hidden. After Apply the devices must have the same speaker as before and AGC still on.
    Select(CSettab1Dlg::IDC_AUDIOOUT, "null");
    Page().GetControl<QCheckBox>(CSettab1Dlg::IDC_AGC)->setChecked(false);
    const std::string before = devices.GetAudioDevice()->GetCurrentOutputName();
    Apply();
    EXPECT_EQ(devices.GetAudioDevice()->GetCurrentOutputName(), before);
    EXPECT_TRUE(devices.GetAudioDevice()->GetAgc());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_AUDIOIN)->isVisible());
}

TEST_F(SettingsDialogTest, SpeakerTestReturnsAtOnceAndKeepsTheSpeakerInUse)
{
    Open();
    CRtmpAudioDevice* audio = devices.GetAudioDevice();
    const std::string inUse = audio->GetCurrentOutputName();
    // Selecting a speaker without Apply must not switch the devices to it; the test sound uses the
    // selection all the same.
    Select(CSettab1Dlg::IDC_AUDIOOUT, "null");
    Page().GetControl<QPushButton>(CSettab1Dlg::IDC_TESTAUDIO)->click();
    EXPECT_EQ(audio->GetCurrentOutputName(), inUse);
    // The sound plays on after the click has returned, so its result is read only after this wait,
    // which gives up after 20 seconds.
    ASSERT_TRUE(audio->TestSound().Wait(20s));
    EXPECT_EQ(audio->TestSound().LastResult(), 0);
}

TEST_F(SettingsDialogTest, LanguageSwitchKeepsSelections)
{
    Open();
    Combo(CSettab1Dlg::IDC_BANDWIDTH)->setCurrentIndex(3);
    Select(CSettab1Dlg::IDC_CAMPROTOCOL, "ELMO");
    // The texts are global to the process. They are loaded first, and ApplyLanguage then puts them
    // into the window's controls.
    LoadLanguage(QStringLiteral("zh_CN"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
    dialog.ApplyLanguage();
    // The bandwidth is compared by index, because its entries are translated; "ELMO" reads the
    // same in both languages and can be compared by text.
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_BANDWIDTH)->currentIndex(), 3);
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_CAMPROTOCOL)->currentText(), "ELMO");
    EXPECT_EQ(Combo(CSettab1Dlg::IDC_BANDWIDTH)->itemText(0), g_SSM_label_bandwidth_selected_any);
    EXPECT_EQ(dialog.windowTitle(), g_TBM_label_setting);
    // EnsureAvSettingsTestApplication loads English only when it creates the application, so the
    // next test would find Chinese texts without this line.
    LoadLanguage(QStringLiteral("en_US"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
}

TEST_F(SettingsDialogTest, RowsFollowTheModeWhenTheWindowKeepsItsSize)
{
    theApp.m_bUseVideo = false; // 425 x 265 in both modes
    Open();
    EXPECT_TRUE(Page().GetDlgItem(CSettab1Dlg::IDC_AEC)->isVisible());
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_VIDEOSIZE)->isVisible());
    AVPropReport report;
    report.AInList = {"mic"};
    report.AOutList = {"spk"};
    const AMFVariant payload = report.ToVariant();
    // Qt sends no resize event when the size stays the same, so the rows have to be arranged anew
    // by the change of mode itself. The echo cancelling row must go and the speaker row must stay.
    Open(false, 5, &payload);
    EXPECT_FALSE(Page().GetDlgItem(CSettab1Dlg::IDC_AEC)->isVisible());
    EXPECT_TRUE(Page().GetDlgItem(CSettab1Dlg::IDC_AUDIOOUT)->isVisible());
}

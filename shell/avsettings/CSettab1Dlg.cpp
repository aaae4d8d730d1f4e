/*
 * Lets the user edit the camera or picture, microphone, speaker and camera-control choices of one
 * participant. The lists are filled first, by FillLists from this machine or by SetDevices from a
 * remote report, and then entries are selected by index. Edits stay in the controls until OnApply
 * copies them into the members. From there they go to the local devices or, in remote mode, to the
 * host as a request, and m_sigApplied tells the owner. GetConfig hands the result back for saving,
 * and LayoutControls picks the rows that suit the mode and the enabled features.
 */
#include "CSettab1Dlg.h"

#include "AVDeviceLists.h"
#include "AVPropReport.h"
#include "CEditEx.h"
#include "CMediaDevices.h"
#include "CMeetingApp.h"
#include "CSpinButtonCtrl.h"
#include "LanguageTexts.h"
#include "RemoteDeviceView.h"
#include "SkinKit.h"
#include "SkinnedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>

namespace {

using Dlg = CSettab1Dlg;
using Kind = DialogControlKind;

// Positions are the template's; the layout engine places the controls anyway.
constexpr std::array kControls = {
    DialogControl{Dlg::IDC_CAMERA_RADIO, Kind::RadioButton, 7, 20, 50, 10, "", DCS_AUTOCHECK | DCS_GROUP},
    DialogControl{Dlg::IDC_CAMERA, Kind::ComboBox, 60, 18, 160, 80},
    DialogControl{Dlg::IDC_PICTURE_RADIO, Kind::RadioButton, 7, 38, 50, 10, "", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_PICTURE_PATH, Kind::Edit, 60, 36, 160, 14, "", DCS_READONLY},
    DialogControl{Dlg::IDC_BROWSE, Kind::PushButton, 225, 36, 50, 14},
    DialogControl{Dlg::IDC_SIZE_LABEL, Kind::Static, 7, 58, 50, 8},
    DialogControl{Dlg::IDC_VIDEOSIZE, Kind::ComboBox, 60, 56, 160, 80},
    DialogControl{Dlg::IDC_FPS_LABEL, Kind::Static, 7, 76, 50, 8},
    DialogControl{Dlg::IDC_FPS_EDIT, Kind::Custom, 60, 74, 40, 14},
    DialogControl{Dlg::IDC_FPS_SPIN, Kind::Custom, 100, 74, 11, 14},
    DialogControl{Dlg::IDC_BANDWIDTH_LABEL, Kind::Static, 7, 94, 50, 8},
    DialogControl{Dlg::IDC_BANDWIDTH, Kind::ComboBox, 60, 92, 160, 80},
    DialogControl{Dlg::IDC_AUDIOIN_LABEL, Kind::Static, 7, 112, 50, 8},
    DialogControl{Dlg::IDC_AUDIOIN, Kind::ComboBox, 60, 110, 160, 80},
    DialogControl{Dlg::IDC_AUDIOOUT_LABEL, Kind::Static, 7, 130, 50, 8},
    DialogControl{Dlg::IDC_AUDIOOUT, Kind::ComboBox, 60, 128, 160, 80},
    DialogControl{Dlg::IDC_TESTAUDIO, Kind::PushButton, 225, 128, 50, 14},
    DialogControl{Dlg::IDC_AUDIOPARAM_LABEL, Kind::Static, 7, 148, 50, 8},
    DialogControl{Dlg::IDC_AEC, Kind::CheckBox, 60, 148, 50, 10, "AEC", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_AGC, Kind::CheckBox, 115, 148, 50, 10, "AGC", DCS_AUTOCHECK},
    DialogControl{Dlg::IDC_CAMCONTROL_LABEL, Kind::Static, 7, 166, 100, 8},
    DialogControl{Dlg::IDC_CAMTYPE_LABEL, Kind::Static, 7, 184, 50, 8},
    DialogControl{Dlg::IDC_CAMPROTOCOL, Kind::ComboBox, 60, 182, 160, 80},
    DialogControl{Dlg::IDC_CAMPORT_LABEL, Kind::Static, 7, 202, 50, 8},
    DialogControl{Dlg::IDC_CAMPORT, Kind::ComboBox, 60, 200, 160, 80},
    DialogControl{Dlg::IDC_DEFAULTS, Kind::PushButton, 60, 230, 60, 14},
    DialogControl{Dlg::IDC_APPLY, Kind::PushButton, 160, 230, 60, 14},
};

const DialogTemplate kTemplate{Dlg::IDD, 319, 306, "MS Shell Dlg", 8, kControls};

// Labels that OnInitDialog skins alike. A new label also needs its text in ApplyLanguage and its
// widget name in kLayoutNames.
constexpr std::array kLabels = {
    Dlg::IDC_SIZE_LABEL,    Dlg::IDC_FPS_LABEL,        Dlg::IDC_BANDWIDTH_LABEL, Dlg::IDC_AUDIOIN_LABEL,
    Dlg::IDC_AUDIOOUT_LABEL, Dlg::IDC_AUDIOPARAM_LABEL, Dlg::IDC_CAMCONTROL_LABEL, Dlg::IDC_CAMTYPE_LABEL,
    Dlg::IDC_CAMPORT_LABEL,
};

// Widget names of the layout text.
struct LayoutName {
    const char* name;
    int id;
};
// Ties the names used in the row texts of LayoutControls to control ids. A name has to be spelled
// the same in both places, as the rows know the controls only by these names.
constexpr std::array kLayoutNames = {
    LayoutName{"VideoRadio", Dlg::IDC_CAMERA_RADIO},       LayoutName{"VideoDeviceCombo", Dlg::IDC_CAMERA},
    LayoutName{"PictureRadio", Dlg::IDC_PICTURE_RADIO},    LayoutName{"PicturePath", Dlg::IDC_PICTURE_PATH},
    LayoutName{"BrowseBtn", Dlg::IDC_BROWSE},              LayoutName{"VideoSizeStatic", Dlg::IDC_SIZE_LABEL},
    LayoutName{"VideoSizeCombo", Dlg::IDC_VIDEOSIZE},      LayoutName{"BandWidthStatic", Dlg::IDC_BANDWIDTH_LABEL},
    LayoutName{"BandWidthCombo", Dlg::IDC_BANDWIDTH},      LayoutName{"VideoFpsStatic", Dlg::IDC_FPS_LABEL},
    LayoutName{"VideoFpsEdit", Dlg::IDC_FPS_EDIT},         LayoutName{"VideoFpsSpin", Dlg::IDC_FPS_SPIN},
    LayoutName{"AudioParamStatic", Dlg::IDC_AUDIOPARAM_LABEL}, LayoutName{"CamTitleStatic", Dlg::IDC_CAMCONTROL_LABEL},
    LayoutName{"CamDeviceStatic", Dlg::IDC_CAMTYPE_LABEL}, LayoutName{"CamDeviceCombo", Dlg::IDC_CAMPROTOCOL},
    LayoutName{"CamPortStatic", Dlg::IDC_CAMPORT_LABEL},   LayoutName{"CamPortCombo", Dlg::IDC_CAMPORT},
    LayoutName{"AudioInStatic", Dlg::IDC_AUDIOIN_LABEL},   LayoutName{"AudioInCombo", Dlg::IDC_AUDIOIN},
    LayoutName{"AudioOutStatic", Dlg::IDC_AUDIOOUT_LABEL}, LayoutName{"AudioOutCombo", Dlg::IDC_AUDIOOUT},
    LayoutName{"AudioOutTest", Dlg::IDC_TESTAUDIO},        LayoutName{"AecCheck", Dlg::IDC_AEC},
    LayoutName{"AgcCheck", Dlg::IDC_AGC},                  LayoutName{"DefaultBtn", Dlg::IDC_DEFAULTS},
    LayoutName{"ApplyBtn", Dlg::IDC_APPLY},
};

// A row that names no widget, placed after each control row as a gap.
constexpr const char* kSpacer = " 15, ,,,,,,";

// A missing combo box reads as -1, the same value Qt gives for a list with nothing selected.
int Selection(const QComboBox* combo) { return combo ? combo->currentIndex() : -1; }

} // namespace

CSettab1Dlg::CSettab1Dlg(CMediaDevices& devices, AVSettingsHost& host, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_devices(devices)
    , m_host(host)
{
    // Both controls are of kind Custom in the template, so these factories supply their widgets.
    // They have to be registered before the window is created, and OnInitDialog relies on the spin
    // being a CSpinButtonCtrl and the edit being a QLineEdit.
    SetControlFactory(IDC_FPS_EDIT, [](const DialogControl&, QWidget* p) { return new CEditEx(p); });
    SetControlFactory(IDC_FPS_SPIN, [](const DialogControl&, QWidget* p) { return new CSpinButtonCtrl(p); });
}

QComboBox* CSettab1Dlg::Combo(int id) const { return GetControl<QComboBox>(id); }

bool CSettab1Dlg::OnInitDialog()
{
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 1);
    for (int id : {IDC_AGC, IDC_AEC})
        dsSkinWindow(GetDlgItem(id), 104, QStringLiteral("checkme.button"), 1);
    for (int id : kLabels)
        dsSkinWindow(GetDlgItem(id), 106, QStringLiteral("videostatic"), 1);
    ApplyLanguage();
    GetControl<QCheckBox>(IDC_AGC)->setText(QStringLiteral("AGC"));
    GetControl<QCheckBox>(IDC_AEC)->setText(QStringLiteral("AEC"));

    m_spin = GetControl<CSpinButtonCtrl>(IDC_FPS_SPIN);
    m_spin->SetBuddy(GetControl<QLineEdit>(IDC_FPS_EDIT));
    // The range is set ahead of the position, so that the starting rate is placed within the
    // limits of the video device.
    m_spin->SetRange(CRtmpVideoDevice::kMinFrameRate, CRtmpVideoDevice::kMaxFrameRate);
    m_spin->SetPos(m_nFrameRate);
    OnCameraChosen();

    connect(GetControl<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
    connect(GetControl<QPushButton>(IDC_DEFAULTS), &QPushButton::clicked, this, [this] { ResetDefaults(); });
    connect(GetControl<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(GetControl<QPushButton>(IDC_TESTAUDIO), &QPushButton::clicked, this, [this] { OnTestSpeaker(); });
    // The radio buttons use clicked, which Qt emits for user action but not for setChecked. The
    // handlers can therefore check their own button without calling themselves again.
    connect(GetControl<QRadioButton>(IDC_CAMERA_RADIO), &QRadioButton::clicked, this, [this] { OnCameraChosen(); });
    connect(GetControl<QRadioButton>(IDC_PICTURE_RADIO), &QRadioButton::clicked, this, [this] { OnPictureChosen(); });
    return true;
}

void CSettab1Dlg::ApplyLanguage()
{
    const std::pair<int, const QString*> labels[] = {
        {IDC_SIZE_LABEL, &g_SSM_label_video_size},          {IDC_FPS_LABEL, &g_SSM_label_video_fps},
        {IDC_BANDWIDTH_LABEL, &g_SSM_label_bandwidth},      {IDC_AUDIOIN_LABEL, &g_SSM_label_audioInDevice},
        {IDC_AUDIOOUT_LABEL, &g_SSM_label_audioOutDevice},  {IDC_AUDIOPARAM_LABEL, &g_SSM_label_AudioParamSet},
        {IDC_CAMCONTROL_LABEL, &g_SSM_label_VideoRemoteControl}, {IDC_CAMTYPE_LABEL, &g_SSM_label_DeviceType},
        {IDC_CAMPORT_LABEL, &g_SSM_label_DevicePort},
    };
    for (const auto& [id, text] : labels)
        GetControl<QLabel>(id)->setText(*text);
    GetControl<QRadioButton>(IDC_CAMERA_RADIO)->setText(g_SSM_label_videoDevice);
    GetControl<QRadioButton>(IDC_PICTURE_RADIO)->setText(g_Video_label_Picture);
    GetControl<QPushButton>(IDC_BROWSE)->setText(g_RS_label_browse);
    GetControl<QPushButton>(IDC_TESTAUDIO)->setText(g_Set_AV_TestAudio);
    SetSkinnedText(GetDlgItem(IDC_DEFAULTS), QStringLiteral("general.text"), g_SSM_label_useDefault);
    SetSkinnedText(GetDlgItem(IDC_APPLY), QStringLiteral("general.text"), g_Apply);
    // Entry 0 of these two lists is a UI text; the selection survives.
    for (auto [id, text] : {std::pair{IDC_BANDWIDTH, &g_SSM_label_bandwidth_selected_any},
                            std::pair{IDC_CAMPROTOCOL, &g_SSM_label_SelectDevice}}) {
        QComboBox* combo = Combo(id);
        // OnInitDialog calls this before the lists are filled, when there is no entry 0 to rename.
        // Later language changes rename the entry in place instead of refilling the list.
        if (combo->count() > 0)
            combo->setItemText(0, *text);
    }
}

// Replaces the content of a list and leaves nothing selected. A null first means no leading entry;
// an empty but non-null string would still be added as a blank one. A leading entry moves the rest
// up by one, so the first bandwidth label has index 1.
void CSettab1Dlg::FillFixedList(int id, const QString& first, const QStringList& rest)
{
    QComboBox* combo = Combo(id);
    combo->clear();
    if (!first.isNull())
        combo->addItem(first);
    combo->addItems(rest);
    // Qt selects the first entry when items go into an empty combo box, so the selection is
    // cleared here. Callers choose an entry afterwards with SelectIndex.
    combo->setCurrentIndex(-1);
}

void CSettab1Dlg::SelectIndex(int id, int index)
{
    QComboBox* combo = Combo(id);
    // An index outside the list clears the selection instead of keeping the old one: index 5 in a
    // list of three entries selects none.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Fills the lists for local mode with this machine's devices. Apart from the bandwidth, nothing is
// selected yet; SetConfig has to follow to make the choices.
void CSettab1Dlg::FillLists()
{
    FillFixedList(IDC_CAMERA, QString(), AVDeviceLists::FromUtf8(m_devices.GetVideoDevice()->GetCameraList()));
    FillFixedList(IDC_VIDEOSIZE, QString(), AVDeviceLists::VideoSizeLabels(theApp.m_bHDVideo));
    FillFixedList(IDC_BANDWIDTH, g_SSM_label_bandwidth_selected_any, AVDeviceLists::BandwidthLabels());
    SelectIndex(IDC_BANDWIDTH, AVDeviceLists::BitrateToBandwidthIndex(m_devices.GetVideoDevice()->GetBitrate()));
    FillFixedList(IDC_AUDIOIN, QString(), AVDeviceLists::FromUtf8(m_devices.GetAudioDevice()->GetInputList()));
    FillFixedList(IDC_AUDIOOUT, QString(), AVDeviceLists::FromUtf8(m_devices.GetAudioDevice()->GetOutputList()));
    FillFixedList(IDC_CAMPROTOCOL, g_SSM_label_SelectDevice, AVDeviceLists::CameraProtocolLabels());
    FillFixedList(IDC_CAMPORT, QString(), AVDeviceLists::SerialPortLabels());
}

// Fills the page for remote mode. Device names come from the other participant's report, while the
// size and bandwidth texts are this program's own, so only an index is needed for those two. A
// null report is treated as an empty one. The protocol and port lists are left alone, because
// LayoutControls gives them no row in remote mode.
void CSettab1Dlg::SetDevices(const AMFVariant* report)
{
    m_varDevices = report ? *report : AMFVariant();
    const QStringList sizes = AVDeviceLists::VideoSizeLabels(theApp.m_bHDVideo);
    // The view is told how many entries the size and bandwidth lists have here. The bandwidth
    // count is one more than kBandwidths because of the leading "any" entry.
    const RemoteDeviceView view = RemoteDeviceView::FromReport(AVPropReport::FromVariant(m_varDevices),
                                                               static_cast<int>(sizes.size()),
                                                               static_cast<int>(AVDeviceLists::kBandwidths.size()) + 1);
    FillFixedList(IDC_CAMERA, QString(), view.cameras);
    SelectIndex(IDC_CAMERA, view.camera);
    m_spin->SetPos(view.frameRate);
    FillFixedList(IDC_VIDEOSIZE, QString(), sizes);
    SelectIndex(IDC_VIDEOSIZE, view.videoSize);
    FillFixedList(IDC_BANDWIDTH, g_SSM_label_bandwidth_selected_any, AVDeviceLists::BandwidthLabels());
    SelectIndex(IDC_BANDWIDTH, view.bandwidth);
    FillFixedList(IDC_AUDIOIN, QString(), view.microphones);
    SelectIndex(IDC_AUDIOIN, view.microphone);
    FillFixedList(IDC_AUDIOOUT, QString(), view.speakers);
    SelectIndex(IDC_AUDIOOUT, view.speaker);
}

void CSettab1Dlg::SetConfig(const AMFVariant& record)
{
    // Start from the defaults, so a key a partial record lacks still leaves
    // its list with a choice rather than none.
    ResetDefaults();
    if (!record.HasKey("Config1"))
        return;
    const AMFVariant& config = record["Config1"];
    // Only the presence of this key counts, not its value. Whether the camera or the picture is
    // chosen follows from the picture name the meeting holds at this moment.
    if (config.HasKey("m_bVideoPicture")) {
        if (m_host.PictureName().isEmpty())
            OnCameraChosen();
        else
            OnPictureChosen();
    }
    if (config.HasKey("m_PicturePath")) {
        m_strPicturePath = QString::fromStdString(config["m_PicturePath"].AsString());
        GetControl<QLineEdit>(IDC_PICTURE_PATH)->setText(m_strPicturePath);
    }
    // Indexes are unsigned on file: a huge one selects nothing.
    const auto index = [&](const char* key) {
        // For example, 3 stays 3, while 4294967295 lies above 0x7fffffff and becomes -1, which
        // SelectIndex turns into no selection.
        const unsigned value = config[key].AsUInt();
        return value > 0x7fffffffu ? -1 : static_cast<int>(value);
    };
    if (config.HasKey("cameraIndex")) {
        SelectIndex(IDC_CAMERA, index("cameraIndex"));
        m_nCameraIndex = Selection(Combo(IDC_CAMERA));
    }
    if (config.HasKey("videoSize")) {
        const int size = index("videoSize");
        // A stored size that the list does not have falls back to entry 2, the same entry
        // ResetDefaults picks. This can happen when the stored index comes from a longer list. The
        // device lists select nothing in that case.
        SelectIndex(IDC_VIDEOSIZE, size >= 0 && size < Combo(IDC_VIDEOSIZE)->count() ? size : 2);
        m_nVideoSize = Selection(Combo(IDC_VIDEOSIZE));
    }
    if (config.HasKey("videoFps")) {
        m_spin->SetPos(config["videoFps"].AsInt());
        // The rate is read back from the spin, so the member holds what the control shows and not
        // the raw number from the record.
        m_nFrameRate = m_spin->GetPos();
    }
    if (config.HasKey("bw")) {
        SelectIndex(IDC_BANDWIDTH, index("bw"));
        m_nBandwidth = Selection(Combo(IDC_BANDWIDTH));
    }
    if (config.HasKey("ainIndex"))
        SelectIndex(IDC_AUDIOIN, index("ainIndex"));
    if (config.HasKey("aoutIndex"))
        SelectIndex(IDC_AUDIOOUT, index("aoutIndex"));
    if (config.HasKey("m_bCheckAec")) {
        m_bCheckAec = config["m_bCheckAec"].AsBool();
        GetControl<QCheckBox>(IDC_AEC)->setChecked(m_bCheckAec);
    }
    if (config.HasKey("m_bCheckAgc")) {
        m_bCheckAgc = config["m_bCheckAgc"].AsBool();
        GetControl<QCheckBox>(IDC_AGC)->setChecked(m_bCheckAgc);
    }
    if (config.HasKey("m_nDeviceType")) {
        SelectIndex(IDC_CAMPROTOCOL, index("m_nDeviceType"));
        m_nDeviceType = Selection(Combo(IDC_CAMPROTOCOL));
    }
    if (config.HasKey("m_nPort")) {
        // A port the machine does not show now (an adapter unplugged) stays
        // the choice: the list selects none, and a save keeps it.
        SelectIndex(IDC_CAMPORT, index("m_nPort"));
        // With four ports in the list, a stored 6 selects nothing but stays 6 in m_nPort. A value
        // too large for an int arrives as -1 and ends as 0.
        m_nPort = Selection(Combo(IDC_CAMPORT)) >= 0 ? Selection(Combo(IDC_CAMPORT)) : std::max(index("m_nPort"), 0);
    }
    // Sizes stored for other cameras are kept, so a save does not drop them.
    for (const auto& [key, value] : config["VideoSizeValue"]) {
        bool ok = false;
        const int camera = QString::fromStdString(key).toInt(&ok);
        if (ok && camera >= 0)
            m_cameraSizes[camera] = value.AsInt();
    }
}

// Sets the controls only. The members, the devices and the stored file keep their values until
// Apply, so pressing the defaults button can still be abandoned. SetConfig uses the same method as
// its starting point.
void CSettab1Dlg::ResetDefaults()
{
    GetControl<QCheckBox>(IDC_AEC)->setChecked(true);
    GetControl<QCheckBox>(IDC_AGC)->setChecked(true);
    // Entry 0 of the bandwidth and protocol lists is the leading text, so these two defaults mean
    // no particular bandwidth and no control device. On an empty list SelectIndex selects nothing.
    for (int id : {IDC_CAMERA, IDC_BANDWIDTH, IDC_AUDIOIN, IDC_AUDIOOUT, IDC_CAMPROTOCOL, IDC_CAMPORT})
        SelectIndex(id, 0);
    SelectIndex(IDC_VIDEOSIZE, 2);
    m_spin->SetPos(CRtmpVideoDevice::kDefaultFrameRate);
    GetControl<QRadioButton>(IDC_CAMERA_RADIO)->setChecked(true);
    OnCameraChosen();
}

// Collects the record that CSetDlg::SaveSettings stores. The camera and the two audio indexes are
// read from the lists as they stand now; the other values come from members, which hold what was
// last loaded or applied.
DeviceConfig CSettab1Dlg::GetConfig() const
{
    DeviceConfig config;
    config.cameraIndex = Selection(Combo(IDC_CAMERA));
    config.ainIndex = Selection(Combo(IDC_AUDIOIN));
    config.aoutIndex = Selection(Combo(IDC_AUDIOOUT));
    config.videoSize = m_nVideoSize;
    config.videoFps = m_nFrameRate;
    config.bw = m_nBandwidth;
    config.m_bCheckAec = m_bCheckAec;
    config.m_bCheckAgc = m_bCheckAgc;
    config.m_nDeviceType = m_nDeviceType;
    config.m_nPort = m_nPort;
    config.m_bVideoPicture = true;
    config.m_PicturePath = m_strPicturePath.toStdString();
    config.videoSizeValue = m_cameraSizes;
    return config;
}

// Camera and picture exclude each other: choosing one disables the control that belongs to the
// other. The radio button is checked here as well because SetConfig and ResetDefaults call this
// without a click.
void CSettab1Dlg::OnCameraChosen()
{
    GetControl<QRadioButton>(IDC_CAMERA_RADIO)->setChecked(true);
    GetDlgItem(IDC_BROWSE)->setEnabled(false);
    GetDlgItem(IDC_CAMERA)->setEnabled(true);
}

void CSettab1Dlg::OnPictureChosen()
{
    GetControl<QRadioButton>(IDC_PICTURE_RADIO)->setChecked(true);
    GetDlgItem(IDC_BROWSE)->setEnabled(true);
    GetDlgItem(IDC_CAMERA)->setEnabled(false);
}

void CSettab1Dlg::OnBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this, g_UML_ChoosePicture, QString(),
                                                      QStringLiteral("Images (*.bmp *.jpg)"));
    // A cancelled file dialog returns an empty path, and the previous one stays. A chosen path
    // only reaches the edit; the upload waits for OnApply.
    if (!path.isEmpty())
        GetControl<QLineEdit>(IDC_PICTURE_PATH)->setText(path);
}

// Copies the controls into the members, then acts on them. Remote mode passes a request to the
// host and leaves this machine's devices alone. Local mode applies video first, then audio, and
// signals at the end. The copying has to come first, since both the device calls and the later
// GetConfig work from the members.
void CSettab1Dlg::OnApply()
{
    QComboBox* camera = Combo(IDC_CAMERA);
    m_nCameraIndex = Selection(camera);
    m_strCameraName = camera->currentText();
    m_nVideoSize = Selection(Combo(IDC_VIDEOSIZE));
    m_nFrameRate = m_spin->GetPos();
    m_spin->SetPos(m_nFrameRate); // the edit shows the rate that is used
    m_strAudioIn = Combo(IDC_AUDIOIN)->currentText();
    m_strAudioOut = Combo(IDC_AUDIOOUT)->currentText();
    m_bCameraChosen = GetControl<QRadioButton>(IDC_CAMERA_RADIO)->isChecked();
    const QString picturePath = GetControl<QLineEdit>(IDC_PICTURE_PATH)->text();
    m_bCheckAec = GetControl<QCheckBox>(IDC_AEC)->isChecked();
    m_bCheckAgc = GetControl<QCheckBox>(IDC_AGC)->isChecked();
    m_nBandwidth = Selection(Combo(IDC_BANDWIDTH));
    m_nDeviceType = Selection(Combo(IDC_CAMPROTOCOL));
    // With no port selected the old number is kept, so a port that is not present at the moment
    // survives an Apply, as SetConfig intends.
    if (Selection(Combo(IDC_CAMPORT)) >= 0)
        m_nPort = Selection(Combo(IDC_CAMPORT));

    if (!m_bLocal) {
        const AVPropRequest request = RemoteDeviceView::MakeRequest(
            m_nCameraIndex, Selection(Combo(IDC_AUDIOIN)), Selection(Combo(IDC_AUDIOOUT)), m_nVideoSize, m_nFrameRate,
            m_nBandwidth);
        if (m_host.setRemoteDevices)
            m_host.setRemoteDevices(m_nRemoteUserID, request.ToVariant());
        // CSetDlg receives this signal in remote mode too, but its OnTabApplied saves nothing
        // then.
        m_sigApplied.Emit();
        return;
    }

    if (theApp.m_bUseVideo) {
        if (m_bCameraChosen) {
            // With several streams the size goes to the selected camera by its index, with 0 in
            // place of a bitrate, and is remembered for that camera so that GetConfig can store
            // it. With a single stream the bitrate comes from the bandwidth choice and the index
            // passed is 0, whichever camera is named.
            if (theApp.m_bMultiStream) {
                m_devices.ApplyVideoSettings(m_nVideoSize, m_nFrameRate, 0, m_strCameraName.toStdString(), m_nCameraIndex);
                m_cameraSizes[m_nCameraIndex] = m_nVideoSize;
            } else {
                m_devices.ApplyVideoSettings(m_nVideoSize, m_nFrameRate, CMeetingApp::BandwidthToKbps(m_nBandwidth),
                                             m_strCameraName.toStdString(), 0);
            }
            // Going back to the camera withdraws a picture that was in use. The name is cleared
            // before the signal goes out, so a listener that asks the host no longer finds the old
            // picture. When no picture was set, nothing is signalled.
            if (!m_host.PictureName().isEmpty()) {
                if (m_host.setPictureName)
                    m_host.setPictureName(QString());
                AMFVariant withdrawn;
                withdrawn["bShow"] = false;
                m_sigPicture.Emit(withdrawn);
            }
        } else {
            // A blank path ends the Apply here, after the message. Camera control and audio are
            // not applied, and m_sigApplied is not emitted, so this Apply causes no save.
            if (picturePath.trimmed().isEmpty()) {
                MessageBox(this, g_Allert_Pictrure, QString(), MB_OK);
                return;
            }
            m_strPicturePath = picturePath.trimmed();
            // The upload runs only when the path differs from the picture already in use, so
            // applying some other setting does not send the same file again.
            if (m_strPicturePath != m_host.PictureName()) {
                if (m_host.setPictureName)
                    m_host.setPictureName(m_strPicturePath);
                m_host.UploadPicture(m_strPicturePath);
            }
        }
        // Camera control is closed on every Apply with video and reopened only for a real device,
        // so that a changed type or port takes effect. Type 0 is the "select device" entry and
        // leaves it closed. m_nPort counts from 0 and the call takes a number from 1: index 2
        // opens port 3.
        m_devices.CloseCameraControl();
        if (m_nDeviceType > 0)
            m_devices.OpenCameraControl(m_nDeviceType, m_nPort + 1);
        if (m_host.setVideoPicture)
            m_host.setVideoPicture(m_nDeviceType > 0);
    }
    if (theApp.m_bUseAudio) {
        // Audio devices are handed over by name, not by list index.
        m_devices.ApplyAudioDevices(m_strAudioIn.toStdString(), m_strAudioOut.toStdString());
        m_devices.SetAudioProcessing(m_bCheckAgc, m_bCheckAec);
    }
    // The signal comes last because CSetDlg answers it by calling GetConfig and saving, which
    // needs the members, including m_cameraSizes, in their final state.
    m_sigApplied.Emit();
}

// Plays the test sound on the speaker selected in the list, even when it has not been applied yet,
// and then restores the one in use.
void CSettab1Dlg::OnTestSpeaker()
{
    CRtmpAudioDevice* audio = m_devices.GetAudioDevice();
    const std::string listed = Combo(IDC_AUDIOOUT)->currentText().toStdString();
    // The current name has to be read before SelectOutput replaces it; otherwise there would be
    // nothing to switch back to.
    const std::string remembered = audio->GetCurrentOutputName();
    audio->SelectOutput(listed);
    // The tone keeps the speaker it started on, so switching back at once is safe.
    audio->PlayTestSound();
    if (listed != remembered)
        audio->SelectOutput(remembered);
}

void CSettab1Dlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    // A size event can arrive before the controls exist, and LayoutControls needs all of them.
    if (IsInitialized())
        LayoutControls(cx, cy);
}

// CSetDlg calls this after each change of mode, since no size event comes when the window keeps
// its dimensions.
void CSettab1Dlg::RefreshLayout()
{
    if (IsInitialized())
        LayoutControls(width(), height());
}

// Rebuilds the layout from nothing on every call, because the rows depend on m_bLocal and on the
// video and audio features. All controls are registered first, then the rows are put together, and
// only then is the layout computed. With everything enabled in local mode there are eleven control
// rows of 21 plus 15, which with 53 above and 21 plus 45 below comes to 515.
void CSettab1Dlg::LayoutControls(int width, int height)
{
    m_layout.RemoveAllWidgets();
    for (const LayoutName& entry : kLayoutNames)
        m_layout.AddWidget(entry.name, GetDlgItem(entry.id));
    CEva eva("EvaLayout", "EvaLayout,0,0,0,0");
    // The button column is wider than the Part's 33 + 17 so that "Browse..." and
    // "Test Audio" fit in every language; the right margin gives the room.
    eva.AddRow(" zzz,45,115,110,60,33,37,25,");
    eva.AddRow(" 53, ,,,,,,");
    const bool video = theApp.m_bUseVideo;
    if (video) {
        eva.AddRow(" 21, ,VideoRadio,VideoDeviceCombo,-,-,-,");
        eva.AddRow(kSpacer);
        // Remote mode has no picture row, as the request built in OnApply carries no picture.
        if (m_bLocal) {
            eva.AddRow(" 21, ,PictureRadio,PicturePath,-,BrowseBtn,-,");
            eva.AddRow(kSpacer);
        }
        eva.AddRow(" 21, ,VideoSizeStatic,VideoSizeCombo,-,-,-,");
        eva.AddRow(kSpacer);
        eva.AddRow(" 21, ,VideoFpsStatic,VideoFpsEdit,-,-,VideoFpsSpin,");
        eva.AddRow(kSpacer);
        eva.AddRow(" 21, ,BandWidthStatic,BandWidthCombo,-,-,-,");
        eva.AddRow(kSpacer);
    }
    if (theApp.m_bUseAudio) {
        eva.AddRow(" 21, ,AudioInStatic,AudioInCombo,-,-,-,");
        eva.AddRow(kSpacer);
        eva.AddRow(" 21, ,AudioOutStatic,AudioOutCombo,-,AudioOutTest,-,");
        eva.AddRow(kSpacer);
        // Echo and gain control are offered for this machine only; the six values of a remote
        // request do not include them.
        if (m_bLocal) {
            eva.AddRow(" 21, ,AudioParamStatic,AecCheck,AgcCheck,-,-,");
            eva.AddRow(kSpacer);
        }
    }
    // Camera control belongs to the local machine and to video, so both conditions have to hold.
    if (video && m_bLocal) {
        eva.AddRow(" 21, ,CamTitleStatic,-,-,-,-,");
        eva.AddRow(kSpacer);
        eva.AddRow(" 21, ,CamDeviceStatic,CamDeviceCombo,-,-,-,");
        eva.AddRow(kSpacer);
        eva.AddRow(" 21, ,CamPortStatic,CamPortCombo,-,-,-,");
        eva.AddRow(kSpacer);
    }
    eva.AddRow(" 21, ,,DefaultBtn,,ApplyBtn,-,");
    eva.AddRow(" 45, ,,,,,,");
    m_layout.SetLayout(eva);
    m_layout.DoLayout(width, height);
}

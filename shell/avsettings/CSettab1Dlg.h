#pragma once
// The device page of the audio and video settings: camera or a still
// picture, video size, frame rate, bandwidth, microphone, speaker, echo and
// gain control, a steerable camera and its port. Local mode drives this
// machine's media devices; remote mode shows another participant's report
// and sends the choice back.

#include "AMFVariant.h"
#include "AVSettingsHost.h"
#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "DeviceConfig.h"

#include <QString>

class CMediaDevices;
class QComboBox;
class CSpinButtonCtrl;

class CSettab1Dlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 148;
    enum : int {
        IDC_CAMERA = 1154,
        IDC_VIDEOSIZE = 1155,
        IDC_FPS_EDIT = 1156,
        IDC_FPS_SPIN = 1157,
        IDC_BANDWIDTH = 1158,
        IDC_AUDIOIN = 1159,
        IDC_AUDIOOUT = 1160,
        IDC_AGC = 1161,
        IDC_AEC = 1162,
        IDC_CAMPROTOCOL = 1135,
        IDC_CAMPORT = 1136,
        IDC_DEFAULTS = 1163,
        IDC_APPLY = 1110,
        IDC_TESTAUDIO = 1069,
        IDC_CAMERA_RADIO = 1169,
        IDC_PICTURE_RADIO = 1343,
        IDC_PICTURE_PATH = 1344,
        IDC_BROWSE = 1062,
        IDC_SIZE_LABEL = 1278,
        IDC_FPS_LABEL = 1279,
        IDC_BANDWIDTH_LABEL = 1280,
        IDC_AUDIOIN_LABEL = 1281,
        IDC_AUDIOOUT_LABEL = 1282,
        IDC_AUDIOPARAM_LABEL = 1283,
        IDC_CAMCONTROL_LABEL = 1255,
        IDC_CAMTYPE_LABEL = 1256,
        IDC_CAMPORT_LABEL = 1257,
    };

    // devices and host are borrowed and outlive the page.
    CSettab1Dlg(CMediaDevices& devices, AVSettingsHost& host, QWidget* parent = nullptr);

    void SetLocal(bool local) { m_bLocal = local; }
    bool IsLocal() const { return m_bLocal; }
    void SetUserID(unsigned userId) { m_nRemoteUserID = userId; }
    // Remote mode: keeps a copy of the report and fills the lists from it.
    void SetDevices(const AMFVariant* report);
    // Local mode: the lists from this machine's devices.
    void FillLists();
    // Takes "Config1" of the whole record, key by key.
    void SetConfig(const AMFVariant& record);
    DeviceConfig GetConfig() const;
    void ResetDefaults();
    void ApplyLanguage() override;

    // Places the rows again for the current mode and feature flags.
    void RefreshLayout();
    void OnApply();
    // Plays the test tone on the listed speaker and returns at once.
    void OnTestSpeaker();

    // Raised at the end of every Apply.
    CSignal0 m_sigApplied;
    // {"bShow": false} when the user's picture is withdrawn.
    CSignal1<AMFVariant> m_sigPicture;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;

private:
    void LayoutControls(int width, int height);
    void OnCameraChosen();
    void OnPictureChosen();
    void OnBrowse();
    void FillFixedList(int id, const QString& first, const QStringList& rest);
    void SelectIndex(int id, int index);
    QComboBox* Combo(int id) const;

    CMediaDevices& m_devices;
    AVSettingsHost& m_host;
    CEvaLayout m_layout;
    CSpinButtonCtrl* m_spin = nullptr;

    bool m_bCameraChosen = true;
    QString m_strPicturePath;
    QString m_strCameraName;
    int m_nCameraIndex = 0;
    int m_nVideoSize = 2;
    int m_nFrameRate = 10;
    int m_nBandwidth = 0;
    QString m_strAudioIn;
    QString m_strAudioOut;

public:
    bool m_bCheckAgc = true;
    bool m_bCheckAec = true;
    int m_nDeviceType = 0;
    int m_nPort = 0;

private:
    bool m_bLocal = true;
    unsigned m_nRemoteUserID = 0;
    AMFVariant m_varDevices;
    std::map<int, int> m_cameraSizes;
};

#pragma once
// The local devices and their settings: at admission the saved settings are
// applied and the devices announced; the chairman reads and changes a
// participant's devices ("ClientFunc_GetAVProp", its answer and
// "ClientFunc_SetAVProp", gated by session/video's AVPropGate); the settings
// and video-adjustment dialogs, made at their first use.

#include "AMFVariant.h"
#include "CSignal.h"

#include <memory>

struct AVSettingsHost;
class CMeetingMainDlg;
class CSetDlg;
class CVideoSetingDlg;

class AVDeviceController : public CSignalReceiver
{
public:
    explicit AVDeviceController(CMeetingMainDlg& window);
    ~AVDeviceController() override;

    // At admission: the saved "Config1"/"Config2" applied to the media client,
    // then the devices announced as client properties.
    void ApplySavedAVSettings();
    void PublishLocalDevices();

    // Asks a participant for his devices; his answer is shown for 30 s.
    void RequestRemoteDevices(unsigned userId);
    void OnGetAVProp(AMFVariant& invoke);
    void OnGetAVPropACK(AMFVariant& invoke);
    void OnSetAVProp(AMFVariant& invoke);

    // The own settings (wiring rows 5, 31 and 44) and the video adjustment (row 43).
    void ShowSettings();
    void ShowVideoSettingDlg();
    // The dialogs already made read the new language.
    void ApplyLanguage();

    // Shared pointers: their types stay incomplete here. The host outlives the dialog.
    std::shared_ptr<AVSettingsHost> m_pAVSettingsHost;
    std::shared_ptr<CSetDlg> m_pSetDlg;
    std::shared_ptr<CVideoSetingDlg> m_pVideoSetingDlg;

private:
    void CreateSettingsDialog();

    CMeetingMainDlg& m_window;
};

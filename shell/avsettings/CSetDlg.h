#pragma once
// The audio and video settings window: the device page, and with the video
// feature the caption and transport pages, on tabs. Local mode edits this
// machine's devices and saves "av_setting.txt" after every Apply; remote mode
// shows only the device page for another participant and saves nothing.

#include "AMFVariant.h"
#include "AVSettingsHost.h"
#include "CDialogBase.h"
#include "CSettab1Dlg.h"
#include "CSettab2Dlg.h"
#include "CSettab3Dlg.h"
#include "CSignal.h"
#include "ProfileStore.h"

#include <QSize>

class CMediaDevices;
class QTabBar;

class CSetDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 103;
    static constexpr int IDC_TAB = 1109;

    // devices and host are borrowed and outlive the dialog.
    CSetDlg(CMediaDevices& devices, AVSettingsHost& host, QWidget* parent = nullptr);

    // Prepares one opening; report is the other participant's device report
    // in remote mode, null in local mode.
    void InitForUser(bool local, unsigned remoteUserId, const AMFVariant* report);
    // The window size of one opening.
    static QSize WindowSize(bool local, bool videoFeature);
    void ApplyLanguage() override;
    // Merges the pages' choices into "av_setting.txt"; what this run did not
    // touch (other cameras' sizes, an unloaded transport choice) stays.
    ProfileStatus SaveSettings();

    CSettab1Dlg& DevicePage() { return m_tab1; }
    CSettab2Dlg& CaptionPage() { return m_tab2; }
    CSettab3Dlg& TransportPage() { return m_tab3; }
    QTabBar* TabControl() const;
    bool IsLocal() const { return m_bLocal; }

    // {"bShow": false} when the user's picture is withdrawn.
    CSignal1<AMFVariant> m_sigPicture;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Closing only hides the window; it is opened again for the next use.
    void OnCancel() override { hide(); }
    void OnOK() override {}

private:
    void OnTabSelChange(int index);
    void OnTabApplied();
    void OnTabPicture(AMFVariant value);
    void PlacePages(int width, int height);

    CSettab1Dlg m_tab1;
    CSettab2Dlg m_tab2;
    bool m_bLocal = true;
    CSettab3Dlg m_tab3;
};

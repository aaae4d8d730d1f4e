#pragma once
// The sharing page of the data area (template 202). It offers the own share
// (a program or region through the chooser, or the desktop at once), shows
// the own share's state with its frame rate, colour depth and the giving of
// remote control, and shows another participant's share in its viewer frame.
// It never starts or stops the own share itself: it raises m_sigShareToggled
// and its owner runs the chooser, the media client and the announcement, and
// reports back (SetLocalShare, OnLocalShareStopped, EnableShareButtons).

#include "AMFVariant.h"
#include "AppShareAreaRules.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "CSignalReceiver.h"
#include "CViewDlg.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class CRtmpClient;

class CAppShareAreaDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 202;

    // `client` may be null (nothing is called then).
    explicit CAppShareAreaDlg(CRtmpClient* client, QWidget* parent = nullptr);
    ~CAppShareAreaDlg() override;

    void StartViewing(const AMFVariant& share);
    void StopViewing();
    void SetLocalShare(const QString& name, int shareType);
    void OnLocalShareStopped();
    void StopSharing();
    void OnControlStatusChanged(int status);
    void EnableShareButtons(bool enable);
    void ApplyLanguage() override;
    // The sharer being watched, 0 when none.
    uint32_t GetHostId() const { return m_nHostID; }

    // What the page needs of the meeting, handed by its owner.
    std::function<uint32_t()> m_localUserId;
    // Runs the participant picker; the picked id, or 0 when cancelled.
    std::function<uint32_t(QWidget* owner)> m_pickUser;

    // Intents: start (true) or stop (false) the own share; the page is back
    // from full screen; "ClientFunc_RemoteControl" to a participant with
    // false (control given) or true (taken back).
    CSignal1<bool> m_sigShareToggled;
    CSignal0 m_sigRestored;
    CSignal2<uint32_t, bool> m_sigRemoteControl;

    bool m_bShareActive = false;
    std::string m_strHost;
    uint32_t m_nPort = 0;
    uint32_t m_nHostID = 0;
    uint32_t m_nLocalUserID = 0;
    std::string m_strShareKey;
    int m_nShareType = 0;
    bool m_bOwnShare = false;
    CViewDlg m_ViewDlg;
    bool m_bFullScreen = false;
    QWidget* m_hOldParent = nullptr;
    bool m_bControlGranted = false;
    uint32_t m_nControlUserID = 0; // the participant last given control
    // Whether the share buttons are enabled, kept for a page not made yet:
    // the control right can come before the page is first shown.
    bool m_bShareButtonsEnabled = false;

    AppShareAreaState State() const { return {m_bShareActive, m_bOwnShare, m_nShareType}; }
    void RecalcLayout();
    void ToggleFullScreen();

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // Enter ends nothing here; Escape only leaves full screen.
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnShareButton();
    void OnShareDesktop();
    void OnControlButton();
    void OnFrameRateChosen();
    void OnColourChosen();
    void GiveControl(uint32_t userId);
    void TakeControlBack();
    void FillBoxes();
    void SetCaption(int id, const QString& text);

    CRtmpClient* m_pClient;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
};

#pragma once
// A video window's title bar (template 168): the participant's name with
// the live bit rate, the settings button of the own camera, the main-video
// and full-screen buttons, and the close button or, for the live user of a
// live meeting, the live label. UI thread only.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"

class IMeetingCore;

class CVideoToolbarDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 168;
    enum : int {
        IDC_USER_NAME = 1237,
        IDC_CONFIG = 1028,
        IDC_MAIN_VIDEO = 1041,
        IDC_FULL_SCREEN = 1042,
        IDC_CLOSE = 1124,
        IDC_BITRATE = 1359,
        IDC_LIVE_STATUS = 1075,
    };
    static constexpr int TIMER_BITRATE = 1;
    static constexpr int kBitratePeriod = 3000;

    explicit CVideoToolbarDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CVideoToolbarDlg() override;

    void SetVideo(int userId, bool isLocal, int videoIndex);
    void ToggleMainVideo(bool publish);
    void SetLiveState(int state);
    void SetLiveMain(int state);
    void RecalcLayout();
    void ApplyLanguage() override;

    bool IsMainVideo() const { return m_bMainVideo; }
    int LiveState() const { return m_nLiveState; }
    QString UserNameText() const;

    // The buttons (also what a click does).
    void OnConfigButton();
    void OnMainVideoButton();
    void OnFullScreenButton();
    void OnCloseButton();
    // Timer 1: the name label with the current rate.
    void UpdateBitrate();

    CSignal2<int, int> m_sigCloseVideo;
    CSignal2<int, int> m_sigMainVideo;
    CSignal2<int, int> m_sigFullScreen;
    CSignal0 m_sigVideoSettings;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    void OnCancel() override {}
    void OnOK() override {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsActionAllowed() const;
    void ShowLiveLabel(bool live);

    IMeetingCore& m_core;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
    int m_nUserID = 0;
    bool m_bLocal = false;
    int m_nVideoIndex = 0;
    bool m_bMainVideo = false;
    bool m_bFullScreen = false;
    bool m_bLiveUser = false;
    int m_nLiveState = 0;
};

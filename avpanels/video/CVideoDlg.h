#pragma once
// One tile of the video panel (template 139): one camera of one participant
// with its toolbar, its picture window and, while the mouse is over the tile
// and camera control is possible, its camera bar. Its requests leave as
// signals that the panel relays. UI thread only.

#include "CCameraBarDlg.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CMyVideoDlg.h"
#include "CSignal.h"
#include "CVideoToolbarDlg.h"

class IMeetingCore;
class QMenu;

class CVideoDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 139;
    enum : int {
        ID_ALLOW_CONTROL = 32886,
        ID_REMOTE_SETTINGS = 32885,
        ID_SYNC_VIDEO = 32915,
        ID_FULL_SCREEN = 32883,
    };
    static constexpr int TIMER_CAMERA_BAR = 1;
    static constexpr int kCameraBarPeriod = 1000;

    explicit CVideoDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CVideoDlg() override;

    // Before the window is created.
    void SetVideo(int userId, int videoIndex, bool isLocal);
    void GetVideo(int* userId, int* videoIndex) const;
    // The picture window as the media client takes it.
    IMediaWindow* GetRenderWindow() const;
    void SetPicture(const QString& path);
    void ApplyLanguage() override;
    void SetLiveState(int state);
    void SetLiveMain(int state);
    bool IsMainVideo() const;
    void ToggleMainVideo();
    void ToggleFullScreen(int userId, int videoIndex);
    void RecalcLayout();
    bool IsCameraBarAllowed() const;
    bool IsFullScreen() const { return m_bFullScreen; }

    // Menu 161 at the cursor, and its commands.
    void OnVideoContextMenu();
    // Texts and states of menu 161 for the moment it opens.
    bool PrepareVideoMenu();
    void OnAllowCameraControl();
    void OnRemoteVideoSettings();
    void OnSyncVideo();
    // Timer 1: the camera bar follows the mouse.
    void OnCameraBarTimer();

    CVideoToolbarDlg& Toolbar() { return m_Toolbar; }
    CCameraBarDlg& CameraBar() { return m_CameraBar; }
    CMyVideoDlg& Picture() { return m_Picture; }
    QMenu* VideoMenu() const { return m_menuVideo; }

    CSignal0 m_sigLocalSettings;
    CSignal2<int, int> m_sigMainVideo;
    CSignal3<int, int, bool> m_sigFullScreen;
    CSignal3<bool, int, int> m_sigLiveChange;
    CSignal2<int, int> m_sigCloseVideo;
    CSignal0 m_sigVideoSettings;
    // The remote-settings item on another participant's window: the meeting
    // window asks him, so that it knows whose report to expect.
    CSignal1<uint32_t> m_sigRemoteSettings;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnCancel() override {}
    void OnOK() override {}
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The toolbar's signals.
    void OnToolbarMainVideo(int userId, int videoIndex);
    void OnToolbarFullScreen(int userId, int videoIndex);
    void OnToolbarClose(int userId, int videoIndex);
    void OnToolbarSettings();

    IMeetingCore& m_core;
    bool m_bLocal = false;
    int m_nUserID = 0;
    int m_nVideoIndex = 0;
    bool m_bAllowVideoControl = false;
    bool m_bFullScreen = false;
    // Activated since it went full screen: only then does losing activation bring it back.
    bool m_bActiveFullScreen = false;
    QMenu* m_menuVideo = nullptr;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
    CCameraBarDlg m_CameraBar;
    CVideoToolbarDlg m_Toolbar;
    CMyVideoDlg m_Picture;
};

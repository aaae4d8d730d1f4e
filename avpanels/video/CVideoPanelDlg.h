#pragma once
// The video panel of the meeting window (template 134): one video window per
// watched camera, laid out as a grid or around one main video, the whole
// panel maximised or detached to full screen, and the windows' requests
// relayed to the meeting window through the panel's signals. The panel does
// not talk to the media client: the meeting window plays each stream into
// the render window AddVideo returns. UI thread only.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "VideoWindowList.h"

#include <QPointer>
#include <QRect>

class CVideoDlg;
class IMeetingCore;
class IMediaWindow;
class QMenu;

class CVideoPanelDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 134;
    enum : int {
        IDC_MAXIMIZE = 1069,
        IDC_ASPECT = 1071,
        IDC_TITLE = 1125,
        IDC_INFO = 1356,
    };
    enum : int { ID_ASPECT_16X9 = 33041, ID_ASPECT_4X3 = 33042 };

    explicit CVideoPanelDlg(IMeetingCore& core, QWidget* parent = nullptr);
    ~CVideoPanelDlg() override;

    // A new window for the pair; its render window for the media client.
    IMediaWindow* AddVideo(int userId, int videoIndex);
    // Takes the first window of the pair away (always 0). The window is
    // deleted once the call that asked for it has returned: a close button's
    // signals may still be emitting.
    int RemoveVideo(int userId, int videoIndex);
    CVideoDlg* FindVideo(int userId, int videoIndex) const;
    // Null outside 0 .. GetVideoCount() - 1.
    CVideoDlg* GetVideoAt(int position) const;
    int GetVideoCount() const;
    void ToggleMainVideo(int userId, int videoIndex);
    void SetVideoLiveState(int userId, int videoIndex, int state);
    void SetVideoLiveMain(int userId, int videoIndex, int state);
    void SetFullScreenMode(bool on);
    void ShowAspectButton(bool show);
    void ApplyLanguage() override;
    void RecalcLayout();

    // Slots of the windows' signals.
    void SetMainVideo(int userId, int videoIndex);
    void SetVideoFullScreen(int userId, int videoIndex, bool on);

    // Button 1069 (also Esc while full screen, and losing activation while detached).
    void OnMaximizeButton();
    void OnAspectButton();
    void OnAspect16x9();
    void OnAspect4x3();
    void ShowStaticInfo();
    void HideStaticInfo();

    bool IsMainVideoMode() const { return m_vecVideos.IsMainVideoMode(); }
    int MainUserID() const { return m_vecVideos.MainUserID(); }
    bool IsFullScreen() const { return m_bFullScreen; }
    int AspectX() const { return m_nAspectX; }
    QMenu* AspectMenu() const { return m_menuAspect; }
    // The rows of the last grid layout (empty in main-video mode).
    const CEva& LayoutTable() const { return m_LayoutTable; }

    CSignal0 m_sigRestored;
    CSignal3<bool, int, int> m_sigLiveChange;
    CSignal2<int, int> m_sigCloseVideo;
    CSignal0 m_sigVideoSettings;
    CSignal0 m_sigLocalSettings;
    // A window's remote-settings item on another participant: his id.
    CSignal1<uint32_t> m_sigRemoteSettings;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnCancel() override {}
    void OnOK() override {}
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Relays of the windows' signals.
    void OnWindowLiveChange(bool on, int userId, int videoIndex);
    void OnWindowCloseVideo(int userId, int videoIndex);
    void OnWindowVideoSettings();
    void OnWindowLocalSettings();
    void OnWindowRemoteSettings(uint32_t userId);
    void Disconnect(CVideoDlg* window);
    void SetButtonText(int id, const QString& text);

    IMeetingCore& m_core;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
    VideoWindowList<CVideoDlg> m_vecVideos;
    bool m_bFullScreen = false;
    // Activated since it was detached: only then does losing activation bring it back.
    bool m_bActiveDetached = false;
    QPointer<QWidget> m_hOldParent;
    QRect m_rcDocked;
    int m_nAspectX = 4;
    int m_nAspectY = 3;
    QMenu* m_menuAspect = nullptr;
};

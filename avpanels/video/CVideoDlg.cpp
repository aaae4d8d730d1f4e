/*
 * Holds one video tile: a toolbar on top, the picture in the middle and, when permitted, a camera
 * bar below. Requests from the toolbar and the context menu mostly leave as signals, and whoever
 * owns the tile acts on them. SetVideo names the stream and has to run before OnInitDialog, which
 * hands the values on to both bars. After that a timer follows the pointer to show or hide the
 * camera bar, and OnMessage receives the menu request of the picture window as well as the chosen
 * commands. Full screen is a flag kept here and announced by signal.
 */
#include "CVideoDlg.h"

#include "CParticipant.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "RtmpClient.h"
#include "SkinKit.h"
#include "VideoMeetingState.h"
#include "VideoMenuRules.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

#include <array>

namespace {

const DialogTemplate kTemplate{CVideoDlg::IDD, 160, 130, "MS Shell Dlg", 9, {}};

// Menu 161's popup.
constexpr std::array kMenuCommands = {CVideoDlg::ID_ALLOW_CONTROL, CVideoDlg::ID_REMOTE_SETTINGS,
                                      CVideoDlg::ID_SYNC_VIDEO};

// Finds an item by the command id that OnInitDialog stored as its data. PrepareVideoMenu uses the
// result without a null check, so each id it asks for must be listed in kMenuCommands.
QAction* FindAction(QMenu* menu, int command)
{
    for (QAction* action : menu->actions())
        if (action->data().toInt() == command)
            return action;
    return nullptr;
}

void ApplyItem(QAction* action, const VideoMenuItemState& state)
{
    action->setEnabled(state.enabled);
    action->setChecked(state.checked);
}

} // namespace

CVideoDlg::CVideoDlg(IMeetingCore& core, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_core(core)
    , m_CameraBar(core)
    , m_Toolbar(core)
    , m_Picture(core)
{
}

CVideoDlg::~CVideoDlg() = default;

void CVideoDlg::SetVideo(int userId, int videoIndex, bool isLocal)
{
    m_nUserID = userId;
    m_nVideoIndex = videoIndex;
    m_bLocal = isLocal;
}

void CVideoDlg::GetVideo(int* userId, int* videoIndex) const
{
    // Either pointer may be null when the caller wants just one of the values.
    if (userId)
        *userId = m_nUserID;
    if (videoIndex)
        *videoIndex = m_nVideoIndex;
}

IMediaWindow* CVideoDlg::GetRenderWindow() const
{
    // This works before OnInitDialog too, because the picture window makes its bridge in its
    // constructor.
    return m_Picture.GetMediaWindow();
}

bool CVideoDlg::OnInitDialog()
{
    m_menuVideo = new QMenu(this);
    m_menuVideo->setObjectName(QStringLiteral("VideoMenu"));
    for (int command : kMenuCommands) {
        // The items start without text; PrepareVideoMenu sets it at each opening, so the menu
        // follows a change of language without being rebuilt.
        QAction* action = m_menuVideo->addAction(QString());
        action->setData(command);
        action->setCheckable(true);
    }

    m_CameraBar.Create(this);
    m_Toolbar.Create(this);
    // The toolbar and camera bar keep their own copies of the user, origin and index.
    m_Toolbar.SetVideo(m_nUserID, m_bLocal, m_nVideoIndex);
    m_CameraBar.SetVideo(m_nUserID, m_bLocal, m_nVideoIndex);
    m_Toolbar.m_sigMainVideo.Connect(this, &CVideoDlg::OnToolbarMainVideo);
    m_Toolbar.m_sigFullScreen.Connect(this, &CVideoDlg::OnToolbarFullScreen);
    m_Toolbar.m_sigCloseVideo.Connect(this, &CVideoDlg::OnToolbarClose);
    m_Toolbar.m_sigVideoSettings.Connect(this, &CVideoDlg::OnToolbarSettings);
    m_Picture.Create(this);
    m_CameraBar.show();
    m_Toolbar.show();
    m_Picture.show();
    SetTimer(TIMER_CAMERA_BAR, kCameraBarPeriod);
    return true;
}

void CVideoDlg::OnToolbarMainVideo(int userId, int videoIndex)
{
    m_sigMainVideo.Emit(userId, videoIndex);
}

void CVideoDlg::OnToolbarFullScreen(int userId, int videoIndex)
{
    ToggleFullScreen(userId, videoIndex);
}

void CVideoDlg::OnToolbarClose(int userId, int videoIndex)
{
    m_sigCloseVideo.Emit(userId, videoIndex);
}

void CVideoDlg::OnToolbarSettings()
{
    m_sigVideoSettings.Emit();
}

void CVideoDlg::SetPicture(const QString& path)
{
    m_Picture.SetPicture(path);
}

void CVideoDlg::ApplyLanguage()
{
    m_Toolbar.ApplyLanguage();
}

void CVideoDlg::SetLiveState(int state)
{
    m_Toolbar.SetLiveState(state);
}

void CVideoDlg::SetLiveMain(int state)
{
    m_Toolbar.SetLiveMain(state);
}

bool CVideoDlg::IsMainVideo() const
{
    return m_Toolbar.IsMainVideo();
}

void CVideoDlg::ToggleMainVideo()
{
    m_Toolbar.ToggleMainVideo(false);
}

void CVideoDlg::ToggleFullScreen(int userId, int videoIndex)
{
    // The flag flips before the signal goes out, so a slot that asks this tile already sees the
    // new state. The window has not been active in that state yet, hence the reset of
    // m_bActiveFullScreen.
    m_bFullScreen = !m_bFullScreen;
    m_bActiveFullScreen = false;
    m_sigFullScreen.Emit(userId, videoIndex, m_bFullScreen);
}

// The condition depends on whose video it is: the own one needs GetVideoPicture, another user's
// needs GetAllowVideoControl. A user who is not in the participant table gets no bar.
bool CVideoDlg::IsCameraBarAllowed() const
{
    const CParticipant* user = VideoMeetingState::FindUser(m_nUserID);
    if (!user)
        return false;
    return m_bLocal ? user->GetVideoPicture() : user->GetAllowVideoControl();
}

void CVideoDlg::RecalcLayout()
{
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    if (!m_Toolbar.IsInitialized())
        return;
    m_Layout.AddWidget("VideoBar", &m_Toolbar);
    m_Layout.AddWidget("CameraBar", &m_CameraBar);
    m_Layout.AddWidget("VideoStaticWnd", &m_Picture);
    m_LayoutTable.AddRow("EvaLayout, 0, 0, 0, 0");
    m_LayoutTable.AddRow("zzz,X,");
    m_LayoutTable.AddRow("21,VideoBar,");
    m_LayoutTable.AddRow("X,VideoStaticWnd,");
    // The camera bar has its row only when it may be used and the tile is not in full screen. In a
    // tile 240 high, the picture gets 240 - 21 - 20 = 199 with the bar and 219 without it.
    if (IsCameraBarAllowed() && !m_bFullScreen)
        m_LayoutTable.AddRow("20,CameraBar,");
    m_Layout.SetLayout(m_LayoutTable);
    m_Layout.DoLayout(width(), height());
}

void CVideoDlg::OnSize(int, int, int)
{
    // The layout has to come first, since the size reported to the media client below is the one
    // it gives the picture window.
    RecalcLayout();
    if (!m_Picture.IsInitialized())
        return;
    // The media client scales the stream to the picture window's new size.
    if (CRtmpClient* client = m_core.MediaClient())
        client->ResizeVideo(m_nUserID, m_Picture.width(), m_Picture.height(), m_bLocal, m_nVideoIndex);
}

void CVideoDlg::OnTimer(int id)
{
    if (id == TIMER_CAMERA_BAR)
        OnCameraBarTimer();
}

// Compares screen coordinates instead of waiting for mouse events, so the pointer also counts as
// inside while it is over a child window. When it is inside, a new layout also picks up a changed
// permission. Hiding the bar does not lay out the tile again, so the picture keeps its place.
void CVideoDlg::OnCameraBarTimer()
{
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    if (onScreen.contains(QCursor::pos()))
        RecalcLayout();
    else
        m_CameraBar.hide();
}

// Returning true marks a message as handled; anything else goes to the base class. ID_FULL_SCREEN
// is accepted here although the popup does not list it.
bool CVideoDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_VIDEO_CONTEXTMENU) {
        OnVideoContextMenu();
        result = 0;
        return true;
    }
    if (message == WM_COMMAND) {
        switch (static_cast<int>(wParam)) {
        case ID_ALLOW_CONTROL:
            OnAllowCameraControl();
            return true;
        case ID_REMOTE_SETTINGS:
            OnRemoteVideoSettings();
            return true;
        case ID_SYNC_VIDEO:
            OnSyncVideo();
            return true;
        case ID_FULL_SCREEN:
            ToggleFullScreen(m_nUserID, m_nVideoIndex);
            return true;
        default:
            break;
        }
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CVideoDlg::OnVideoContextMenu()
{
    // The menu is brought up to date at every opening, because the rights and states behind it can
    // change between two clicks.
    if (!PrepareVideoMenu())
        return;
    const QPoint at = QCursor::pos();
    dsTrackPopupMenu(m_menuVideo, TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

bool CVideoDlg::PrepareVideoMenu()
{
    // The menu is made in OnInitDialog; until then there is nothing to show.
    if (!m_menuVideo)
        return false;
    const VideoMenuState state =
        VideoMenuRules::Compute(VideoMeetingState::MenuInput(m_core, m_nUserID, m_nVideoIndex, m_bLocal, m_bAllowVideoControl));
    QAction* allow = FindAction(m_menuVideo, ID_ALLOW_CONTROL);
    QAction* settings = FindAction(m_menuVideo, ID_REMOTE_SETTINGS);
    QAction* sync = FindAction(m_menuVideo, ID_SYNC_VIDEO);
    allow->setText(g_VM_controlvideo_on);
    settings->setText(g_TBM_label_setting);
    sync->setText(state.liveText ? g_ULM_menu_LiveVideo : g_ULM_menu_syncVideo);
    ApplyItem(allow, state.allowControl);
    ApplyItem(settings, state.remoteSettings);
    ApplyItem(sync, state.syncVideo);
    // The settings item carries no check mark of its own.
    settings->setCheckable(false);
    return true;
}

void CVideoDlg::OnAllowCameraControl()
{
    // The new value goes to the core now and into MenuInput at the next opening of the menu.
    m_bAllowVideoControl = !m_bAllowVideoControl;
    m_core.AllowVideoControl(m_bAllowVideoControl);
}

void CVideoDlg::OnRemoteVideoSettings()
{
    // For the local user's own tile the local settings are requested; any other user's id goes out
    // with the remote request.
    if (static_cast<uint32_t>(m_nUserID) == m_core.LocalUserID()) {
        m_sigLocalSettings.Emit();
        return;
    }
    m_sigRemoteSettings.Emit(static_cast<uint32_t>(m_nUserID));
}

void CVideoDlg::OnSyncVideo()
{
    CParticipant* user = VideoMeetingState::FindUser(m_nUserID);
    if (!user)
        return;
    // Product type 1 switches the user as a whole between live and not live, and writes nothing to
    // the participant here. Otherwise the state is kept for each video index and recorded below.
    if (m_core.ProductType() == 1) {
        m_sigLiveChange.Emit(!user->IsLiveUser(), m_nUserID, m_nVideoIndex);
        return;
    }
    // Read once before the signal, so the value announced and the value stored agree whatever the
    // slot does: if it was false, true is sent and true is stored.
    const bool watched = user->IsSyncWatched(m_nVideoIndex);
    m_sigLiveChange.Emit(!watched, m_nUserID, m_nVideoIndex);
    // The slot may have changed the participant table: look the record up again.
    if (CParticipant* again = VideoMeetingState::FindUser(m_nUserID))
        again->SetSyncWatched(!watched, m_nVideoIndex);
}

void CVideoDlg::changeEvent(QEvent* event)
{
    CDialogBase::changeEvent(event);
    // Activation matters only to a full-screen tile that is a window of its own; inside the panel
    // it is ignored.
    if (event->type() != QEvent::ActivationChange || !m_bFullScreen || !isWindow())
        return;
    if (isActiveWindow()) {
        // Loss of activation counts only after the window has been active once, otherwise a change
        // during its opening would end full screen at once.
        m_bActiveFullScreen = true;
    } else if (m_bActiveFullScreen) {
        // A detached video returns as soon as it loses activation, once the
        // activation change is over (the panel reparents the window).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call runs later from the event loop, so everything is checked again: by then
                // the tile may have left full screen or become active again, and a second toggle
                // would undo that.
                if (m_bFullScreen && m_bActiveFullScreen && isWindow() && !isActiveWindow())
                    ToggleFullScreen(m_nUserID, m_nVideoIndex);
            },
            Qt::QueuedConnection);
    }
}

void CVideoDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves full screen wherever the keyboard is in the tile, not only
    // on its bar; the bar keeps the full-screen state, so it takes the key.
    if (event->key() == Qt::Key_Escape && m_bFullScreen) {
        // Nothing is toggled here; m_bFullScreen changes when the bar's signal reaches
        // OnToolbarFullScreen. The base class does not see this key press.
        QCoreApplication::sendEvent(&m_Toolbar, event);
        return;
    }
    CDialogBase::keyPressEvent(event);
}

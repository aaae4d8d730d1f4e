/*
 * Builds and arranges the video tiles of one panel and switches the panel, or a single tile,
 * between docked and full screen. AddVideo wires a tile's signals to the panel, which either acts
 * on them (main video, full screen) or emits them again under its own signals. Whatever changes
 * the tiles, the size, the aspect ratio or the language ends in RecalcLayout, which places the top
 * row and then chooses between a hint text, a grid and a main-video split. m_bFullScreen,
 * m_bActiveDetached and m_rcDocked carry the maximised state between OnMaximizeButton, changeEvent
 * and the Escape key.
 */
#include "CVideoPanelDlg.h"

#include "CMeetingApp.h"
#include "CVideoDlg.h"
#include "IMeetingCore.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "VideoTileLayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include <array>
#include <cstdio>

namespace {

using K = DialogControlKind;
using D = CVideoPanelDlg;

// These rectangles are only starting places: RecalcLayout moves the two buttons and the title, and
// ShowStaticInfo and HideStaticInfo move the info text.
constexpr std::array kControls = {
    DialogControl{D::IDC_MAXIMIZE, K::PushButton, 220, 1, 50, 14},
    DialogControl{D::IDC_ASPECT, K::PushButton, 166, 1, 50, 14, "", DCS_HIDDEN},
    DialogControl{D::IDC_TITLE, K::Static, 1, 3, 80, 10},
    DialogControl{D::IDC_INFO, K::Static, 60, 90, 150, 10},
};

const DialogTemplate kTemplate{D::IDD, 275, 200, "MS Shell Dlg", 9, kControls};

// The whole desktop, where a detached panel or video goes.
QRect DesktopRect()
{
    // This is the primary screen's rectangle, so a panel or tile detached on a second monitor
    // opens on the primary one. With no screen at all, 1024 by 768 still gives the window a size.
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// The parent is remembered because OnMaximizeButton reparents the panel to it both when detaching
// and when docking. It is held in a QPointer, which turns null if that widget is destroyed first.
CVideoPanelDlg::CVideoPanelDlg(IMeetingCore& core, QWidget* parent)
    : CDialogBase(kTemplate, parent)
    , m_core(core)
    , m_hOldParent(parent)
{
}

// This body runs before the QObject base deletes the remaining children, and a tile deleted here
// leaves the child list, so none is deleted twice. A tile that RemoveVideo took off the list is
// still a child and goes with the panel, even if its deferred deletion has not run yet.
CVideoPanelDlg::~CVideoPanelDlg()
{
    // Windows detached to full screen are no children of the panel any more.
    for (CVideoDlg* window : m_vecVideos.Windows())
        delete window;
}

bool CVideoPanelDlg::OnInitDialog()
{
    // A panel constructed without a parent takes the one it has by now as the place to return to.
    if (!m_hOldParent)
        m_hOldParent = parentWidget();
    dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("videochilddialog"), 1);
    dsSkinWindow(GetDlgItem(IDC_MAXIMIZE), SKIN_BUTTON, QStringLiteral("flat.button"), 1);
    dsSkinWindow(GetDlgItem(IDC_ASPECT), SKIN_BUTTON, QStringLiteral("flat.button"), 1);
    dsSkinWindow(GetDlgItem(IDC_INFO), SKIN_STATIC, QStringLiteral("static.general"), 1);
    // The title reads light on the dark panel too.
    dsSkinWindow(GetDlgItem(IDC_TITLE), SKIN_STATIC, QStringLiteral("static.general"), 1);
    GetDlgItem(IDC_ASPECT)->hide();
    connect(GetControl<QAbstractButton>(IDC_MAXIMIZE), &QAbstractButton::clicked, this,
            [this] { OnMaximizeButton(); });
    connect(GetControl<QAbstractButton>(IDC_ASPECT), &QAbstractButton::clicked, this, [this] { OnAspectButton(); });

    m_menuAspect = new QMenu(this);
    m_menuAspect->setObjectName(QStringLiteral("AspectMenu"));
    for (auto [command, text] : {std::pair{ID_ASPECT_16X9, "16:9"}, std::pair{ID_ASPECT_4X3, "4:3"}}) {
        QAction* action = m_menuAspect->addAction(QString::fromLatin1(text));
        // The command id travels in the action's data, where OnAspectButton reads it back to
        // decide which item gets the check mark.
        action->setData(command);
        action->setCheckable(true);
    }
    ApplyLanguage();
    return true;
}

// The caption goes to the skin's draw item, not to the button's own text property.
void CVideoPanelDlg::SetButtonText(int id, const QString& text)
{
    dsSetDrawItemValue(GetDlgItem(id), QStringLiteral("general.text"), text);
}

void CVideoPanelDlg::ApplyLanguage()
{
    if (!IsInitialized())
        return;
    // The caption names what the next click does, so a maximised panel keeps its return text
    // through a language change.
    SetButtonText(IDC_MAXIMIZE, m_bFullScreen ? g_VM_toolTip_MaxSizeReturn : g_VM_toolTip_MaxSize);
    dsSetDrawItemValue(GetDlgItem(IDC_INFO), QStringLiteral("general.text"), g_TOOLTIP_video_panel);
    SetButtonText(IDC_ASPECT, g_CBM_label_Video_Show);
    if (auto* title = GetControl<QLabel>(IDC_TITLE))
        title->setText(g_Video_Title);
    // The button and title widths are measured from the texts, so a new language needs a new top
    // row.
    RecalcLayout();
}

IMediaWindow* CVideoPanelDlg::AddVideo(int userId, int videoIndex)
{
    auto* window = new CVideoDlg(m_core);
    // The tile is local when its id equals this client's own; the cast is there because the core's
    // id is unsigned.
    window->SetVideo(userId, videoIndex, static_cast<uint32_t>(userId) == m_core.LocalUserID());
    window->Create(this);
    window->m_sigMainVideo.Connect(this, &CVideoPanelDlg::SetMainVideo);
    window->m_sigFullScreen.Connect(this, &CVideoPanelDlg::SetVideoFullScreen);
    window->m_sigLiveChange.Connect(this, &CVideoPanelDlg::OnWindowLiveChange);
    window->m_sigCloseVideo.Connect(this, &CVideoPanelDlg::OnWindowCloseVideo);
    window->m_sigVideoSettings.Connect(this, &CVideoPanelDlg::OnWindowVideoSettings);
    window->m_sigLocalSettings.Connect(this, &CVideoPanelDlg::OnWindowLocalSettings);
    window->m_sigRemoteSettings.Connect(this, &CVideoPanelDlg::OnWindowRemoteSettings);
    window->show();
    // The tile has to be in the list before the layout runs, because RecalcLayout takes both the
    // count and the positions from there.
    m_vecVideos.Append(window);
    RecalcLayout();
    return window->GetRenderWindow();
}

// Mirrors the connections made in AddVideo one for one; a signal connected there needs its line
// here too. Without this, a removed tile waiting for deletion could still call into the panel.
void CVideoPanelDlg::Disconnect(CVideoDlg* window)
{
    window->m_sigMainVideo.Disconnect(this);
    window->m_sigFullScreen.Disconnect(this);
    window->m_sigLiveChange.Disconnect(this);
    window->m_sigCloseVideo.Disconnect(this);
    window->m_sigVideoSettings.Disconnect(this);
    window->m_sigLocalSettings.Disconnect(this);
    window->m_sigRemoteSettings.Disconnect(this);
}

int CVideoPanelDlg::RemoveVideo(int userId, int videoIndex)
{
    // The tile leaves the list first, so lookups and the layout stop seeing it while the object
    // itself lives on until the event loop deletes it.
    if (CVideoDlg* window = m_vecVideos.Remove(userId, videoIndex)) {
        Disconnect(window);
        window->hide();
        // Back under the panel, so that a detached one does not outlive it.
        if (window->parentWidget() != this)
            window->setParent(this, Qt::Widget);
        window->deleteLater();
    }
    RecalcLayout();
    return 0;
}

CVideoDlg* CVideoPanelDlg::FindVideo(int userId, int videoIndex) const
{
    return m_vecVideos.Find(userId, videoIndex);
}

CVideoDlg* CVideoPanelDlg::GetVideoAt(int position) const
{
    return m_vecVideos.At(position);
}

int CVideoPanelDlg::GetVideoCount() const
{
    return m_vecVideos.Count();
}

// This call and the two live-state calls below do nothing when the pair has no tile, so callers
// need not check first.
void CVideoPanelDlg::ToggleMainVideo(int userId, int videoIndex)
{
    if (CVideoDlg* window = FindVideo(userId, videoIndex))
        window->ToggleMainVideo();
}

void CVideoPanelDlg::SetVideoLiveState(int userId, int videoIndex, int state)
{
    if (CVideoDlg* window = FindVideo(userId, videoIndex))
        window->SetLiveState(state);
}

void CVideoPanelDlg::SetVideoLiveMain(int userId, int videoIndex, int state)
{
    if (CVideoDlg* window = FindVideo(userId, videoIndex))
        window->SetLiveMain(state);
}

// The list keeps track of which video is the main one and calls back with a tile that has to be
// toggled. The tiles are laid out again only when the list reports true.
void CVideoPanelDlg::SetMainVideo(int userId, int videoIndex)
{
    if (m_vecVideos.SetMainVideo(userId, videoIndex, [](CVideoDlg* first) { first->ToggleMainVideo(); }))
        RecalcLayout();
}

void CVideoPanelDlg::SetVideoFullScreen(int userId, int videoIndex, bool on)
{
    CVideoDlg* window = FindVideo(userId, videoIndex);
    if (!window)
        return;
    if (on) {
        // A window of the panel's: the meeting window runs modal, and a window
        // that is not its own is blocked by it (never active, no keys).
        window->setParent(this, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setGeometry(DesktopRect());
        // In Qt setParent hides the widget, so the tile must be shown again here and in the other
        // branch.
        window->show();
        window->activateWindow();
    } else {
        window->setParent(this, Qt::Widget);
        window->show();
        // Until this runs the returned tile still has the size of the desktop.
        RecalcLayout();
    }
}

void CVideoPanelDlg::OnWindowLiveChange(bool on, int userId, int videoIndex)
{
    m_sigLiveChange.Emit(on, userId, videoIndex);
}

void CVideoPanelDlg::OnWindowCloseVideo(int userId, int videoIndex)
{
    m_sigCloseVideo.Emit(userId, videoIndex);
}

void CVideoPanelDlg::OnWindowVideoSettings()
{
    m_sigVideoSettings.Emit();
}

void CVideoPanelDlg::OnWindowLocalSettings()
{
    m_sigLocalSettings.Emit();
}

void CVideoPanelDlg::OnWindowRemoteSettings(uint32_t userId)
{
    m_sigRemoteSettings.Emit(userId);
}

void CVideoPanelDlg::OnSize(int, int, int)
{
    RecalcLayout();
}

void CVideoPanelDlg::ShowStaticInfo()
{
    QWidget* info = GetDlgItem(IDC_INFO);
    const int w = CMeetingApp::GetTextWidth(info, g_TOOLTIP_video_panel, true);
    // Centred across the panel, with the top edge on the middle line: a panel of 800 by 600 and a
    // text 200 wide give x = (800 - 200) / 2 = 300 and y = 300.
    info->setGeometry((width() - w) / 2, height() / 2, w, 20);
    dsSetDrawItemValue(info, QStringLiteral("general.text"), g_TOOLTIP_video_panel);
    info->show();
}

void CVideoPanelDlg::HideStaticInfo()
{
    QWidget* info = GetDlgItem(IDC_INFO);
    info->setGeometry(0, 0, 0, 0);
    info->hide();
}

// Places the top row, then the tiles. With no tiles it shows the hint text; in grid mode named
// rows go through the layout engine; in main-video mode each tile gets its geometry directly. It
// may be called at any time, since it returns at once until the dialog is initialised.
void CVideoPanelDlg::RecalcLayout()
{
    if (!IsInitialized())
        return;
    const int cw = width();
    const int ch = height();

    // The top row, placed by hand.
    QWidget* maximize = GetDlgItem(IDC_MAXIMIZE);
    const int maxWidth = CMeetingApp::GetTextWidth(maximize, g_VM_toolTip_MaxSize, false);
    // The row is built from the right with gaps of 5. For a panel 800 wide, a maximise button of
    // 60 starts at 735 and ends at 795; the aspect button then ends at 795 - 60 - 5 = 730, so at a
    // width of 70 it starts at 660. The maximise button must be placed first, because its width is
    // read back for this.
    maximize->setGeometry(cw - 5 - maxWidth, 2, maxWidth, 21);
    QWidget* aspect = GetDlgItem(IDC_ASPECT);
    const int aspectWidth = CMeetingApp::GetTextWidth(aspect, g_CBM_label_Video_Show, false);
    const int aspectRight = (cw - 5) - maximize->width() - 5;
    aspect->setGeometry(aspectRight - aspectWidth, 2, aspectWidth, 21);
    QWidget* title = GetDlgItem(IDC_TITLE);
    // The measured width serves as the right edge: 42 gives a label from 2 to 42, which is 40
    // wide. The max keeps a measure below 2 from giving a negative width.
    const int titleRight = CMeetingApp::GetTextWidth(title, g_Video_Title, false);
    title->setGeometry(2, 5, std::max(0, titleRight - 2), 16);

    const int count = m_vecVideos.Count();
    if (count == 0) {
        // Clearing the table keeps LayoutTable() from reporting the rows of a grid that is gone.
        m_LayoutTable.Clear();
        ShowStaticInfo();
        return;
    }
    HideStaticInfo();
    // A panel without width or height has nothing to divide; the next OnSize lays the tiles out.
    if (cw == 0 || ch == 0)
        return;

    // Tiles are registered under their list position, and a position can pass to another tile
    // after a removal, so the names are bound afresh on each pass.
    m_Layout.RemoveAllWidgets();
    m_LayoutTable.Clear();
    uint32_t W = 0;
    uint32_t H = 0;
    const bool fits = VideoTileArea(cw, ch, W, H);

    if (!m_vecVideos.IsMainVideoMode()) {
        // When the tiles do not fit, the default grid stands in for a computed one.
        const VideoGrid grid = fits ? ComputeVideoGrid(W, H, static_cast<uint32_t>(count), m_nAspectX, m_nAspectY)
                                    : VideoGrid{};
        for (const std::string& row : VideoGridLayoutRows(grid))
            m_LayoutTable.AddRow(row);
        char name[32];
        for (int j = 0; j < count; ++j) {
            CVideoDlg* window = m_vecVideos.At(j);
            // A window detached to full screen keeps its name but is not placed.
            if (!window || window->parentWidget() != this)
                continue;
            // The number is the list position counted from zero, so the third tile is "video2"; a
            // skipped tile leaves the numbers of the others unchanged.
            std::snprintf(name, sizeof name, "video%d", j);
            m_Layout.AddWidget(name, window);
        }
        m_Layout.SetLayout(m_LayoutTable);
        m_Layout.DoLayout(cw, ch);
    } else if (fits) {
        // In this mode the layout table stays empty, and when the tiles do not fit they keep their
        // last geometry.
        bool below = false;
        const MainVideoSplit split = ComputeMainVideoLayout(W, H, static_cast<uint32_t>(count),
                                                            static_cast<uint32_t>(m_nAspectX),
                                                            static_cast<uint32_t>(m_nAspectY), below);
        std::vector<bool> visible;
        for (int j = 0; j < count; ++j) {
            CVideoDlg* window = m_vecVideos.At(j);
            // A missing or hidden tile still gets an entry, as false, so that an index here means
            // the same position as in the list; place.position below relies on that.
            visible.push_back(window && window->parentWidget() == this && !window->isHidden());
        }
        for (const VideoTilePlacement& place : MainVideoPlacements(split, below, visible)) {
            CVideoDlg* window = m_vecVideos.At(place.position);
            if (window && window->parentWidget() == this)
                window->setGeometry(place.x, place.y, place.width, place.height);
        }
    }
    update();
}

// A toggle with two ways of maximising. While the main window is itself full screen, the panel
// stays its child and only grows over its siblings; otherwise it becomes a top-level window over
// the desktop. Only the second way changes the parent and emits m_sigRestored on return.
void CVideoPanelDlg::OnMaximizeButton()
{
    if (m_core.FullScreen()) {
        // Inside the full-screen main window: fill it, or go back to the docked place.
        if (!m_bFullScreen) {
            // Saved before the panel grows, because this is the only record of the docked place.
            m_rcDocked = geometry();
            if (QWidget* parent = parentWidget())
                setGeometry(parent->rect());
            raise();
            m_bFullScreen = true;
            SetButtonText(IDC_MAXIMIZE, g_VM_toolTip_MaxSizeReturn);
        } else {
            setGeometry(m_rcDocked);
            m_bFullScreen = false;
            SetButtonText(IDC_MAXIMIZE, g_VM_toolTip_MaxSize);
        }
        return;
    }
    if (!m_bFullScreen) {
        // The flag must be set before the window is activated: changeEvent ignores activation
        // while it is false, and m_bActiveDetached would then stay unset.
        m_bFullScreen = true;
        m_bActiveDetached = false;
        m_rcDocked = geometry();
        // Still a window of the meeting window's: it runs modal, and a window
        // that is not its own is blocked by it (never active, so neither
        // Escape nor the return on losing activation could reach the panel).
        setParent(m_hOldParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setGeometry(DesktopRect());
        show();
        activateWindow();
        SetButtonText(IDC_MAXIMIZE, g_VM_toolTip_MaxSizeReturn);
    } else {
        setParent(m_hOldParent, Qt::Widget);
        // The saved rectangle is relative to the parent, so it is applied only once the panel is a
        // child again.
        setGeometry(m_rcDocked);
        show();
        m_bFullScreen = false;
        // Sent after the flag is cleared and the panel is back in place, so a receiver that asks
        // IsFullScreen() gets false.
        m_sigRestored.Emit();
        SetButtonText(IDC_MAXIMIZE, g_VM_toolTip_MaxSize);
    }
}

void CVideoPanelDlg::changeEvent(QEvent* event)
{
    CDialogBase::changeEvent(event);
    // Only a detached top-level panel reacts; one that merely fills the main window has no
    // activation of its own.
    if (event->type() != QEvent::ActivationChange || !m_bFullScreen || m_core.FullScreen() || !isWindow())
        return;
    if (isActiveWindow()) {
        m_bActiveDetached = true;
    } else if (m_bActiveDetached) {
        // A detached panel returns as soon as it loses activation; not from
        // inside the activation change itself, which reparenting would pull
        // the window from under.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The state is checked again because Escape may have docked the panel, or it may
                // have become active again, before the queued call runs. OnMaximizeButton is a
                // toggle, so a second call would detach the panel once more.
                if (m_bFullScreen && m_bActiveDetached && isWindow() && !isActiveWindow())
                    OnMaximizeButton();
            },
            Qt::QueuedConnection);
    }
}

void CVideoPanelDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    // Escape is accepted even when the panel is docked, so it goes neither to the base class nor
    // on to the parent.
    if (event->key() == Qt::Key_Escape) {
        if (m_bFullScreen)
            OnMaximizeButton();
        event->accept();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

void CVideoPanelDlg::OnAspectButton()
{
    if (!m_menuAspect)
        return;
    for (QAction* action : m_menuAspect->actions()) {
        const bool wide = action->data().toInt() == ID_ASPECT_16X9;
        // One comparison serves both items. At 4:3 the right side is false, so the 16:9 item (wide
        // true) is unchecked and the 4:3 item (wide false) is checked.
        action->setChecked(wide == (m_nAspectX == 16));
    }
    QWidget* button = GetDlgItem(IDC_ASPECT);
    // The menu opens at the button's lower left corner, converted to screen coordinates.
    const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
    dsTrackPopupMenu(m_menuAspect, TPM_RIGHTBUTTON, at.x(), at.y(), this);
}

bool CVideoPanelDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The aspect menu's two commands are handled here; other messages and commands go on to the
    // base class.
    if (message == WM_COMMAND) {
        if (static_cast<int>(wParam) == ID_ASPECT_16X9) {
            OnAspect16x9();
            return true;
        }
        if (static_cast<int>(wParam) == ID_ASPECT_4X3) {
            OnAspect4x3();
            return true;
        }
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CVideoPanelDlg::OnAspect16x9()
{
    // Both numbers change together before the layout: the tile computations take the pair, while
    // the menu's check mark looks at m_nAspectX alone.
    m_nAspectX = 16;
    m_nAspectY = 9;
    RecalcLayout();
}

void CVideoPanelDlg::OnAspect4x3()
{
    m_nAspectX = 4;
    m_nAspectY = 3;
    RecalcLayout();
}

// Changes only the look: the window title replaces the title label and the sheet skin replaces the
// child skin. Geometry, parent and m_bFullScreen are left to OnMaximizeButton.
void CVideoPanelDlg::SetFullScreenMode(bool on)
{
    if (!IsInitialized())
        return;
    if (on) {
        setWindowTitle(g_Video_Title);
        GetDlgItem(IDC_TITLE)->hide();
        dsSkinWindow(this, SKIN_DIALOG_SHEET, QStringLiteral("dialogsheet"), 1);
    } else {
        GetDlgItem(IDC_TITLE)->show();
        dsSkinWindow(this, SKIN_CHILD_DIALOG, QStringLiteral("videochilddialog"), 1);
    }
    SetButtonText(IDC_MAXIMIZE, g_VM_toolTip_MaxSize);
    SetButtonText(IDC_ASPECT, g_CBM_label_Video_Show);
}

void CVideoPanelDlg::ShowAspectButton(bool show)
{
    // No new layout is needed, since RecalcLayout gives the button its place whether it is visible
    // or not.
    if (QWidget* button = GetDlgItem(IDC_ASPECT))
        button->setVisible(show);
}

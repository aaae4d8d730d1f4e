// The window's layout and the chat area: the window's state picks the
// layout (MainWindowLayout), and the panels' object places them.

#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "Colorref.h"
#include "MainWindowLayout.h"
#include "SkinKit.h"

#include <QPainter>

// The skin's colour type of the dialog itself.
static constexpr int kCtlColorDialog = 4;

// Collects what the layout depends on from the session, the application and the panels. A new
// influence on the layout has to be added here to take effect.
MainLayoutState CMeetingMainDlg::LayoutState() const
{
    MainLayoutState state;
    state.addressRole = m_Session.m_nAddressRole;
    state.showUserList = m_Session.m_bShowUserList;
    state.fullScreen = theApp.m_bFullScreen;
    state.useVideo = theApp.m_bUseVideo;
    state.useDocList = theApp.m_bUseDocList;
    state.layoutMode = m_Session.m_nLayoutMode;
    state.showChatArea = theApp.m_bShowChatArea;
    state.chatPlacement = m_Panels.m_nChatAreaPlacement;
    return state;
}

void CMeetingMainDlg::Layout()
{
    // Calls can come while the window is still being built, so nothing is placed until the top bar
    // and the local participant exist.
    if (!m_Panels.m_pTopDlg || !m_Session.m_pLocalUser)
        return;
    m_Panels.Layout(LayoutState(), width(), height());
}

void CMeetingMainDlg::SetChatAreaPlacement(int placement)
{
    // Choosing a placement also brings a hidden chat area back.
    theApp.m_bShowChatArea = true;
    m_Panels.m_nChatAreaPlacement = placement;
    Layout();
}

void CMeetingMainDlg::ToggleChatArea()
{
    theApp.m_bShowChatArea = !theApp.m_bShowChatArea;
    // Any other placement needs the whole window laid out again.
    if (m_Panels.m_nChatAreaPlacement != 0) {
        Layout();
        return;
    }
    // Placement 0 re-splits the left column in place.
    if (m_Panels.ResplitChatColumn(theApp.m_bShowChatArea, theApp.m_bUseDocList))
        update();
}

QColor CMeetingMainDlg::OnCtlColor(int colourType, const QColor& defaultColour) const
{
    // Only the dialog's own type takes the skin's colour; other types keep the caller's default.
    if (colourType == kCtlColorDialog)
        return ColorrefToQColor(dsGetColor(QStringLiteral("dialog.bk")));
    return defaultColour;
}

void CMeetingMainDlg::OnEraseBkgnd(QPainter& painter)
{
    painter.fillRect(rect(), OnCtlColor(kCtlColorDialog, palette().color(QPalette::Window)));
}

void CMeetingMainDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The background comes before the base class paints, or it would cover what the base draws.
    OnEraseBkgnd(painter);
    CDialogBase::paintEvent(event);
}

void CMeetingMainDlg::ShowLocalNotice(QString text)
{
    // A notice that comes before the chat panel exists is dropped, not kept for later.
    if (m_Panels.m_pExchangeAreaDlg)
        m_Panels.m_pExchangeAreaDlg->ShowNotice(QString(), text);
}

// The window's layout and the chat area. MainWindowLayout holds the texts,
// the choice and the bar assignments; this file applies them to the windows.

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CSplitterBar.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "ChatColumnSplit.h"
#include "Colorref.h"
#include "MainWindowLayout.h"
#include "SkinKit.h"

#include <QPainter>

// The skin's colour type of the dialog itself.
static constexpr int kCtlColorDialog = 4;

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
    state.chatPlacement = m_nChatAreaPlacement;
    return state;
}

QWidget* CMeetingMainDlg::LayoutWindow(LayoutPanel panel) const
{
    switch (panel) {
    case LayoutPanel::TopDlg: return m_pTopDlg.get();
    case LayoutPanel::BottomDlg: return m_pBottomDlg.get();
    case LayoutPanel::UserListDlg: return m_pUserListDlg.get();
    case LayoutPanel::DocListDlg: return m_pDocListDlg.get();
    case LayoutPanel::VideoPanelDlg: return m_pVideoPanelDlg.get();
    case LayoutPanel::ExchangeAreaDlg: return m_pExchangeAreaDlg.get();
    case LayoutPanel::DataDlg: return m_pDataDlg.get();
    case LayoutPanel::DataTextSplitter: return m_wndSplitDataText;
    case LayoutPanel::UserDocDataSplitter: return m_wndSplitUserDocData;
    case LayoutPanel::DataVideoPanelSplitter: return m_wndSplitDataVideo;
    case LayoutPanel::DocPanelSplitter: return m_wndSplitDocPanel;
    case LayoutPanel::UserDocSplitter: return m_wndSplitUserDoc;
    }
    return nullptr;
}

void CMeetingMainDlg::Layout()
{
    if (!m_pTopDlg || !m_Session.m_pLocalUser)
        return;
    // A layout mode or placement no text knows (a bus item may carry one)
    // keeps the last arrangement rather than blanking the window.
    int text = MainWindowLayout::ChooseText(LayoutState());
    if (text == 0)
        text = m_nLayoutText;
    if (text == 0)
        return;
    // The table, the registered windows and the bars' lists depend only on
    // the text and the full-screen state: a resize with neither changed only
    // places the windows again, with the same result as a rebuild.
    if (text == m_nLayoutText && theApp.m_bFullScreen == m_bLayoutFullScreen) {
        m_Layout.DoLayout(width(), height());
        return;
    }
    m_nLayoutText = text;
    m_bLayoutFullScreen = theApp.m_bFullScreen;

    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    for (int i = 0; i <= static_cast<int>(LayoutPanel::UserDocSplitter); ++i) {
        const auto panel = static_cast<LayoutPanel>(i);
        // In full screen the video panel lives outside the window's grid.
        if (panel == LayoutPanel::VideoPanelDlg && theApp.m_bFullScreen)
            continue;
        m_Layout.AddWidget(MainWindowLayout::PanelName(panel), LayoutWindow(panel));
    }
    for (const char* row : MainWindowLayout::TextRows(text))
        m_Eva.AddRow(row);
    for (LayoutPanel bar : MainWindowLayout::kBars) {
        const SplitterSides sides = MainWindowLayout::Splitter(text, bar);
        auto* splitter = static_cast<CSplitterBar*>(LayoutWindow(bar));
        if (!sides.assigned || !splitter)
            continue;
        std::vector<QWidget*> before;
        std::vector<QWidget*> after;
        for (LayoutPanel panel : sides.before)
            before.push_back(LayoutWindow(panel));
        for (LayoutPanel panel : sides.after)
            after.push_back(LayoutWindow(panel));
        splitter->SetWindowsBefore(before);
        splitter->SetWindowsAfter(after);
    }
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width(), height());
}

void CMeetingMainDlg::SetChatAreaPlacement(int placement)
{
    theApp.m_bShowChatArea = true;
    m_nChatAreaPlacement = placement;
    Layout();
}

void CMeetingMainDlg::ToggleChatArea()
{
    theApp.m_bShowChatArea = !theApp.m_bShowChatArea;
    if (m_nChatAreaPlacement != 0) {
        Layout();
        return;
    }
    if (!m_pUserListDlg || !m_pExchangeAreaDlg || !m_wndSplitUserDocData || !m_wndSplitUserDoc)
        return;
    // Placement 0 re-splits the left column in place; the next Layout brings
    // the table and the bars' lists back into line.
    const QRect list = m_pUserListDlg->geometry();
    const ChatColumnRects rects =
        ChatColumnSplit::Compute(list.x(), list.y(), list.width(), m_wndSplitUserDocData->height(),
                                 m_wndSplitUserDoc->height(), theApp.m_bShowChatArea, theApp.m_bUseDocList);
    m_pUserListDlg->setGeometry(rects.userList);
    if (rects.userDocBar)
        m_wndSplitUserDoc->setGeometry(*rects.userDocBar);
    if (rects.docList && m_pDocListDlg)
        m_pDocListDlg->setGeometry(*rects.docList);
    if (rects.docPanelBar && m_wndSplitDocPanel)
        m_wndSplitDocPanel->setGeometry(*rects.docPanelBar);
    if (rects.chatArea)
        m_pExchangeAreaDlg->setGeometry(*rects.chatArea);
    if (m_wndSplitDocPanel)
        m_wndSplitDocPanel->setVisible(theApp.m_bShowChatArea);
    m_pExchangeAreaDlg->setVisible(theApp.m_bShowChatArea);
    update();
}

QColor CMeetingMainDlg::OnCtlColor(int colourType, const QColor& defaultColour) const
{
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
    OnEraseBkgnd(painter);
    CDialogBase::paintEvent(event);
}

void CMeetingMainDlg::ShowLocalNotice(QString text)
{
    if (m_pExchangeAreaDlg)
        m_pExchangeAreaDlg->ShowNotice(QString(), text);
}

/*
 * Arranges the meeting window's panels and splitter bars by handing a numbered layout text to the
 * layout engine. AttachSplitters has to run first, since it fills the bar pointers; Layout then
 * chooses a text, resolves its panels through Window and tells each bar which windows lie on its
 * two sides. ResplitChatColumn goes round the engine and moves the left column's windows directly.
 * The text number and full-screen flag of the last arrangement decide whether Layout rebuilds or
 * merely places again.
 */
#include "MeetingPanels.h"

#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDialogBase.h"
#include "CDocListDlg.h"
#include "CExchangeAreaDlg.h"
#include "CSplitterBar.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CVideoPanelDlg.h"
#include "ChatColumnSplit.h"
#include "SkinKit.h"

#include <array>
#include <vector>

namespace {

struct SplitterSetting
{
    // A pointer to member, so one loop can fill five different fields of the object.
    CSplitterBar* MeetingPanels::*bar;
    int id;
    int orientation;
};

constexpr std::array kSplitterBars = {
    SplitterSetting{&MeetingPanels::m_wndSplitDataText, MeetingPanels::IDC_SPLIT_DATA_TEXT, CSplitterBar::kHorizontal},
    SplitterSetting{&MeetingPanels::m_wndSplitDataVideo, MeetingPanels::IDC_SPLIT_DATA_VIDEO, CSplitterBar::kVertical},
    SplitterSetting{&MeetingPanels::m_wndSplitUserDocData, MeetingPanels::IDC_SPLIT_USERDOC_DATA, CSplitterBar::kVertical},
    SplitterSetting{&MeetingPanels::m_wndSplitDocPanel, MeetingPanels::IDC_SPLIT_DOC_PANEL, CSplitterBar::kHorizontal},
    SplitterSetting{&MeetingPanels::m_wndSplitUserDoc, MeetingPanels::IDC_SPLIT_USER_DOC, CSplitterBar::kHorizontal},
};

// The column beside the data area keeps this much when a bar is dragged.
constexpr int kKeptColumnWidth = 275;

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the panel
// classes, and unique_ptr needs the complete types to delete them.
MeetingPanels::MeetingPanels() = default;
MeetingPanels::~MeetingPanels() = default;

// The control's description is not used: orientation and skin come later, from AttachSplitters.
QWidget* MeetingPanels::MakeSplitter(const DialogControl&, QWidget* owner)
{
    return new CSplitterBar(owner);
}

void MeetingPanels::AttachSplitters(CDialogBase& window)
{
    for (const SplitterSetting& splitter : kSplitterBars) {
        // The cast gives null both for a missing control and for one of another class; the null is
        // stored too, and the code below tests for it.
        CSplitterBar* bar = qobject_cast<CSplitterBar*>(window.GetDlgItem(splitter.id));
        this->*splitter.bar = bar;
        if (!bar)
            continue;
        bar->SetOrientation(splitter.orientation);
        dsSkinWindow(bar, 106, QStringLiteral("static"), 1);
    }
    // The kept column lies before this bar but after the data-video bar, hence the opposite
    // setters.
    if (m_wndSplitUserDocData)
        m_wndSplitUserDocData->SetMinBefore(kKeptColumnWidth);
    if (m_wndSplitDataVideo)
        m_wndSplitDataVideo->SetMinAfter(kKeptColumnWidth);
}

// Gives a pointer the caller does not own, null while a panel is not created or a bar was not
// found.
QWidget* MeetingPanels::Window(LayoutPanel panel) const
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

void MeetingPanels::Layout(const MainLayoutState& state, int width, int height)
{
    // A layout mode or placement no text knows (a bus item may carry one)
    // keeps the last arrangement rather than blanking the window.
    int text = MainWindowLayout::ChooseText(state);
    // Zero means no text fits. With text 3 in use and an unknown mode arriving, 3 is used again;
    // before any layout the stored number is 0 as well, and the method returns without placing
    // anything.
    if (text == 0)
        text = m_nLayoutText;
    if (text == 0)
        return;
    // The table, the registered windows and the bars' lists depend only on
    // the text and the full-screen state: a resize with neither changed only
    // places the windows again, with the same result as a rebuild.
    if (text == m_nLayoutText && state.fullScreen == m_bLayoutFullScreen) {
        // Windows are registered only past this return, so a panel has to exist before the layout
        // that first needs it.
        m_Layout.DoLayout(width, height);
        return;
    }
    m_nLayoutText = text;
    m_bLayoutFullScreen = state.fullScreen;

    m_Layout.RemoveAllWidgets();
    m_Eva.Clear();
    // Relies on the enumerators running from 0 with UserDocSplitter last; one added after it would
    // not be registered.
    for (int i = 0; i <= static_cast<int>(LayoutPanel::UserDocSplitter); ++i) {
        const auto panel = static_cast<LayoutPanel>(i);
        // In full screen the video panel lives outside the window's grid.
        if (panel == LayoutPanel::VideoPanelDlg && state.fullScreen)
            continue;
        m_Layout.AddWidget(MainWindowLayout::PanelName(panel), Window(panel));
    }
    for (const char* row : MainWindowLayout::TextRows(text))
        m_Eva.AddRow(row);
    for (LayoutPanel bar : MainWindowLayout::kBars) {
        const SplitterSides sides = MainWindowLayout::Splitter(text, bar);
        // The static_cast is valid only while kBars names nothing but splitter bars.
        auto* splitter = static_cast<CSplitterBar*>(Window(bar));
        // A bar this text does not assign keeps the lists it had.
        if (!sides.assigned || !splitter)
            continue;
        std::vector<QWidget*> before;
        std::vector<QWidget*> after;
        for (LayoutPanel panel : sides.before)
            before.push_back(Window(panel));
        for (LayoutPanel panel : sides.after)
            after.push_back(Window(panel));
        splitter->SetWindowsBefore(before);
        splitter->SetWindowsAfter(after);
    }
    // Comes after the widgets and rows are in, because the table refers to the panels by name.
    m_Layout.SetLayout(m_Eva);
    m_Layout.DoLayout(width, height);
}

bool MeetingPanels::ResplitChatColumn(bool chatShown, bool useDocList)
{
    // These four are dereferenced unconditionally below; the document list and its bar are
    // optional and tested where they are used.
    if (!m_pUserListDlg || !m_pExchangeAreaDlg || !m_wndSplitUserDocData || !m_wndSplitUserDoc)
        return false;
    // The next layout brings the table and the bars' lists back into line.
    const QRect list = m_pUserListDlg->geometry();
    // The user list supplies the column's left, top and width, the vertical bar beside it the
    // height.
    const ChatColumnRects rects =
        ChatColumnSplit::Compute(list.x(), list.y(), list.width(), m_wndSplitUserDocData->height(),
                                 m_wndSplitUserDoc->height(), chatShown, useDocList);
    m_pUserListDlg->setGeometry(rects.userList);
    // A rectangle that was not computed leaves its window where it stands.
    if (rects.userDocBar)
        m_wndSplitUserDoc->setGeometry(*rects.userDocBar);
    if (rects.docList && m_pDocListDlg)
        m_pDocListDlg->setGeometry(*rects.docList);
    if (rects.docPanelBar && m_wndSplitDocPanel)
        m_wndSplitDocPanel->setGeometry(*rects.docPanelBar);
    if (rects.chatArea)
        m_pExchangeAreaDlg->setGeometry(*rects.chatArea);
    // Visibility follows chatShown alone, whether or not a rectangle came back.
    if (m_wndSplitDocPanel)
        m_wndSplitDocPanel->setVisible(chatShown);
    m_pExchangeAreaDlg->setVisible(chatShown);
    return true;
}

#pragma once
// The meeting window's panels as one object: the bars, the video panel, the
// chat area, the data area, the user and document lists, the five splitter
// bars between them, and the layout that places them. The window owns it
// and reaches every panel through it.

#include "CEva.h"
#include "CEvaLayout.h"
#include "MainWindowLayout.h"

#include <memory>

class CBottomDlg;
class CDataDlg;
class CDialogBase;
struct DialogControl;
class CDocListDlg;
class CExchangeAreaDlg;
class CSplitterBar;
class CTopDlg;
class CUserListDlg;
class CVideoPanelDlg;
class QWidget;

class MeetingPanels
{
public:
    // The splitter bars' controls in the window's template.
    enum : int {
        IDC_SPLIT_DATA_TEXT = 1011,
        IDC_SPLIT_DATA_VIDEO = 1012,
        IDC_SPLIT_USERDOC_DATA = 1013,
        IDC_SPLIT_DOC_PANEL = 1209,
        IDC_SPLIT_USER_DOC = 1214,
    };

    MeetingPanels();
    ~MeetingPanels();
    MeetingPanels(const MeetingPanels&) = delete;
    MeetingPanels& operator=(const MeetingPanels&) = delete;

    // Null until the window creates them.
    std::unique_ptr<CTopDlg> m_pTopDlg;
    std::unique_ptr<CBottomDlg> m_pBottomDlg;
    std::unique_ptr<CVideoPanelDlg> m_pVideoPanelDlg;
    std::unique_ptr<CExchangeAreaDlg> m_pExchangeAreaDlg;
    std::unique_ptr<CDataDlg> m_pDataDlg;
    std::unique_ptr<CUserListDlg> m_pUserListDlg;
    std::unique_ptr<CDocListDlg> m_pDocListDlg;

    // Children of the window, found by AttachSplitters.
    CSplitterBar* m_wndSplitDataText = nullptr;
    CSplitterBar* m_wndSplitDataVideo = nullptr;
    CSplitterBar* m_wndSplitUserDocData = nullptr;
    CSplitterBar* m_wndSplitDocPanel = nullptr;
    CSplitterBar* m_wndSplitUserDoc = nullptr;

    // 0: the chat area sits in the left column; 1: below the data area or video panel.
    int m_nChatAreaPlacement = 0;

    static constexpr int kSplitterIds[] = {IDC_SPLIT_DATA_TEXT, IDC_SPLIT_DATA_VIDEO, IDC_SPLIT_USERDOC_DATA,
                                           IDC_SPLIT_DOC_PANEL, IDC_SPLIT_USER_DOC};
    // The template's factory of the splitter bars.
    static QWidget* MakeSplitter(const DialogControl& control, QWidget* owner);
    // Finds the splitter bars among the window's controls and sets them up.
    void AttachSplitters(CDialogBase& window);

    // The window a layout text names.
    QWidget* Window(LayoutPanel panel) const;
    // Places the panels for `state` in a window of that size.
    void Layout(const MainLayoutState& state, int width, int height);
    // The text the last layout used (1-11), 0 before the first.
    int LayoutText() const { return m_nLayoutText; }
    // Placement 0's toggle: re-splits the left column in place and shows or
    // hides the chat area; false when a panel of the column is missing.
    bool ResplitChatColumn(bool chatShown, bool useDocList);

private:
    CEvaLayout m_Layout;
    CEva m_Eva;
    int m_nLayoutText = 0;
    bool m_bLayoutFullScreen = false;
};

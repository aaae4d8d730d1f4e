#pragma once
// The meeting window's layout rules as data: the eleven layout texts, the
// rule that picks one from the window's state, and which windows each text
// puts on either side of each splitter bar. CMeetingMainDlg::Layout applies
// them; tests read them without a window.

#include <span>
#include <vector>

// The windows the texts name, in the order the window registers them.
enum class LayoutPanel : int {
    TopDlg,
    BottomDlg,
    UserListDlg,
    DocListDlg,
    VideoPanelDlg,
    ExchangeAreaDlg,
    DataDlg,
    DataTextSplitter,
    UserDocDataSplitter,
    DataVideoPanelSplitter,
    DocPanelSplitter,
    UserDocSplitter,
};

// The window's state the choice reads.
struct MainLayoutState
{
    int addressRole = 0;       // 2: audience
    bool showUserList = false; // bus item "ShowUserList" exists
    bool fullScreen = false;
    bool useVideo = true;
    bool useDocList = true;
    int layoutMode = 1;        // 0 data, 1 data and video, 2 video
    bool showChatArea = true;
    int chatPlacement = 0;     // 0 left column, 1 below the data area or video panel
};

// One bar's windows before and after it; a bar a text does not name keeps
// its lists (assigned false).
struct SplitterSides
{
    bool assigned = false;
    std::vector<LayoutPanel> before;
    std::vector<LayoutPanel> after;
};

class MainWindowLayout
{
public:
    static constexpr int kTextCount = 11;
    // The bars in the order of the assignment table.
    static constexpr LayoutPanel kBars[] = {
        LayoutPanel::UserDocDataSplitter, LayoutPanel::DataVideoPanelSplitter, LayoutPanel::UserDocSplitter,
        LayoutPanel::DocPanelSplitter, LayoutPanel::DataTextSplitter,
    };

    // The text 1-11 for that state, 0 when none applies (a layout mode
    // outside 0-2 or a placement outside 0-1 where they are consulted).
    static int ChooseText(const MainLayoutState& state);
    // The rows of text 1-11; empty for any other number.
    static std::span<const char* const> TextRows(int text);
    // The sides of `bar` after text 1-11 is applied.
    static SplitterSides Splitter(int text, LayoutPanel bar);
    // The name a text uses for a window.
    static const char* PanelName(LayoutPanel panel);
};

/*
 * Picks one of eleven layout texts from the window's state and tells which panels lie on either
 * side of each splitter bar under that text. ChooseText gives a number from 1 to 11, which
 * TextRows and Splitter then take to look up the rows and the sides. The number is the only link
 * between the tables, so kTexts and kSplitters must keep the same order. A 0 from ChooseText
 * yields empty rows and unassigned sides, so it can be passed on without a test.
 */
#include "MainWindowLayout.h"

#include <array>

namespace {

using P = LayoutPanel;

// Texts 9-11 carry a tab after the row size; the engine trims it like a blank.
constexpr const char* kText1[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " X, +,+,+,+,ExchangeAreaDlg,",
    " 30, BottomDlg,-,-,-,-,",
};
// The audience's text without the user list: the left column and its bar are gone, leaving three
// columns where text 1 has five.
constexpr const char* kText2[] = {
    "EvaLayout,0,0,0,0",
    " zzz,X,2,275,",
    " 33,  TopDlg,-,-,",
    " X,  DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " X,  +,+,ExchangeAreaDlg,",
    " 30, BottomDlg,-,-,",
};
// The first text of each group, 3, 6 and 9, has no ExchangeAreaDlg, because it serves the hidden
// chat area.
constexpr const char* kText3[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,-,-,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};
// The chat area sits in the left column below the documents, with DocPanelSplitter between the
// two.
constexpr const char* kText4[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,-,-,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 2,  DocPanelSplitter,+,+,+,+,",
    " X,  ExchangeAreaDlg,+,+,-,-,",
    " 30, BottomDlg,-,-,-,-,",
};
// Here the chat area lies below the data area instead, and DataTextSplitter divides them.
constexpr const char* kText5[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,-,-,",
    " X,  +,+,+,+,+,",
    " 2,  +,+,+,+,+,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 2,  +,+,DataTextSplitter,-,-,",
    " X,  +,+,ExchangeAreaDlg,-,-,",
    " 30, BottomDlg,-,-,-,-,",
};
// Texts 6 to 8 have the left column of 3 to 5, with VideoPanelDlg where those have DataDlg. Their
// rows in kSplitters differ in the same way, so a change to one group usually concerns the other.
constexpr const char* kText6[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,VideoPanelDlg,-,-,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};
constexpr const char* kText7[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,VideoPanelDlg,-,-,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 2,  DocPanelSplitter,+,+,+,+,",
    " X,  ExchangeAreaDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};
constexpr const char* kText8[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,VideoPanelDlg,-,-,",
    " X,  +,+,+,+,+,",
    " 2,  +,+,+,+,+,",
    " 2,  UserDocSplitter,+,+,+,+,",
    " X,  DocListDlg,+,+,+,+,",
    " 2,  +,+,DataTextSplitter,-,-,",
    " X,  +,+,ExchangeAreaDlg,-,-,",
    " 30, BottomDlg,-,-,-,-,",
};
// Texts 9 to 11 show data and video side by side, so they are the ones after text 2 that name
// DataVideoPanelSplitter.
constexpr const char* kText9[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,\tTopDlg,-,-,-,-,",
    " X,\tUserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " 2,\tUserDocSplitter,+,+,+,+,",
    " X,\tDocListDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};
constexpr const char* kText10[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,\tTopDlg,-,-,-,-,",
    " X,\tUserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " 2,\tUserDocSplitter,+,+,+,+,",
    " X,\tDocListDlg,+,+,+,+,",
    " 2,\tDocPanelSplitter,+,+,+,+,",
    " X,\tExchangeAreaDlg,+,+,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};
// Rows 5 and 6 come 2 then X here, X then 2 in texts 5 and 8.
constexpr const char* kText11[] = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,\tTopDlg,-,-,-,-,",
    " X,\tUserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " 2,\t+,+,+,+,+,",
    " X,\t+,+,+,+,+,",
    " 2,\tUserDocSplitter,+,+,+,+,",
    " X,\tDocListDlg,+,+,+,+,",
    " 2,\t+,+,DataTextSplitter,+,+,",
    " X,\t+,+,ExchangeAreaDlg,+,+,",
    " 30, BottomDlg,-,-,-,-,",
};

// Text n sits at index n - 1. The array's size is fixed by kTextCount, so a new text needs that
// constant, this list and a row of kSplitters changed together.
constexpr std::array<std::span<const char* const>, MainWindowLayout::kTextCount> kTexts = {
    kText1, kText2, kText3, kText4, kText5, kText6, kText7, kText8, kText9, kText10, kText11,
};

// Up to five windows on one side of a bar; kNone ends the list.
constexpr int kNone = -1;
struct Side
{
    // The entries must be filled with kNone by hand: a zero would be read as TopDlg, the first
    // value of LayoutPanel.
    std::array<int, 5> panels{kNone, kNone, kNone, kNone, kNone};
};
// When assigned is false the two lists mean nothing and the bar keeps the sides it had.
struct Assignment
{
    bool assigned = false;
    Side before;
    Side after;
};
constexpr int I(P panel) { return static_cast<int>(panel); }
// Takes at most five panels. The table below is constexpr, so a sixth would write past the array
// during constant evaluation and stop the build.
constexpr Side S(std::initializer_list<P> panels)
{
    Side side;
    int i = 0;
    for (P panel : panels)
        side.panels[i++] = I(panel);
    return side;
}
constexpr Assignment A(std::initializer_list<P> before, std::initializer_list<P> after)
{
    return Assignment{true, S(before), S(after)};
}
// Marks a bar that the text of that row does not name, which is different from a bar with empty
// sides.
constexpr Assignment kKeep{};

// Rows: texts 1-11; columns: MainWindowLayout::kBars.
constexpr Assignment kSplitters[MainWindowLayout::kTextCount][5] = {
    {A({P::UserListDlg}, {P::DataDlg}), A({P::DataDlg}, {P::VideoPanelDlg, P::ExchangeAreaDlg}), kKeep, kKeep, kKeep},
    {kKeep, A({P::DataDlg}, {P::VideoPanelDlg, P::ExchangeAreaDlg}), kKeep, kKeep, kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::DataDlg}), kKeep,
     A({P::UserListDlg}, {P::DocListDlg}), kKeep, kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg, P::DocPanelSplitter, P::ExchangeAreaDlg}, {P::DataDlg}),
     kKeep, A({P::UserListDlg}, {P::DocListDlg}), A({P::DocListDlg}, {P::ExchangeAreaDlg}), kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::DataDlg, P::DataTextSplitter, P::ExchangeAreaDlg}),
     kKeep, A({P::UserListDlg}, {P::DocListDlg}), kKeep, A({P::DataDlg}, {P::ExchangeAreaDlg})},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::VideoPanelDlg}), kKeep,
     A({P::UserListDlg}, {P::DocListDlg}), kKeep, kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg, P::DocPanelSplitter, P::ExchangeAreaDlg},
       {P::VideoPanelDlg}),
     kKeep, A({P::UserListDlg}, {P::DocListDlg}), A({P::DocListDlg}, {P::ExchangeAreaDlg}), kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg},
       {P::VideoPanelDlg, P::DataTextSplitter, P::ExchangeAreaDlg}),
     kKeep, A({P::UserListDlg}, {P::DocListDlg}), kKeep, A({P::VideoPanelDlg}, {P::ExchangeAreaDlg})},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::DataDlg}), A({P::DataDlg}, {P::VideoPanelDlg}),
     A({P::UserListDlg}, {P::DocListDlg}), kKeep, kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg, P::DocPanelSplitter, P::ExchangeAreaDlg}, {P::DataDlg}),
     A({P::DataDlg}, {P::VideoPanelDlg}), A({P::UserListDlg}, {P::DocListDlg}),
     A({P::DocListDlg}, {P::ExchangeAreaDlg}), kKeep},
    {A({P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::DataDlg, P::DataTextSplitter, P::ExchangeAreaDlg}),
     A({P::DataDlg, P::DataTextSplitter, P::ExchangeAreaDlg}, {P::VideoPanelDlg}),
     A({P::UserListDlg}, {P::DocListDlg}), kKeep, A({P::DataDlg}, {P::ExchangeAreaDlg})},
};

// Indexed by the value of LayoutPanel, so the order must match the enum. The strings must also
// match the names written in the texts.
constexpr const char* kPanelNames[] = {
    "TopDlg",           "BottomDlg",           "UserListDlg",         "DocListDlg",
    "VideoPanelDlg",    "ExchangeAreaDlg",     "DataDlg",             "DataTextSplitter",
    "UserDocDataSplitter", "DataVideoPanelSplitter", "DocPanelSplitter", "UserDocSplitter",
};

// Drops the unused places, so {UserListDlg, DocListDlg} padded with three kNone becomes a vector
// of two.
std::vector<LayoutPanel> Panels(const Side& side)
{
    std::vector<LayoutPanel> panels;
    for (int panel : side.panels) {
        if (panel != kNone)
            panels.push_back(static_cast<LayoutPanel>(panel));
    }
    return panels;
}

// First text of a group (3 data, 6 video, 9 data and video) and the chat
// area's state give the text; a placement outside 0-1 gives none.
int TextOfGroup(int first, const MainLayoutState& state)
{
    if (!state.showChatArea)
        return first;
    if (state.chatPlacement == 0)
        return first + 1;
    if (state.chatPlacement == 1)
        return first + 2;
    // ChooseText returns this 0 unchanged as its own "no text applies".
    return 0;
}

} // namespace

// The order of the tests is the rule. The audience is settled first, whatever its layout mode or
// chat area; then come the conditions that force the data group, and only then the mode. For
// example, mode 1 with the chat shown at placement 1 gives 9 + 2 = 11, while the same state in
// full screen gives 3 + 2 = 5.
int MainWindowLayout::ChooseText(const MainLayoutState& state)
{
    if (state.addressRole == 2)
        return state.showUserList ? 1 : 2;
    // A meeting with documents but no video lands here in any mode. With neither of them, the
    // layout mode still decides.
    if (state.fullScreen || (!state.useVideo && state.useDocList) || state.layoutMode == 0)
        return TextOfGroup(3, state);
    if (state.layoutMode == 2)
        return TextOfGroup(6, state);
    if (state.layoutMode == 1)
        return TextOfGroup(9, state);
    return 0;
}

// The span points at static arrays, so the caller may keep it; numbers outside 1 to 11 give an
// empty one.
std::span<const char* const> MainWindowLayout::TextRows(int text)
{
    if (text < 1 || text > kTextCount)
        return {};
    return kTexts[text - 1];
}

// The column is the bar's position in kBars. Text 4 with DocPanelSplitter reads row 3, column 3:
// DocListDlg before, ExchangeAreaDlg after. A text out of range, a panel that is no bar and a
// kKeep entry all give assigned false, which tells the caller to leave the bar's lists alone.
SplitterSides MainWindowLayout::Splitter(int text, LayoutPanel bar)
{
    if (text < 1 || text > kTextCount)
        return {};
    for (size_t column = 0; column < std::size(kBars); ++column) {
        if (kBars[column] != bar)
            continue;
        const Assignment& assignment = kSplitters[text - 1][column];
        if (!assignment.assigned)
            return {};
        return SplitterSides{true, Panels(assignment.before), Panels(assignment.after)};
    }
    return {};
}

// There is no range check: the panel must be one of the enum's named values.
const char* MainWindowLayout::PanelName(LayoutPanel panel)
{
    return kPanelNames[static_cast<int>(panel)];
}

// The window's layout choice, its bar assignments and the chat-column split
// as tables, without a window (the meeting clock's table is session/rules').

#include "CEvaLayout.h"
#include "ChatColumnSplit.h"
#include "MainWindowLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using P = LayoutPanel;

// Checks the window's layout rules as plain calculations, with no window shown. A state is first
// turned into a layout text number, 1 to 11, or 0 when none fits. That number then picks the rows
// fed to the layout engine and the panels on either side of a splitter bar. The last test covers
// the separate split of the chat column into rectangles. State sets mode, chat and placement and
// leaves the other fields at their defaults, and the tables rely on those defaults having video
// and the document list in use.
MainLayoutState State(int mode, bool chat, int placement)
{
    MainLayoutState state;
    state.layoutMode = mode;
    state.showChatArea = chat;
    state.chatPlacement = placement;
    return state;
}

TEST(MainWindowLayoutTest, ChoiceFollowsRoleFullScreenFeaturesModeAndChat)
{
    // An expected text of 0 means that no layout fits the state.
    struct Case
    {
        const char* name;
        MainLayoutState state;
        int text;
    };
    // The state comes in by value, so the change is made to a copy and the row gets that copy.
    // This is how a row sets fields that State does not take.
    auto with = [](MainLayoutState state, auto change) {
        change(state);
        return state;
    };
    // Each mode owns three consecutive texts, for chat hidden, left and below: mode 0 has 3 to 5,
    // mode 2 has 6 to 8 and mode 1 has 9 to 11. Mode 2 with chat below is therefore 6 + 2 = 8.
    // Placement counts only while the chat is shown: in mode 1, placement 5 with hidden chat still
    // gives 9, but placement 2 with shown chat gives 0.
    const Case cases[] = {
        {"data, chat hidden", State(0, false, 0), 3},
        {"data, chat left", State(0, true, 0), 4},
        {"data, chat below", State(0, true, 1), 5},
        {"video, chat hidden", State(2, false, 0), 6},
        {"video, chat left", State(2, true, 0), 7},
        {"video, chat below", State(2, true, 1), 8},
        {"data and video, chat hidden", State(1, false, 1), 9},
        {"data and video, chat left", State(1, true, 0), 10},
        {"data and video, chat below", State(1, true, 1), 11},
        // The audience role consults nothing else.
        {"audience with user list", with(State(7, false, 9), [](auto& s) { s.addressRole = 2; s.showUserList = true; }), 1},
        {"audience", with(State(2, true, 1), [](auto& s) { s.addressRole = 2; s.fullScreen = true; }), 2},
        // Full screen uses the data texts whatever the mode.
        {"full screen, video mode", with(State(2, true, 1), [](auto& s) { s.fullScreen = true; }), 5},
        {"full screen, unknown mode", with(State(9, false, 0), [](auto& s) { s.fullScreen = true; }), 3},
        {"no video, doc list", with(State(2, true, 0), [](auto& s) { s.useVideo = false; }), 4},
        {"no video, no doc list: the mode decides",
         with(State(2, true, 0), [](auto& s) { s.useVideo = false; s.useDocList = false; }), 7},
        {"mode outside 0-2", State(3, true, 0), 0},
        {"negative mode", State(-1, false, 0), 0},
        {"placement outside 0-1", State(1, true, 2), 0},
        {"placement outside 0-1, chat hidden", State(1, false, 5), 9},
        {"placement outside 0-1, data", State(0, true, -1), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowLayout::ChooseText(c.state), c.text) << c.name;
}

TEST(MainWindowLayoutTest, EveryTextPlacesItsWindowsAndNamesOnlyRegisteredOnes)
{
    // The loop runs from 0 to UserDocSplitter, so that enumerator has to keep the highest value. A
    // panel added after it would be missing from the names here and from the layout below.
    std::set<std::string> names;
    for (int i = 0; i <= static_cast<int>(P::UserDocSplitter); ++i)
        names.insert(MainWindowLayout::PanelName(static_cast<P>(i)));
    // Windows each text must place (the bars it assigns are placed as well).
    const std::vector<std::vector<P>> placed = {
        {P::TopDlg, P::UserListDlg, P::DataDlg, P::VideoPanelDlg, P::ExchangeAreaDlg, P::BottomDlg},
        {P::TopDlg, P::DataDlg, P::VideoPanelDlg, P::ExchangeAreaDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::DataDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::ExchangeAreaDlg, P::DataDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::DataDlg, P::ExchangeAreaDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::VideoPanelDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::ExchangeAreaDlg, P::VideoPanelDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::VideoPanelDlg, P::ExchangeAreaDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::DataDlg, P::VideoPanelDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::ExchangeAreaDlg, P::DataDlg, P::VideoPanelDlg, P::BottomDlg},
        {P::TopDlg, P::UserListDlg, P::DocListDlg, P::DataDlg, P::ExchangeAreaDlg, P::VideoPanelDlg, P::BottomDlg},
    };
    // Texts count from 1 and the lists above from 0, hence text - 1 below. Raising kTextCount
    // needs a further list, or the index runs past the end.
    for (int text = 1; text <= MainWindowLayout::kTextCount; ++text) {
        CEvaLayout layout;
        // Widgets are added in enumerator order, which is what lets a panel's value serve as its
        // index into the placements.
        for (int i = 0; i <= static_cast<int>(P::UserDocSplitter); ++i)
            layout.AddWidget(MainWindowLayout::PanelName(static_cast<P>(i)), 10, 10);
        CEva table;
        for (const char* row : MainWindowLayout::TextRows(text))
            table.AddRow(row);
        // The name check starts at row 2 and cell 1. Within that range "-", "+" and empty cells
        // are layout marks, and whatever else appears must be a registered panel name.
        for (int row = 2; row < table.GetRowCount(); ++row) {
            for (int cell = 1; cell < table.GetCellCount(row); ++cell) {
                const std::string& name = table.GetCell(row, cell);
                if (name != "-" && name != "+" && !name.empty())
                    EXPECT_TRUE(names.count(name)) << "text " << text << " names " << name;
            }
        }
        // The table has to be set before the layout is computed, because the placements come from
        // it.
        layout.SetLayout(table);
        const std::vector<EvaPlacement> placements = layout.ComputeLayout(1280, 800);
        for (P panel : placed[text - 1]) {
            const EvaPlacement& p = placements[static_cast<size_t>(panel)];
            // Being placed is not enough: a panel squeezed to zero width or height at 1280 x 800
            // also fails.
            EXPECT_TRUE(p.placed && p.width > 0 && p.height > 0)
                << "text " << text << " " << MainWindowLayout::PanelName(panel);
        }
    }
    // The numbers just outside 1 to 11 give no rows, so a failed choice of 0 yields an empty
    // table.
    EXPECT_TRUE(MainWindowLayout::TextRows(0).empty());
    EXPECT_TRUE(MainWindowLayout::TextRows(12).empty());
}

TEST(MainWindowLayoutTest, BarsGetTheWindowsOnTheirSidesOrKeepTheirLists)
{
    // The lists name what lies on either side of the bar, in order. An unassigned bar is expected
    // with both lists empty.
    struct Case
    {
        int text;
        P bar;
        bool assigned;
        std::vector<P> before;
        std::vector<P> after;
    };
    // A bar's lists include the smaller bars inside the area it borders. In text 11,
    // DataVideoPanelSplitter has the data window, DataTextSplitter and the chat area before it,
    // while DataTextSplitter itself parts just the data window from the chat area.
    const Case cases[] = {
        {1, P::UserDocDataSplitter, true, {P::UserListDlg}, {P::DataDlg}},
        {1, P::DataVideoPanelSplitter, true, {P::DataDlg}, {P::VideoPanelDlg, P::ExchangeAreaDlg}},
        {1, P::UserDocSplitter, false, {}, {}},
        {2, P::UserDocDataSplitter, false, {}, {}},
        {2, P::DataVideoPanelSplitter, true, {P::DataDlg}, {P::VideoPanelDlg, P::ExchangeAreaDlg}},
        {3, P::UserDocDataSplitter, true, {P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::DataDlg}},
        {3, P::DataVideoPanelSplitter, false, {}, {}},
        {4, P::UserDocDataSplitter, true,
         {P::UserListDlg, P::UserDocSplitter, P::DocListDlg, P::DocPanelSplitter, P::ExchangeAreaDlg}, {P::DataDlg}},
        {4, P::DocPanelSplitter, true, {P::DocListDlg}, {P::ExchangeAreaDlg}},
        {5, P::UserDocDataSplitter, true, {P::UserListDlg, P::UserDocSplitter, P::DocListDlg},
         {P::DataDlg, P::DataTextSplitter, P::ExchangeAreaDlg}},
        {5, P::DataTextSplitter, true, {P::DataDlg}, {P::ExchangeAreaDlg}},
        {5, P::DocPanelSplitter, false, {}, {}},
        {6, P::UserDocDataSplitter, true, {P::UserListDlg, P::UserDocSplitter, P::DocListDlg}, {P::VideoPanelDlg}},
        {7, P::DocPanelSplitter, true, {P::DocListDlg}, {P::ExchangeAreaDlg}},
        {8, P::DataTextSplitter, true, {P::VideoPanelDlg}, {P::ExchangeAreaDlg}},
        {8, P::UserDocSplitter, true, {P::UserListDlg}, {P::DocListDlg}},
        {9, P::DataVideoPanelSplitter, true, {P::DataDlg}, {P::VideoPanelDlg}},
        {9, P::DataTextSplitter, false, {}, {}},
        {10, P::UserDocDataSplitter, true,
         {P::UserListDlg, P::UserDocSplitter, P::DocListDlg, P::DocPanelSplitter, P::ExchangeAreaDlg}, {P::DataDlg}},
        {10, P::DataVideoPanelSplitter, true, {P::DataDlg}, {P::VideoPanelDlg}},
        {11, P::DataVideoPanelSplitter, true, {P::DataDlg, P::DataTextSplitter, P::ExchangeAreaDlg},
         {P::VideoPanelDlg}},
        {11, P::DataTextSplitter, true, {P::DataDlg}, {P::ExchangeAreaDlg}},
        {11, P::DocPanelSplitter, false, {}, {}},
        {0, P::UserDocSplitter, false, {}, {}},
    };
    for (const Case& c : cases) {
        const SplitterSides sides = MainWindowLayout::Splitter(c.text, c.bar);
        EXPECT_EQ(sides.assigned, c.assigned) << c.text << " " << MainWindowLayout::PanelName(c.bar);
        EXPECT_EQ(sides.before, c.before) << c.text << " " << MainWindowLayout::PanelName(c.bar);
        EXPECT_EQ(sides.after, c.after) << c.text << " " << MainWindowLayout::PanelName(c.bar);
    }
}

TEST(ChatColumnSplitTest, EqualPartsAroundOneOrTwoBars)
{
    // Column 600 high at (0, 33), 275 wide, bars 2 thick.
    const ChatColumnRects shownDocs = ChatColumnSplit::Compute(0, 33, 275, 600, 2, true, true);
    // Two bars leave 600 - 2 * 2 = 596, and a third of that truncates to 198. The tops follow by
    // adding up: 33, 231, 233, 431, 433. The last part ends at 631, so two pixels of the column
    // stay unused at the bottom.
    EXPECT_EQ(shownDocs.userList, QRect(0, 33, 275, 198));
    EXPECT_EQ(shownDocs.userDocBar, QRect(0, 231, 275, 2));
    EXPECT_EQ(shownDocs.docList, QRect(0, 233, 275, 198));
    EXPECT_EQ(shownDocs.docPanelBar, QRect(0, 431, 275, 2));
    EXPECT_EQ(shownDocs.chatArea, QRect(0, 433, 275, 198));

    // (601 - 2) / 2 truncates to 299.
    const ChatColumnRects shown = ChatColumnSplit::Compute(0, 33, 275, 601, 2, true, false);
    EXPECT_EQ(shown.userList, QRect(0, 33, 275, 299));
    EXPECT_EQ(shown.docPanelBar, QRect(0, 332, 275, 2));
    EXPECT_EQ(shown.chatArea, QRect(0, 334, 275, 299));
    // A part that is not shown has no rectangle and tests as false. Without the document list the
    // single bar is docPanelBar; without the chat it is userDocBar.
    EXPECT_FALSE(shown.userDocBar);
    EXPECT_FALSE(shown.docList);

    const ChatColumnRects hiddenDocs = ChatColumnSplit::Compute(5, 10, 200, 400, 3, false, true);
    // (400 - 3) / 2 truncates to 198, so the bar starts at 10 + 198 = 208 and the list at 208 + 3
    // = 211.
    EXPECT_EQ(hiddenDocs.userList, QRect(5, 10, 200, 198));
    EXPECT_EQ(hiddenDocs.userDocBar, QRect(5, 208, 200, 3));
    EXPECT_EQ(hiddenDocs.docList, QRect(5, 211, 200, 198));
    EXPECT_FALSE(hiddenDocs.chatArea);
    EXPECT_FALSE(hiddenDocs.docPanelBar);

    const ChatColumnRects hidden = ChatColumnSplit::Compute(5, 10, 200, 400, 3, false, false);
    // With neither the chat nor the document list there is no bar to subtract, and the user list
    // takes the full 400.
    EXPECT_EQ(hidden.userList, QRect(5, 10, 200, 400));
    EXPECT_FALSE(hidden.userDocBar || hidden.docList || hidden.chatArea || hidden.docPanelBar);
}

} // namespace

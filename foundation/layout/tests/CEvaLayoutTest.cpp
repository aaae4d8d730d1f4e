/*
 * Checks the grid layout at two levels. Most of the cases are a table of layout texts, registered
 * sizes and expected rectangles, run through ComputeLayout without windows. Further tests cover
 * the fixed totals and sums beyond the int range, and the last one lets DoLayout move, show and
 * hide real child widgets. The share text and its widgets serve the table, the fixed-size test and
 * the window test, so changing either alters the expected numbers in all three.
 */
#include "CEvaLayout.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <limits>
#include <string>


namespace {

// A control known by name and size only; the size matters just where its column or row is
// automatic.
struct Registered {
    const char* name;
    int width;
    int height;
};

// One checked result. Widgets that a case leaves out of its list are not checked, apart from being
// counted.
struct Expected {
    int widget;  // index in registration order
    bool placed;
    bool moved;
    int x, y, width, height;
};

struct LayoutCase {
    const char* title;
    std::vector<const char*> rows;
    std::vector<Registered> widgets;
    int clientWidth;
    int clientHeight;
    std::vector<Expected> expected;
};

// At 1024x768 the fixed columns take 275 + 2 + 2 + 275 = 554, which leaves 470 for the X column.
// The fixed rows take 63, and the remaining 705 is split into two shares of 352, so one pixel at
// the bottom stays uncovered.
const std::vector<const char*> kMainWindowText = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " X, +,+,+,+,ExchangeAreaDlg,",
    " 30, BottomDlg,-,-,-,-,",
};

// Margins of 4 and gaps of 2, with one share and one automatic column. At 400x300 the share column
// is 400 - 70 = 330 wide, and ShareIE spans both columns: 330 + 2 + 60 = 392.
const std::vector<const char*> kShareText = {
    "EvaLayout, 4, 4, 2, 2",
    " zzz,X,A,",
    " 25,Url,UrlGoBtn,",
    " X,ShareIE,-,",
};

// Only the 60 of UrlGoBtn affects the result, as it sets the automatic column. The other sizes
// belong to controls in share or fixed bands, or to one that spans.
const std::vector<Registered> kShareWidgets = {{"Url", 10, 10}, {"UrlGoBtn", 60, 25}, {"ShareIE", 10, 10}};

// Some expected values need working out. In the narrow case the share is 50 - 70 = -20, so
// UrlGoBtn lands at 6 - 20 = -14 and is not moved, while ShareIE still gets -20 + 2 + 60 = 42. In
// the automatic case column 0 is 30 wide from "tall", as "wide" spans onward, so "wide" gets 30 +
// 12 = 42. In the last case "b" starts at three times 1048576: the margin, the first column and
// one gap.
const LayoutCase kCases[] = {
    {"main window at 1024x768",
     kMainWindowText,
     {{"TopDlg", 1, 1}, {"UserListDlg", 1, 1}, {"UserDocDataSplitter", 1, 1}, {"DataDlg", 1, 1},
      {"DataVideoPanelSplitter", 1, 1}, {"VideoPanelDlg", 1, 1}, {"ExchangeAreaDlg", 1, 1},
      {"BottomDlg", 1, 1}, {"DocListDlg", 1, 1}},
     1024, 768,
     {{0, true, true, 0, 0, 1024, 33}, {1, true, true, 0, 33, 275, 704},
      {2, true, true, 275, 33, 2, 704}, {3, true, true, 277, 33, 470, 704},
      {4, true, true, 747, 33, 2, 704}, {5, true, true, 749, 33, 275, 352},
      {6, true, true, 749, 385, 275, 352}, {7, true, true, 0, 737, 1024, 30},
      {8, false, false, 0, 0, 0, 0}}},
    {"automatic column from a registered size",
     kShareText, kShareWidgets, 400, 300,
     {{0, true, true, 4, 4, 330, 25}, {1, true, true, 336, 4, 60, 25}, {2, true, true, 4, 31, 392, 265}}},
    {"too narrow client: negative share is shown but not moved",
     kShareText, kShareWidgets, 50, 300,
     {{0, true, false, 4, 4, -20, 25}, {1, true, false, -14, 4, 60, 25}, {2, true, true, 4, 31, 42, 265}}},
    {"empty bands above and below",
     {"EvaLayout, 4, 4, 2, 2", " zzz,X", " 40,,", " X,TitleStatic,", " 40,,"},
     {{"TitleStatic", 5, 5}, {"Other", 5, 5}}, 200, 300,
     {{0, true, true, 4, 46, 192, 208}, {1, false, false, 0, 0, 0, 0}}},
    {"two X columns truncate toward zero",
     {"EvaLayout,0,0,0,0", "zzz,50,X,X", "10,a,b,c"},
     {{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}}, 25, 10,
     {{0, true, true, 0, 0, 50, 10}, {1, true, false, 50, 0, -12, 10}, {2, true, false, 38, 0, -12, 10}}},
    {"zero-width column still widens a span by its gap",
     {"EvaLayout,0,0,5,0", "zzz,10,0,10", "10,a,-,-", "10,b,c,d"},
     {{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}, {"d", 1, 1}}, 100, 100,
     {{0, true, true, 0, 0, 30, 10}, {1, true, true, 0, 10, 10, 10}, {2, true, true, 15, 10, 0, 10},
      {3, true, true, 15, 10, 10, 10}}},
    {"lower-case x is a zero size, not a share",
     {"EvaLayout,0,0,0,0", "zzz,x,X", "10,a,b"}, {{"a", 1, 1}, {"b", 1, 1}}, 100, 10,
     {{0, true, true, 0, 0, 0, 10}, {1, true, true, 0, 0, 100, 10}}},
    {"a name placed twice: rightmost column, lowest row wins",
     {"EvaLayout,0,0,0,0", "zzz,10,10", "10,a,", "10,,a", "10,,a"}, {{"a", 1, 1}}, 100, 100,
     {{0, true, true, 10, 20, 10, 10}}},
    {"two controls under one name: only the first is placed",
     {"EvaLayout,0,0,0,0", "zzz,10", "10,a"}, {{"a", 1, 1}, {"a", 1, 1}}, 100, 100,
     {{0, true, true, 0, 0, 10, 10}, {1, false, false, 0, 0, 0, 0}}},
    {"span markers with nothing before them leave cells empty",
     {"EvaLayout,0,0,0,0", "zzz,10,10", "10,+,-", "10,-,a"}, {{"a", 1, 1}}, 100, 100,
     {{0, true, true, 10, 10, 10, 10}}},
    {"only a header places nothing",
     {"EvaLayout,4,4,4,4"}, {{"a", 1, 1}}, 100, 100, {{0, false, false, 0, 0, 0, 0}}},
    {"negative and missing header cells give zero",
     {"EvaLayout,-4", "zzz,10,10", "10,a,b"}, {{"a", 1, 1}, {"b", 1, 1}}, 100, 100,
     {{0, true, true, 0, 0, 10, 10}, {1, true, true, 10, 0, 10, 10}}},
    {"automatic sizes skip controls that span onward",
     {"EvaLayout,0,0,0,0", "zzz,A,A", "A,wide,-", "A,tall,small", "A,+,"},
     {{"wide", 90, 7}, {"tall", 30, 80}, {"small", 12, 9}}, 200, 200,
     {{0, true, true, 0, 0, 42, 7}, {1, true, true, 0, 7, 30, 9}, {2, true, true, 30, 7, 12, 9}}},
    // Numbers beyond CEvaLayout::kMaxPixels (inputs the layout-text fuzzer
    // overflowed the sums with) read as a cell without digits: 0.
    {"header numbers beyond the bound give zero",
     {"EvaLayout,2147483647,99999999999,2147483648,4294967296", "zzz,10,10", "10,a,b"},
     {{"a", 1, 1}, {"b", 1, 1}}, 100, 100,
     {{0, true, true, 0, 0, 10, 10}, {1, true, true, 10, 0, 10, 10}}},
    {"sizes beyond the bound give zero, either sign",
     {"EvaLayout,0,0,0,0", "zzz,2147483647,-2147483648,1048577,10", "99999999999999999999,a,b,c,d",
      "10,e,-,-,-"},
     {{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}, {"d", 1, 1}, {"e", 1, 1}}, 100, 100,
     {{0, true, true, 0, 0, 0, 0}, {2, true, true, 0, 0, 0, 0}, {3, true, true, 0, 0, 10, 0},
      {4, true, true, 0, 0, 10, 10}}},
    {"numbers at the bound are kept",
     {"EvaLayout,1048576,0,1048576,0", "zzz,1048576,-1048576", "10,a,b", "10,c,-"},
     {{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}}, 100, 100,
     {{0, true, true, 1048576, 0, 1048576, 10}, {1, true, false, 3145728, 0, -1048576, 10},
      {2, true, true, 1048576, 10, 1048576, 10}}},
};

TEST(CEvaLayoutTest, PlacesControlsAsTheLayoutTextSays)
{
    for (const LayoutCase& c : kCases) {
        CEva eva;
        for (const char* row : c.rows)
            eva.AddRow(row);
        CEvaLayout layout;
        for (const Registered& r : c.widgets)
            layout.AddWidget(r.name, r.width, r.height);
        // The text is set after the widgets here, but either order works: both calls only mark the
        // layout for a new compile.
        layout.SetLayout(eva);
        std::vector<EvaPlacement> result = layout.ComputeLayout(c.clientWidth, c.clientHeight);
        // This must stop the test on failure, because the loop below indexes the result by widget
        // number.
        ASSERT_EQ(result.size(), c.widgets.size()) << c.title;
        for (const Expected& e : c.expected) {
            const EvaPlacement& p = result[static_cast<size_t>(e.widget)];
            SCOPED_TRACE(std::string(c.title) + " / " + c.widgets[static_cast<size_t>(e.widget)].name);
            EXPECT_EQ(p.placed, e.placed);
            EXPECT_EQ(p.moved, e.moved);
            // An unplaced control has no meaningful rectangle, so the zeros in its table entry are
            // not compared. One that is placed but not moved is still compared, negative values
            // included.
            if (e.placed) {
                EXPECT_EQ(p.x, e.x);
                EXPECT_EQ(p.y, e.y);
                EXPECT_EQ(p.width, e.width);
                EXPECT_EQ(p.height, e.height);
            }
        }
    }
}

// The getters compile on demand, so no layout pass is needed first. The width is 4 + 0 + 2 + 60 +
// 4 = 70 and the height 4 + 25 + 2 + 0 + 4 = 35, with each share counted as 0.
TEST(CEvaLayoutTest, ReportsFixedSizesOfTheCompile)
{
    CEva eva;
    for (const char* row : kShareText)
        eva.AddRow(row);
    CEvaLayout layout;
    for (const Registered& r : kShareWidgets)
        layout.AddWidget(r.name, r.width, r.height);
    layout.SetLayout(eva);
    EXPECT_EQ(layout.GetFixedWidth(), 70);
    EXPECT_EQ(layout.GetFixedHeight(), 35);
}

// Many bands at the bound: the sums saturate at the int range instead of
// wrapping to small or negative positions.
TEST(CEvaLayoutTest, SaturatesSumsOfManyWideBands)
{
    struct Case {
        const char* title;
        int bands;
        const char* size;
        int clientWidth;
    };
    // 3000 columns of 1048576 come to 3145728000, above the int maximum of 2147483647. With X
    // columns the 2999 gaps alone exceed it. The smallest client checks that subtracting the
    // saturated total from it does not wrap either.
    const Case cases[] = {
        {"fixed columns", 3000, "1048576", 640},
        {"fixed columns, smallest client", 3000, "1048576", std::numeric_limits<int>::min()},
        {"share columns, largest client", 3000, "X", std::numeric_limits<int>::max()},
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string columns = "zzz";
        std::string spanned = "10,a";
        for (int i = 0; i < c.bands; ++i) {
            columns += std::string(",") + c.size;
            // Builds one row in which "a" is followed by bands - 2 span markers and "b" takes the
            // last column, so "a" covers all the columns but one.
            if (i + 1 < c.bands)
                spanned += i + 2 < c.bands ? ",-" : ",b";
        }
        CEva eva;
        eva.AddRow("EvaLayout,1048576,0,1048576,0");
        eva.AddRow(CEvaRow(columns));
        eva.AddRow(CEvaRow(spanned));
        CEvaLayout layout;
        layout.AddWidget("a", 1, 1);
        layout.AddWidget("b", 1, 1);
        layout.SetLayout(eva);
        std::vector<EvaPlacement> result = layout.ComputeLayout(c.clientWidth, 10);
        ASSERT_EQ(result.size(), 2u);
        EXPECT_TRUE(result[0].placed);
        EXPECT_TRUE(result[1].placed);
        // The first column starts at the margin, before any large sum has built up, so its
        // position stays exact.
        EXPECT_EQ(result[0].x, 1048576);
        EXPECT_EQ(layout.GetFixedWidth(), kMax);
        EXPECT_EQ(result[0].width, kMax);
        EXPECT_EQ(result[1].x, kMax);
        // A share column's size is its share, 0 here as the fixed width saturated.
        EXPECT_EQ(result[1].width, std::string(c.size) == "X" ? 0 : 1048576);
    }
}

TEST(CEvaLayoutWindowTest, MovesShowsAndHidesRealControls)
{
    QWidget dialog;
    dialog.resize(400, 300);
    // The children are owned by the dialog, which deletes them when the test ends.
    auto* url = new QWidget(&dialog);
    auto* go = new QWidget(&dialog);
    // The size must be set before registration, because AddWidget reads it there and the automatic
    // column takes its 60 from it.
    go->resize(60, 25);
    auto* share = new QWidget(&dialog);
    // Registered below under a name the layout text does not contain, so the layout pass has to
    // hide it.
    auto* unused = new QWidget(&dialog);
    // A child counts as visible only while its ancestors are shown, so the visibility checks below
    // depend on this call.
    dialog.show();

    CEvaLayout layout;
    layout.AddWidget("Url", url);
    layout.AddWidget("UrlGoBtn", go);
    layout.AddWidget("ShareIE", share);
    layout.AddWidget("DocListDlg", unused);
    CEva eva;
    for (const char* row : kShareText)
        eva.AddRow(row);
    layout.SetLayout(eva);
    EXPECT_TRUE(layout.DoLayout(400, 300));

    EXPECT_EQ(url->geometry(), QRect(4, 4, 330, 25));
    EXPECT_EQ(go->geometry(), QRect(336, 4, 60, 25));
    EXPECT_EQ(share->geometry(), QRect(4, 31, 392, 265));
    EXPECT_TRUE(url->isVisible());
    EXPECT_FALSE(unused->isVisible());
    // The layout pass turns the parent's updates off while it moves the controls and must turn
    // them on again.
    EXPECT_TRUE(dialog.updatesEnabled());

    // A resize only redistributes the share; the registered sizes stay.
    go->resize(10, 10);
    layout.DoLayout(500, 300);
    // The share is now 500 - 70 = 430, which puts the button at 6 + 430 = 436, and its width goes
    // back to the registered 60.
    EXPECT_EQ(go->geometry(), QRect(436, 4, 60, 25));

    // Too narrow: the control keeps its last geometry but is still shown.
    layout.DoLayout(50, 300);
    // The 430 comes from the previous pass at 500. The share is now -20, so this control is not
    // moved, while the spanning one below still has a positive width of 42 and is.
    EXPECT_EQ(url->geometry(), QRect(4, 4, 430, 25));
    EXPECT_EQ(share->geometry(), QRect(4, 31, 42, 265));
}

} // namespace

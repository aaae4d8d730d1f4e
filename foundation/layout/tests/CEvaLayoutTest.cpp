#include "CEvaLayout.h"

#include <QWidget>
#include <gtest/gtest.h>


namespace {

struct Registered {
    const char* name;
    int width;
    int height;
};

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

const std::vector<const char*> kMainWindowText = {
    "EvaLayout,0,0,0,0",
    " zzz,275,2,X,2,275,",
    " 33,  TopDlg,-,-,-,-,",
    " X,  UserListDlg,UserDocDataSplitter,DataDlg,DataVideoPanelSplitter,VideoPanelDlg,",
    " X, +,+,+,+,ExchangeAreaDlg,",
    " 30, BottomDlg,-,-,-,-,",
};

const std::vector<const char*> kShareText = {
    "EvaLayout, 4, 4, 2, 2",
    " zzz,X,A,",
    " 25,Url,UrlGoBtn,",
    " X,ShareIE,-,",
};

const std::vector<Registered> kShareWidgets = {{"Url", 10, 10}, {"UrlGoBtn", 60, 25}, {"ShareIE", 10, 10}};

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
        layout.SetLayout(eva);
        std::vector<EvaPlacement> result = layout.ComputeLayout(c.clientWidth, c.clientHeight);
        ASSERT_EQ(result.size(), c.widgets.size()) << c.title;
        for (const Expected& e : c.expected) {
            const EvaPlacement& p = result[static_cast<size_t>(e.widget)];
            SCOPED_TRACE(std::string(c.title) + " / " + c.widgets[static_cast<size_t>(e.widget)].name);
            EXPECT_EQ(p.placed, e.placed);
            EXPECT_EQ(p.moved, e.moved);
            if (e.placed) {
                EXPECT_EQ(p.x, e.x);
                EXPECT_EQ(p.y, e.y);
                EXPECT_EQ(p.width, e.width);
                EXPECT_EQ(p.height, e.height);
            }
        }
    }
}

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

TEST(CEvaLayoutWindowTest, MovesShowsAndHidesRealControls)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* url = new QWidget(&dialog);
    auto* go = new QWidget(&dialog);
    go->resize(60, 25);
    auto* share = new QWidget(&dialog);
    auto* unused = new QWidget(&dialog);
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
    EXPECT_TRUE(dialog.updatesEnabled());

    // A resize only redistributes the share; the registered sizes stay.
    go->resize(10, 10);
    layout.DoLayout(500, 300);
    EXPECT_EQ(go->geometry(), QRect(436, 4, 60, 25));

    // Too narrow: the control keeps its last geometry but is still shown.
    layout.DoLayout(50, 300);
    EXPECT_EQ(url->geometry(), QRect(4, 4, 430, 25));
    EXPECT_EQ(share->geometry(), QRect(4, 31, 42, 265));
}

} // namespace

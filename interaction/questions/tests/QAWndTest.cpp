// The question item list: wrapping by measured width, line layout, updates
// and the container's stacking and scrolling, on real widgets offscreen.

#include "CQAWnd.h"
#include "CQAWndDlg.h"
#include "QAWndItem.h"
#include "SkinKit.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QAWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "qawnd";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
};

TEST_F(QAWndTest, WrapBreaksWhereWidthPlusTwelveReachesTheRoom)
{
    // Ten pixels a character.
    auto width = [](int, int length) { return length * 10; };
    struct Case
    {
        int length;
        int available;
        int lines;
        std::vector<std::pair<int, int>> segments;
    };
    const Case cases[] = {
        {0, 100, 0, {}},
        // 8 characters: 80 + 12 < 100, one line without segments.
        {8, 100, 1, {}},
        // The 9th character makes 90 + 12 reach 100: it ends the first line.
        {9, 100, 2, {{0, 9}}},
        {20, 100, 3, {{0, 9}, {9, 9}, {18, 2}}},
        // Exactly filled last line: no remainder segment.
        {18, 100, 3, {{0, 9}, {9, 9}}},
    };
    for (const Case& c : cases) {
        const QAWrap wrap = QAWrap::Compute(c.length, c.available, width);
        EXPECT_EQ(wrap.lines, c.lines) << c.length;
        EXPECT_EQ(wrap.segments, c.segments) << c.length;
    }
}

TEST_F(QAWndTest, LinesStackAndTheEntryGrowsToItsLastLine)
{
    CQAWndDlg container;
    container.Create(nullptr, false);
    container.resize(300, 200);
    CQAWnd entry;
    entry.SetHeight(60);
    entry.Create(&container, QRect(), 20, 1);
    entry.resize(296, 60);
    container.AddWnd(&entry);
    int heightSignals = 0;
    struct Counter : CSignalReceiver
    {
        int* count;
        void On(CQAWnd*) { ++*count; }
    } counter;
    counter.count = &heightSignals;
    entry.m_sigHeightChanged.Connect(&counter, &Counter::On);

    QAWndItem title;
    title.index = 0;
    title.bold = 1;
    title.text = QStringLiteral("Title");
    entry.AddItem(title);
    QAWndItem empty;
    empty.index = 1;
    entry.AddItem(empty);
    QAWndItem body;
    body.index = 2;
    body.text = QStringLiteral("Body");
    entry.AddItem(body);

    const QAWndLine* first = entry.Line(0);
    const QAWndLine* second = entry.Line(1);
    const QAWndLine* third = entry.Line(2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->height, 20);
    // The text runs from indent + 16 + gap to the entry's right edge.
    EXPECT_EQ(first->textRect, QRect(36, 1, entry.width() - 36, 20));
    EXPECT_EQ(first->pictureRect, QRect(10, 4, 16, 16));
    // An empty line takes no height.
    EXPECT_EQ(second->height, 0);
    EXPECT_EQ(third->textRect.top(), 21);
    EXPECT_EQ(entry.GetHeight(), 41);
    EXPECT_EQ(heightSignals, 2);
    // Drawn by hand, the texts are named for whoever reads the window.
    EXPECT_EQ(entry.accessibleName(), QStringLiteral("Title\nBody"));

    // Updates: an index past the count changes nothing; the text changes alone.
    QAWndItem far;
    far.index = 9;
    far.text = QStringLiteral("x");
    far.updateMask = QAWndItem::kUpdateText;
    entry.UpdateItem(far);
    EXPECT_EQ(entry.GetItemText(9), QString());
    QAWndItem change;
    change.index = 0;
    change.text = QStringLiteral("Titre");
    change.bold = 0;
    change.updateMask = QAWndItem::kUpdateText;
    entry.UpdateItem(change);
    EXPECT_EQ(entry.GetItemText(0), QStringLiteral("Titre"));
    EXPECT_EQ(entry.Line(0)->item.bold, 1);
    EXPECT_EQ(entry.accessibleName(), QStringLiteral("Titre\nBody"));
}

TEST_F(QAWndTest, ContainerStacksWithGapsAndScrollsWithinItsRange)
{
    CQAWndDlg container;
    container.Create(nullptr, false);
    container.resize(300, 100);
    std::vector<std::unique_ptr<CQAWnd>> entries;
    for (int i = 0; i < 3; ++i) {
        auto entry = std::make_unique<CQAWnd>();
        entry->SetHeight(40);
        entry->Create(&container, QRect(), 20, 1);
        container.AddWnd(entry.get());
        entries.push_back(std::move(entry));
    }
    EXPECT_EQ(entries[0]->m_rcKept.top(), 2);
    EXPECT_EQ(entries[1]->m_rcKept.top(), 44);
    EXPECT_EQ(entries[2]->m_rcKept.top(), 86);
    // Last bottom 126, two entries reach below 100: ceil((126 + 4 - 100 + 2) / 20) = 2.
    EXPECT_EQ(container.ScrollMaximum(), 2);
    container.ScrollBy(-1);
    EXPECT_EQ(container.ScrollPosition(), 0);
    container.ScrollBy(1);
    EXPECT_EQ(container.ScrollPosition(), 1);
    EXPECT_EQ(entries[0]->geometry().top(), 2 - 20);
    container.ScrollBy(5);
    EXPECT_EQ(container.ScrollPosition(), 2);
    container.RemoveWnd(entries[1].get());
    EXPECT_EQ(container.Entries().size(), 2u);
}

} // namespace

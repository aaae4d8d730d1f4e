/*
 * Drives a CListCtrlEx inside a parent widget that records what the list sends it. The fixture
 * builds a table of three rows and four columns, and the tests click, set cell states, move rows
 * or send link events. They then compare the list's own answers, the image name reported for a
 * cell and the messages the parent got. Check changes are seen as soon as the click returns, while
 * link events are posted and need the event loop to run first.
 */
#include "CListCtrlEx.h"
#include "RecordingWidget.h"
#include "SkinKit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct CheckMessage {
    int row;
    int column;
    int speaker;
    int guest;
    int audit;
    int flag;
};

// The check record lives only for the send, so the parent copies it then.
class ListParent : public RecordingWidget {
public:
    std::vector<CheckMessage> checks;

    ListParent()
    {
        // lParam carries a pointer for this one message, so the cast stays behind the message
        // test. The three rights are read out as plain ints, which remain valid after the sender's
        // record is gone.
        handler = [this](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == WM_LISTEX_CHECKCHANGED) {
                const auto* info = reinterpret_cast<const ListExCheckInfo*>(lParam);
                checks.push_back({info->row, info->column, info->rights["bSpeakerAllow"].AsInt(),
                                  info->rights["bGuestAllow"].AsInt(), info->rights["bAuditAllow"].AsInt(),
                                  info->flag});
            }
            return 0;
        };
    }
};

class CListCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsLoadSkin(QStringLiteral("MeetingSkin.db"));
        parent.resize(500, 300);
        // The parent owns the list as its child widget, which is why the fixture holds a bare
        // pointer and never deletes it.
        list = new CListCtrlEx(&parent);
        list->setGeometry(0, 0, 500, 300);
        // Four columns of 100 and three rows of 24 take 400 by 72 pixels, which fit the 500 by 300
        // list, so clicks reach their cells without scrolling.
        list->setColumnCount(4);
        for (int c = 0; c < 4; ++c)
            list->setColumnWidth(c, 100);
        list->setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                list->setItem(r, c, new QTableWidgetItem(c == 0 ? QStringLiteral("Right %1").arg(r) : QString()));
            list->setRowHeight(r, 24);
        }
        list->SetCheckColumns(4, 0, true);
        parent.show();
    }
    // Turns an offset from the box's top left corner into a viewport point. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value; a missing cell is reported and the
    // test goes on.
    QPoint BoxPoint(int row, int column, QPoint offset = {0, 0})
    {
        QRect cell;
        EXPECT_TRUE(list->GetCellRect(row, column, cell));
        return CListCtrlEx::CheckBoxRect(cell).topLeft() + offset;
    }
    // Item views take their mouse input on the viewport, and cell rectangles are in its
    // coordinates, so the click goes there and not to the list itself.
    void Click(QPoint at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at); }

    ListParent parent;
    CListCtrlEx* list = nullptr;
};

TEST_F(CListCtrlExTest, ClickOnACheckBoxFlipsItAndSendsAllThreeRights)
{
    // Ticks a neighbour first, so that the message must carry more than the clicked cell: speaker
    // stays 0, guest becomes 2 by the click and audit is 2 from here. A tick set with 1 reads back
    // as 2.
    list->SetCellCheck(1, 3, 1);
    Click(BoxPoint(1, 2, {5, 5}));
    EXPECT_EQ(list->IsCellChecked(1, 2), 2);
    ASSERT_EQ(parent.checks.size(), 1u);
    const CheckMessage& m = parent.checks.front();
    EXPECT_EQ(m.row, 1);
    EXPECT_EQ(m.column, 2);
    EXPECT_EQ(m.speaker, 0);
    EXPECT_EQ(m.guest, 2);
    EXPECT_EQ(m.audit, 2);
    EXPECT_EQ(m.flag, 1);
    EXPECT_EQ(dsGetDrawItemValueEx(list, 1, 2, QStringLiteral("checkimage")), QStringLiteral("stardard.checkbtn.tick.hot"));

    // Offset 15 still hits the box and 16 misses it in the next test, which pins the lower edge.
    // The second click clears the tick and sends a second message.
    Click(BoxPoint(1, 2, {15, 15}));
    EXPECT_EQ(list->IsCellChecked(1, 2), 0);
    EXPECT_EQ(parent.checks.size(), 2u);
}

TEST_F(CListCtrlExTest, ClicksBesideTheBoxOrOnDisabledCellsDoNothing)
{
    // One point lies a pixel left of the box, the other just below it; both are still close enough
    // to catch a hit area that is too large.
    Click(BoxPoint(0, 1, {-1, 2}));
    Click(BoxPoint(0, 1, {2, 16}));
    EXPECT_EQ(list->IsCellChecked(0, 1), 0);
    EXPECT_TRUE(parent.checks.empty());

    list->SetCellEnabled(0, 1, 0);
    EXPECT_EQ(dsGetDrawItemValueEx(list, 0, 1, QStringLiteral("checkimage")), QStringLiteral("stardard.checkbtn.hot1"));
    Click(BoxPoint(0, 1, {4, 4}));
    EXPECT_EQ(list->IsCellChecked(0, 1), 0);
    EXPECT_TRUE(parent.checks.empty());

    // Ticking a disabled cell shows the enabled look until its state is set again.
    list->SetCellCheck(0, 1, 1);
    EXPECT_EQ(dsGetDrawItemValueEx(list, 0, 1, QStringLiteral("checkimage")), QStringLiteral("stardard.checkbtn.tick.hot"));
    list->SetCellEnabled(0, 1, 0);
    EXPECT_EQ(dsGetDrawItemValueEx(list, 0, 1, QStringLiteral("checkimage")), QStringLiteral("stardard.checkbtn.tick.hot1"));
    EXPECT_EQ(list->IsCellEnabled(0, 1), 0);
}

TEST_F(CListCtrlExTest, CellStatesFollowTheirRowsWhenRowsComeAndGo)
{
    list->SetCellCheck(2, 1, 1);
    list->SetCellEnabled(1, 3, 0);
    // Removing row 0 moves the tick from (2, 1) to (1, 1) and the disabled state from (1, 3) to
    // (0, 3). Row 2 no longer exists then and answers 0.
    list->removeRow(0);
    EXPECT_EQ(list->IsCellChecked(1, 1), 2) << "row 2 moved up to 1 with its tick";
    EXPECT_EQ(list->IsCellEnabled(0, 3), 0);
    EXPECT_EQ(list->IsCellChecked(2, 1), 0);

    list->insertRow(0);
    EXPECT_EQ(list->IsCellChecked(0, 1), 0) << "a new row starts clear";
    EXPECT_EQ(list->IsCellEnabled(0, 3), 1);
    EXPECT_EQ(list->IsCellChecked(2, 1), 2);
    EXPECT_EQ(list->IsCellEnabled(1, 3), 0);
}

TEST_F(CListCtrlExTest, LinkEventsArePostedByNameAndAlwaysSwallowed)
{
    struct Case {
        const char16_t* name;
        int kind;
        int row;
        UINT expected;  // 0: nothing posted
    };
    // The last two cases post nothing for different reasons: "DownFile" differs in case from the
    // known name, and kind 2 is not treated as a link.
    const Case cases[] = {
        {u"downfile", 1, 2, WM_LISTEX_DOWNFILE},
        {u"deletefile", 1, 0, WM_LISTEX_DELETEFILE},
        {u"deleteupfile", 1, 1, WM_LISTEX_DELETEUPFILE},
        {u"DownFile", 1, 1, 0},
        {u"downfile", 2, 1, 0},
    };
    for (const Case& c : cases) {
        parent.received.clear();
        SkinItemEvent record;
        record.kind = c.kind;
        record.name = c.name;
        // The row sits in the upper 16 bits and the column in the lower: row 2 with column 3 gives
        // 0x00020003. The row alone comes back as the posted WPARAM.
        record.item = static_cast<uint32_t>(c.row) << 16 | 3u;
        SendMessage(list, WM_SKIN_ITEMEVENT, 0, reinterpret_cast<LPARAM>(&record));
        // Posted messages wait in the queue, so without this the parent would still have received
        // nothing.
        QApplication::processEvents();
        // handled depends on the kind alone; an unknown name of kind 1 is marked handled too,
        // though nothing is posted for it.
        EXPECT_EQ(record.handled, c.kind == 1 ? 1 : 0);
        if (c.expected) {
            ASSERT_EQ(parent.received.size(), 1u);
            EXPECT_EQ(parent.received.front(), std::make_pair(c.expected, WPARAM(c.row)));
        } else {
            EXPECT_TRUE(parent.received.empty());
        }
    }
}

TEST_F(CListCtrlExTest, ColumnZeroEndsWhereColumnOneBegins)
{
    QRect first;
    QRect second;
    ASSERT_TRUE(list->GetCellRect(0, 0, first));
    ASSERT_TRUE(list->GetCellRect(0, 1, second));
    // QRect::right() is the last pixel inside the cell, so the neighbour starts one further.
    EXPECT_EQ(first.right() + 1, second.left());
    EXPECT_FALSE(list->GetCellRect(9, 0, first));
    list->SetColumnText(2, QStringLiteral("Guest"));
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), QStringLiteral("Guest"));
}

} // namespace

/*
 * Checks the painting, blinking, close requests and scroll buttons of CTabCtrlEx. The strip sits
 * in a parent that records each message it gets and can answer through a handler, which is how the
 * strip asks whether a tab may show a close icon and requests that it be closed. Colours are read
 * from the top band of the tab bitmaps, so a pixel tells which bitmap was drawn. Painting has side
 * effects here, as it advances the blinking and sends messages, so the number and order of grabs
 * matter.
 */
#include "BitmapResources.h"
#include "CTabCtrlEx.h"
#include "RecordingWidget.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The band on the first two pixel rows of each tab bitmap.
QColor TopBand(int bitmap) { return LoadBitmapResource(bitmap).toImage().pixelColor(0, 0); }

class CTabCtrlExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(600, 60);
        tabs = new CTabCtrlEx(&parent);
        tabs->SetSelBitmap(IDB_TAB_DATA_SELECTED).SetNormalBitmap(IDB_TAB_DATA_NORMAL).SetFlashBitmap(IDB_TAB_FLASH);
        for (int i = 0; i < 5; ++i)
            tabs->addTab(QStringLiteral("Tab %1").arg(i));
        tabs->setGeometry(0, 0, 600, 25);
        parent.show();
    }
    // Each call paints the whole strip once and so moves a blinking tab on by one phase; an extra
    // call would turn the expected colours round. The point is one pixel in from the tab's left
    // edge, in its first row.
    QColor TabColour(int tab) { return tabs->grab().toImage().pixelColor(tabs->tabRect(tab).topLeft() + QPoint(1, 0)); }

    RecordingWidget parent;
    CTabCtrlEx* tabs = nullptr;
};

TEST_F(CTabCtrlExTest, FlashingTabAlternatesOnEveryPaintAndSelectedTabNeverBlinks)
{
    const QColor normal = TopBand(IDB_TAB_DATA_NORMAL);
    const QColor flash = TopBand(IDB_TAB_FLASH);
    const QColor selected = TopBand(IDB_TAB_DATA_SELECTED);
    tabs->SetTabFlash(2, 1);
    EXPECT_EQ(TabColour(2), flash);
    EXPECT_EQ(TabColour(2), normal);
    EXPECT_EQ(TabColour(2), flash);

    // Off keeps the record and its phase; the tab shows the normal bitmap.
    tabs->SetTabFlash(2, 0);
    ASSERT_NE(tabs->GetFlashRecord(2), nullptr);
    // The phase is noted before the next paint, so the check below can show that painting leaves
    // it alone while the blinking is off.
    const int phase = tabs->GetFlashRecord(2)->phase;
    EXPECT_EQ(TabColour(2), normal);
    EXPECT_EQ(tabs->GetFlashRecord(2)->phase, phase);

    // Tab 0 is the selected one, as the first tab added becomes current. Two paints are needed,
    // since one alone could have hit the phase without the flash.
    tabs->SetTabFlash(0, 1);
    EXPECT_EQ(TabColour(0), selected);
    EXPECT_EQ(TabColour(0), selected);
}

TEST_F(CTabCtrlExTest, BlinkRecordsMoveWithTheirTabsWhenATabIsDeleted)
{
    tabs->SetTabFlash(3, 1);
    // Tab 1 lies before the blinking tab 3, so that tab moves to index 2 and its record has to
    // follow.
    tabs->DeleteTab(1);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Tab 3"));
    ASSERT_NE(tabs->GetFlashRecord(2), nullptr) << "the blinking tab still blinks";
    EXPECT_EQ(tabs->GetFlashRecord(2)->tab, 2);
    EXPECT_EQ(tabs->GetFlashRecord(3), nullptr) << "the tab now at its old index does not";

    // Deleting the blinking tab itself removes its record, so the tab that moves up to index 2
    // doesn't start to blink.
    tabs->DeleteTab(2);
    EXPECT_EQ(tabs->GetFlashRecord(2), nullptr);
}

TEST_F(CTabCtrlExTest, CloseRequestsUseTheirOwnMessageNumbers)
{
    EXPECT_GE(WM_TABEX_CLOSETAB, WM_USER);
    EXPECT_GE(WM_TABEX_NOCLOSEBUTTON, WM_USER);
    EXPECT_NE(WM_TABEX_CLOSETAB, WM_TABEX_NOCLOSEBUTTON);

    // Showing the parent may already have painted the strip, so the list is emptied to count the
    // questions of one paint only.
    parent.received.clear();
    tabs->grab();
    int asked = 0;
    for (auto& [message, wParam] : parent.received)
        asked += message == WM_TABEX_NOCLOSEBUTTON;
    EXPECT_EQ(asked, 5) << "the parent is asked once per painted tab";
}

TEST_F(CTabCtrlExTest, LeftClickNearTheCloseIconAndMiddleClickAskToClose)
{
    // An answer of 1 refuses the close icon, here for every tab.
    parent.handler = [](UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_TABEX_NOCLOSEBUTTON ? 1 : 0; };
    const QRect icon = tabs->CloseIconRect(1);
    parent.received.clear();
    // Three pixels left of the icon is still inside the grown hit area, and
    // refusing the icon does not change the hit area.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, QPoint(icon.left() - 3, icon.top() + 1));
    ASSERT_FALSE(parent.received.empty());
    EXPECT_EQ(parent.received.back(), std::make_pair(WM_TABEX_CLOSETAB, WPARAM(1)));
    EXPECT_EQ(tabs->currentIndex(), 0) << "a close click does not select the tab";

    parent.received.clear();
    // This point is near the left edge of tab 3, away from its close icon, so the click must
    // select the tab and ask for nothing to be closed.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).topLeft() + QPoint(4, 12));
    for (auto& [message, wParam] : parent.received)
        EXPECT_NE(message, WM_TABEX_CLOSETAB);
    EXPECT_EQ(tabs->currentIndex(), 3);

    parent.received.clear();
    // The middle button asks to close from the centre of the tab, with no need to hit the icon.
    QTest::mouseClick(tabs, Qt::MiddleButton, Qt::NoModifier, tabs->tabRect(4).center());
    ASSERT_FALSE(parent.received.empty());
    EXPECT_EQ(parent.received.back(), std::make_pair(WM_TABEX_CLOSETAB, WPARAM(4)));
}

TEST_F(CTabCtrlExTest, CloseIconIsDrawnUnlessTheParentRefusesIt)
{
    const QRect icon = tabs->CloseIconRect(1);
    // This point lies on a coloured part of the icon, so it shows the icon's red only when the
    // icon is drawn.
    const QPoint inside = icon.topLeft() + QPoint(1, 5);
    parent.handler = [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    EXPECT_EQ(tabs->grab().toImage().pixelColor(inside), QColor(200, 60, 60));
    // Only tab 1 is refused, the one whose icon is read below.
    parent.handler = [](UINT message, WPARAM tab, LPARAM) -> LRESULT {
        return message == WM_TABEX_NOCLOSEBUTTON && tab == 1 ? 1 : 0;
    };
    EXPECT_NE(tabs->grab().toImage().pixelColor(inside), QColor(200, 60, 60));
}

} // namespace

namespace {

TEST_F(CTabCtrlExTest, LongCaptionIsCutAndEllipsedInsideItsTab)
{
    tabs->setTabText(0, QString(300, QLatin1Char('W')));
    QImage image = tabs->grab().toImage();
    const QRect tab = tabs->tabRect(0);
    // The caption stays inside its own tab: the next tab's first columns keep
    // their bitmap.
    EXPECT_EQ(image.pixelColor(tabs->tabRect(1).left() + 1, 0), TopBand(IDB_TAB_DATA_NORMAL));
    // The caption is drawn in white, so white pixels inside the tab show that the long text was
    // shortened and not left out.
    int white = 0;
    for (int x = tab.left(); x < tab.left() + tab.width(); ++x) {
        for (int y = tab.top(); y < tab.top() + tab.height(); ++y)
            white += image.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_GT(white, 0) << "some caption is drawn";
}

} // namespace

namespace {

// A strip that also covers its pages (as the data area's does) with more
// tabs than fit: the scroll buttons keep to the row of tabs, where their
// arrows show, instead of running down behind the page.
TEST(CTabCtrlExScrollTest, ScrollButtonsKeepToTheRowOfTabs)
{
    RecordingWidget parent;
    parent.resize(300, 240);
    auto* tabs = new CTabCtrlEx(&parent);
    tabs->SetSelBitmap(IDB_TAB_DATA_SELECTED).SetNormalBitmap(IDB_TAB_DATA_NORMAL).SetFlashBitmap(IDB_TAB_FLASH);
    // Eight captions of this length don't fit into 300 pixels, which makes the scroll buttons
    // appear.
    for (int i = 0; i < 8; ++i)
        tabs->addTab(QStringLiteral("Meeting Info %1").arg(i));
    tabs->setGeometry(0, 0, 300, 240);
    parent.show();
    // The buttons are placed while events are handled, so their geometry is read only after this.
    QCoreApplication::processEvents();
    const int row = tabs->tabRect(0).bottom();
    int shown = 0;
    // The scroll buttons are direct children of the strip, so the search leaves out tool buttons
    // nested deeper.
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!arrow->isVisible())
            continue;
        ++shown;
        EXPECT_LE(arrow->geometry().bottom(), row) << "a scroll button reaching down to " << arrow->geometry().bottom();
    }
    // Without this count the loop would also pass if no button were visible at all.
    EXPECT_EQ(shown, 2);
    // Still so after the strip changes size.
    tabs->resize(260, 200);
    QCoreApplication::processEvents();
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (arrow->isVisible())
            EXPECT_LE(arrow->geometry().bottom(), row);
}

} // namespace

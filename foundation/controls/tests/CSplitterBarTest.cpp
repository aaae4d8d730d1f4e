/*
 * Checks how far CSplitterBar may move and how a drag resizes the windows on both sides. The
 * limits are positions of the bar's centre in its parent, worked out from the current sizes and
 * the size kept on each side. Both the limits and a drag therefore depend on the geometry set up
 * before.
 */
#include "CSplitterBar.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class CSplitterBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(800, 400);
        left = new QWidget(&parent);
        // In the parent the left window covers x 0 to 299, the bar 300 to 301 and the right window
        // 302 to 451.
        left->setGeometry(0, 0, 300, 400);
        bar = new CSplitterBar(&parent);
        bar->SetOrientation(CSplitterBar::kVertical);
        bar->setGeometry(300, 0, 2, 400);
        right = new QWidget(&parent);
        right->setGeometry(302, 0, 150, 400);
        bar->SetWindowsBefore({left});
        bar->SetWindowsAfter({right});
        parent.show();
    }
    void Drag(int toParentX)
    {
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 200));
        // Mouse positions are relative to the bar, so its own x is taken off. It is read again for
        // the release, as the bar may have moved by then.
        QTest::mouseMove(bar, QPoint(toParentX - bar->x(), 200));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(toParentX - bar->x(), 200));
    }
    QWidget parent;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
    CSplitterBar* bar = nullptr;
};

TEST_F(CSplitterBarTest, RangeKeepsTheKeptSizeOnEachSide)
{
    bar->RecalcLimits();
    // Centre 301: 200 to the left (300 - 100), 50 to the right (150 - 100).
    EXPECT_EQ(bar->GetLowerLimit(), 101);
    EXPECT_EQ(bar->GetUpperLimit(), 351);

    left->resize(80, 400);
    bar->RecalcLimits();
    EXPECT_EQ(bar->GetLowerLimit(), 301) << "a side already below its kept size cannot shrink";

    // Zero and negative sizes are ignored: the lower limit below is still 301 - (300 - 100) = 101.
    bar->SetKeepBefore(0);
    bar->SetKeepBefore(-5);
    bar->SetKeepAfter(20);
    left->resize(300, 400);
    bar->RecalcLimits();
    EXPECT_EQ(bar->GetLowerLimit(), 101);
    // The right side can now give up 150 - 20 = 130 pixels, so the limit is 301 + 130.
    EXPECT_EQ(bar->GetUpperLimit(), 431);
    // The setter returns the orientation that was set before.
    EXPECT_EQ(bar->SetOrientation(CSplitterBar::kHorizontal), CSplitterBar::kVertical);
}

TEST_F(CSplitterBarTest, DraggingMovesTheBarAndResizesBothSidesWithinTheLimits)
{
    // The centre goes from 301 to 250, 51 pixels left: the left window shrinks from 300 to 249 and
    // the right one grows from 150 to 201.
    Drag(250);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->geometry(), QRect(249, 0, 2, 400));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 249, 400));
    EXPECT_EQ(right->geometry(), QRect(251, 0, 201, 400));

    // Far to the right: stopped where the right window keeps 100 pixels.
    Drag(700);
    EXPECT_EQ(right->width(), 100);
    // The right window had 201 pixels and keeps 100, so the bar stops after 101 and the left
    // window gains just that much.
    EXPECT_EQ(left->width(), 249 + 101);
}

TEST_F(CSplitterBarTest, ADragThatEndsWhereItBeganResizesNothing)
{
    Drag(301);
    EXPECT_EQ(bar->geometry(), QRect(300, 0, 2, 400));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(right->geometry(), QRect(302, 0, 150, 400));
}

TEST_F(CSplitterBarTest, PaintsItsLightFace)
{
    EXPECT_EQ(bar->grab().toImage().pixelColor(0, 10), QColor(247, 247, 247));
}

} // namespace

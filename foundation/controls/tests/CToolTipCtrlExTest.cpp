/*
 * Checks a tooltip widget in two ways: by grabbing it as an image and comparing single pixels, and
 * by relaying window messages to it and watching the return value and the visibility. Both tests
 * show the owner before building the tip on it.
 */
#include "CToolTipCtrlEx.h"

#include <gtest/gtest.h>

namespace {

TEST(CToolTipCtrlExTest, PaintsBackgroundAndItsOwnBorderInTheSetColours)
{
    QWidget owner;
    owner.resize(100, 100);
    owner.show();
    CToolTipCtrlEx tip(&owner);
    EXPECT_TRUE(tip.RemoveBorder());
    tip.SetTipBkColor(RGB(255, 255, 200));
    tip.SetTipTextColor(RGB(0, 0, 128));
    tip.resize(60, 20);
    QImage empty = tip.grab().toImage();
    EXPECT_EQ(empty.pixelColor(0, 0), QColor(100, 100, 100));
    // Pixels count from 0, so on a 60 x 20 tip this is the corner opposite (0, 0).
    EXPECT_EQ(empty.pixelColor(59, 19), QColor(100, 100, 100));
    EXPECT_EQ(empty.pixelColor(30, 10), QColor(255, 255, 200)) << "empty text: background and border only";

    tip.SetTipBkColor(RGB(10, 20, 30));
    QImage recoloured = tip.grab().toImage();
    EXPECT_EQ(recoloured.pixelColor(30, 10), QColor(10, 20, 30));
    EXPECT_EQ(recoloured.pixelColor(0, 0), QColor(100, 100, 100)) << "the border keeps its colour";
}

TEST(CToolTipCtrlExTest, RelaysOnlyMouseMovesAndLeftButtonMessages)
{
    QWidget owner;
    owner.show();
    // Declared after owner, so it is destroyed first; a QWidget deletes the children it still has,
    // and this one lives on the stack.
    QWidget tool(&owner);
    CToolTipCtrlEx tip(&owner);
    tip.AddTool(&tool, QStringLiteral("Camera"));
    EXPECT_FALSE(tip.RelayMouseEvent(0x0204 /* right button down */, &tool, QPoint()));
    EXPECT_FALSE(tip.RelayMouseEvent(0x0100 /* key down */, &tool, QPoint()));
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.RelayMouseEvent(CToolTipCtrlEx::WM_MOUSEMOVE, &tool, QPoint(10, 10)));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.CurrentText(), QStringLiteral("Camera"));
    // The press counts as relayed although it hides the tip that the move has shown.
    EXPECT_TRUE(tip.RelayMouseEvent(CToolTipCtrlEx::WM_LBUTTONDOWN, &tool, QPoint(10, 10)));
    EXPECT_FALSE(tip.isVisible());
}

} // namespace

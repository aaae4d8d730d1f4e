#pragma once
// Where a dialog that grows or shrinks in height goes: the change is made at
// its bottom edge, so what the user was looking at stays where it was, and
// the frame is then moved back inside the screen's available area (a dialog
// at the bottom of the screen moves up as far as it has to, never above the
// area's top).

#include <QRect>

class GrownDialogFrame
{
public:
    // `frame`: the window with its frame (title bar); `heightChange`: pixels
    // added (negative: taken away); `available`: the screen's area for
    // windows (an empty one leaves the position as grown).
    static QRect Resize(const QRect& frame, int heightChange, const QRect& available);
};

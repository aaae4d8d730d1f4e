#include "GrownDialogFrame.h"

#include <algorithm>

QRect GrownDialogFrame::Resize(const QRect& frame, int heightChange, const QRect& available)
{
    QRect grown = frame;
    grown.setHeight(std::max(1, frame.height() + heightChange));
    if (available.isEmpty())
        return grown;
    // Up from below first, so that a frame taller than the area keeps its top inside.
    if (grown.bottom() > available.bottom())
        grown.moveBottom(available.bottom());
    if (grown.top() < available.top())
        grown.moveTop(available.top());
    if (grown.right() > available.right())
        grown.moveRight(available.right());
    if (grown.left() < available.left())
        grown.moveLeft(available.left());
    return grown;
}

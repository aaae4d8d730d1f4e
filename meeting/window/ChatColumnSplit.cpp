/*
 * Stacks the user list with whichever of the document list and chat area is in use, at equal
 * heights, and leaves the rectangles of the others unset.
 */
#include "ChatColumnSplit.h"

ChatColumnRects ChatColumnSplit::Compute(int x, int y, int w, int column, int bar, bool chatShown, bool useDocList)
{
    ChatColumnRects rects;
    if (chatShown && useDocList) {
        // With column 300 and bar 4, h is 292 / 3 = 97; the parts start at offsets 0, 101 and 202
        // and end at 299, leaving one pixel over.
        const int h = (column - 2 * bar) / 3;
        rects.userList = QRect(x, y, w, h);
        rects.userDocBar = QRect(x, y + h, w, bar);
        rects.docList = QRect(x, y + h + bar, w, h);
        rects.docPanelBar = QRect(x, y + 2 * h + bar, w, bar);
        rects.chatArea = QRect(x, y + 2 * h + 2 * bar, w, h);
    } else if (chatShown) {
        const int h = (column - bar) / 2;
        rects.userList = QRect(x, y, w, h);
        rects.docPanelBar = QRect(x, y + h, w, bar);
        rects.chatArea = QRect(x, y + h + bar, w, h);
    } else if (useDocList) {
        const int h = (column - bar) / 2;
        rects.userList = QRect(x, y, w, h);
        rects.userDocBar = QRect(x, y + h, w, bar);
        rects.docList = QRect(x, y + h + bar, w, h);
    } else {
        rects.userList = QRect(x, y, w, column);
    }
    return rects;
}

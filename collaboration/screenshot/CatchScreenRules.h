#pragma once
// The screenshot overlay's rules without a window: the selection a drag
// makes, where the OK and Cancel buttons go, the hint and colour texts, and
// the picture's file name.

#include "CRectTracker.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>

class CatchScreenRules
{
public:
    enum class State { None, Dragging, Selected };

    // A new selection dragged from `start` to `point`.
    static CRectTracker::Rect SelectionFromDrag(QPoint start, QPoint point);
    // The buttons under the selection's bottom-right corner, kept on screen.
    static void PlaceButtons(const CRectTracker::Rect& selection, int screenWidth, int screenHeight, CRectTracker::Rect* ok,
        CRectTracker::Rect* cancel);
    static QString ColourTriple(QRgb colour);
    // The six lines of the box drawn beside the cursor while the button is
    // down: the selection's corner and size, and where the cursor is.
    static QStringList SelectionBoxLines(const CRectTracker::Rect& selection, QPoint cursor);
    // The hint edit's text: set at the start, on button down and up, and
    // when a selection is dropped.
    static QString HintText(State state, QRgb colour);
    // The shorter text a mouse move shows when the colour under it changed.
    static QString MoveText(State state, QRgb colour);
    // The display name without what could leave the folder or break a file
    // name: "/", "\", ".." and control characters; a leading dot goes too.
    static QString SafeDisplayName(const QString& name);
    // "<name><user id><transfer id>.bmp".
    static QString PictureFileName(const QString& displayName, uint32_t userId, int transferId);
};

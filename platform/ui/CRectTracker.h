#pragma once
// A rectangle the user moves and resizes with the mouse, as the screenshot
// overlay's selection: a solid line, eight square handles outside the
// rectangle, hit codes as the classic tracker numbers them, and a cursor per
// handle. Drawing and tracking take the widget's mouse events; the logic
// runs without a window.

#include <QCursor>
#include <QPoint>
#include <QRect>

class QPainter;

class CRectTracker
{
public:
    enum Hit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    // left, top, right, bottom; right and bottom are outside the rectangle,
    // and a tracked rectangle may be inverted until Normalised.
    struct Rect {
        int left = -1, top = -2, right = -3, bottom = -4;
        bool IsEmpty() const { return right <= left || bottom <= top; }
        Rect Normalised() const;
        QRect ToQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    };

    Rect m_rect;
    int m_nHandleSize = 6;
    QColor m_colour = QColor(255, 0, 0);

    Hit HitTest(QPoint point) const;
    // The rectangle of one handle (outside the rectangle's corners and sides).
    QRect HandleRect(Hit handle) const;
    Qt::CursorShape CursorShape(Hit hit) const;

    // Tracking: the hit picked at the button press, then each mouse position;
    // EndTrack normalises the rectangle.
    void BeginTrack(Hit hit, QPoint point);
    void TrackTo(QPoint point);
    void EndTrack();
    bool IsTracking() const { return m_tracking != hitNothing; }

    void Draw(QPainter& painter) const;

private:
    Hit m_tracking = hitNothing;
    QPoint m_last;
};

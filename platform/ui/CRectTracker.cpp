/*
 * Turns mouse positions into moves and resizes of one rectangle and draws it with its handles. The
 * kMoves table decides for each hit which edges follow the mouse and which cursor is shown.
 * HitTest picks the hit, BeginTrack stores it with the start point, TrackTo shifts the chosen
 * edges, and EndTrack puts them back in order. The rectangle may be inverted while tracking, so
 * drawing and handle placement work on a normalised copy.
 */
#include "CRectTracker.h"

#include <QPainter>

#include <algorithm>

namespace {

// Which edges each hit moves: left, top, right, bottom.
struct Moves {
    CRectTracker::Hit hit;
    bool left, top, right, bottom;
    Qt::CursorShape cursor;
};

constexpr Moves kMoves[] = {
    {CRectTracker::hitTopLeft, true, true, false, false, Qt::SizeFDiagCursor},
    {CRectTracker::hitTopRight, false, true, true, false, Qt::SizeBDiagCursor},
    {CRectTracker::hitBottomRight, false, false, true, true, Qt::SizeFDiagCursor},
    {CRectTracker::hitBottomLeft, true, false, false, true, Qt::SizeBDiagCursor},
    {CRectTracker::hitTop, false, true, false, false, Qt::SizeVerCursor},
    {CRectTracker::hitRight, false, false, true, false, Qt::SizeHorCursor},
    {CRectTracker::hitBottom, false, false, false, true, Qt::SizeVerCursor},
    {CRectTracker::hitLeft, true, false, false, false, Qt::SizeHorCursor},
    {CRectTracker::hitMiddle, true, true, true, true, Qt::SizeAllCursor},
};

const Moves* Find(CRectTracker::Hit hit)
{
    for (const Moves& moves : kMoves) {
        if (moves.hit == hit)
            return &moves;
    }
    return nullptr;
}

} // namespace

CRectTracker::Rect CRectTracker::Rect::Normalised() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

QRect CRectTracker::HandleRect(Hit handle) const
{
    const Rect r = m_rect.Normalised();
    const int s = m_nHandleSize;
    // Centres the handle on the side: for left 10, right 50 and size 6 it starts at 30 - 3 = 27
    // and covers 27 to 32.
    const int midX = (r.left + r.right) / 2 - s / 2;
    const int midY = (r.top + r.bottom) / 2 - s / 2;
    struct Place {
        Hit hit;
        int x, y;
    };
    const Place places[] = {
        {hitTopLeft, r.left - s, r.top - s}, {hitTopRight, r.right, r.top - s}, {hitBottomRight, r.right, r.bottom},
        {hitBottomLeft, r.left - s, r.bottom}, {hitTop, midX, r.top - s}, {hitRight, r.right, midY},
        {hitBottom, midX, r.bottom}, {hitLeft, r.left - s, midY},
    };
    for (const Place& place : places) {
        if (place.hit == handle)
            return QRect(place.x, place.y, s, s);
    }
    return {};
}

CRectTracker::Hit CRectTracker::HitTest(QPoint point) const
{
    // An inverted rectangle, as the initial one, is no selection.
    if (m_rect.IsEmpty())
        return hitNothing;
    // Handles are tried before the interior, and corners before sides by their numbering, so where
    // handles of a small rectangle overlap the corner wins.
    for (int hit = hitTopLeft; hit <= hitLeft; ++hit) {
        if (HandleRect(Hit(hit)).contains(point))
            return Hit(hit);
    }
    const Rect r = m_rect.Normalised();
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
        return hitMiddle;
    return hitNothing;
}

Qt::CursorShape CRectTracker::CursorShape(Hit hit) const
{
    const Moves* moves = Find(hit);
    return moves ? moves->cursor : Qt::ArrowCursor;
}

void CRectTracker::BeginTrack(Hit hit, QPoint point)
{
    m_tracking = Find(hit) ? hit : hitNothing;
    m_last = point;
}

void CRectTracker::TrackTo(QPoint point)
{
    const Moves* moves = Find(m_tracking);
    if (!moves)
        return;
    const int dx = point.x() - m_last.x();
    const int dy = point.y() - m_last.y();
    // Each step counts from the last point, not from the start: going from 100 to 103 to 101 moves
    // the edges by +3 and then by -2.
    m_last = point;
    if (moves->left)
        m_rect.left += dx;
    if (moves->right)
        m_rect.right += dx;
    if (moves->top)
        m_rect.top += dy;
    if (moves->bottom)
        m_rect.bottom += dy;
}

void CRectTracker::EndTrack()
{
    m_tracking = hitNothing;
    // An edge dragged past its opposite leaves the rectangle inverted, which HitTest takes for no
    // selection; left 60 and right 50 become 50 and 60.
    m_rect = m_rect.Normalised();
}

void CRectTracker::Draw(QPainter& painter) const
{
    const Rect r = m_rect.Normalised();
    if (r.IsEmpty())
        return;
    painter.save();
    painter.setPen(QPen(m_colour, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel outline reaches one pixel beyond the given width and height, so 1 is taken off:
    // left 10 and right 50 draw columns 10 to 49.
    painter.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
    for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
        painter.fillRect(HandleRect(Hit(hit)), m_colour);
    painter.restore();
}

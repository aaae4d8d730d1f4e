/*
 * Turns a mouse drag on a thin widget into new geometry for itself and for two lists of
 * neighbouring windows. A press records the start point and works out the allowed range, moves
 * only shift an overlay of two lines within that range, and the release applies the whole distance
 * at once. Positions, limits and the overlay are all in the parent's coordinates, so without a
 * parent no drag starts. Orientation decides throughout whether x or y counts.
 */
#include "CSplitterBar.h"

#include "Colorref.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr COLORREF kBarColor = RGB(247, 247, 247);
constexpr COLORREF kDragLineColor = RGB(128, 128, 128);

// The drag feedback: two one-pixel lines, two pixels apart, over the parent.
class DragLines : public QWidget {
public:
    DragLines(QWidget* parent, bool vertical)
        : QWidget(parent), m_vertical(vertical)
    {
        // The overlay must not take mouse events meant for the widgets beneath it, and having no
        // background of its own leaves the pixel between the two lines showing what lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor color = ColorrefToQColor(kDragLineColor);
        if (m_vertical) {
            painter.fillRect(QRect(0, 0, 1, height()), color);
            painter.fillRect(QRect(2, 0, 1, height()), color);
        } else {
            painter.fillRect(QRect(0, 0, width(), 1), color);
            painter.fillRect(QRect(0, 2, width(), 1), color);
        }
    }

private:
    bool m_vertical;
};

} // namespace

CSplitterBar::CSplitterBar(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::SizeHorCursor);
}

CSplitterBar::~CSplitterBar() = default;

int CSplitterBar::SetOrientation(int orientation)
{
    int previous = m_nOrientation;
    m_nOrientation = orientation;
    setCursor(orientation == kVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return previous;
}

void CSplitterBar::SetWindowsBefore(std::initializer_list<QWidget*> windows)
{
    SetWindowsBefore(std::vector<QWidget*>(windows));
}

void CSplitterBar::SetWindowsAfter(std::initializer_list<QWidget*> windows)
{
    SetWindowsAfter(std::vector<QWidget*>(windows));
}

void CSplitterBar::SetWindowsBefore(const std::vector<QWidget*>& windows)
{
    // Kept as QPointers, so a window destroyed later reads as null and is skipped. The first entry
    // has a special role: RecalcLimits measures it alone, while MoveWindows resizes the entire
    // list.
    m_before.assign(windows.begin(), windows.end());
}

void CSplitterBar::SetWindowsAfter(const std::vector<QWidget*>& windows)
{
    m_after.assign(windows.begin(), windows.end());
}

int CSplitterBar::Centre() const
{
    const QRect g = geometry();
    return m_nOrientation == kVertical ? g.left() + g.width() / 2 : g.top() + g.height() / 2;
}

void CSplitterBar::SetRangeAround(int before, int after, int centre)
{
    // With centre 300, before 150 and after 80 the range becomes 150 to 380. A negative centre is
    // replaced by the bar's own, which needs a parent; without one the old range stays.
    if (centre < 0) {
        if (!parentWidget())
            return;
        centre = Centre();
    }
    m_nLower = centre - before;
    m_nUpper = centre + after;
}

void CSplitterBar::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
}

void CSplitterBar::SetKeepBefore(int pixels)
{
    // Zero and negative values are ignored and leave the previous minimum in force, 100 unless
    // changed.
    if (pixels > 0)
        m_nKeepBefore = pixels;
}

void CSplitterBar::SetKeepAfter(int pixels)
{
    if (pixels > 0)
        m_nKeepAfter = pixels;
}

void CSplitterBar::RecalcLimits()
{
    // With an empty list, or once a first window has been destroyed, the previous range stays in
    // force, including one given through SetRange.
    if (m_before.empty() || m_after.empty() || !m_before.front() || !m_after.front())
        return;
    auto extent = [this](QWidget* window) {
        return m_nOrientation == kVertical ? window->width() : window->height();
    };
    // The bar may travel as far as the first window can shrink: 250 pixels wide with 100 to keep
    // allows 150. A window already below its minimum gives 0, not a negative distance, so the bar
    // cannot move further that way.
    int before = std::max(0, extent(m_before.front()) - m_nKeepBefore);
    int after = std::max(0, extent(m_after.front()) - m_nKeepAfter);
    SetRangeAround(before, after, -1);
}

void CSplitterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorrefToQColor(kBarColor));
}

void CSplitterBar::DrawDragLines(int x, int y)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const bool vertical = m_nOrientation == kVertical;
    if (!m_dragLines)
        m_dragLines = std::make_unique<DragLines>(parent, vertical);
    const QRect bar = geometry();
    if (vertical)
        m_dragLines->setGeometry(x - 1, bar.top(), 3, bar.height());
    else
        m_dragLines->setGeometry(bar.left(), y - 1, bar.width(), 3);
    m_dragLines->raise();
    m_dragLines->show();
}

void CSplitterBar::HideDragLines()
{
    if (m_dragLines)
        m_dragLines->hide();
}

void CSplitterBar::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !parentWidget())
        return;
    m_bDragging = true;
    grabMouse();
    const QRect g = geometry();
    // The drag starts from the bar's centre, not from the pointer, so a click without a move gives
    // a distance of 0 and leaves the windows as they are.
    m_ptDrag = QPoint(g.left() + g.width() / 2, g.top() + g.height() / 2);
    m_nDragStart = DragCoordinate(m_ptDrag);
    DrawDragLines(m_ptDrag.x(), m_ptDrag.y());
    // Window sizes stay unchanged until the release, so one calculation here serves the whole
    // drag.
    RecalcLimits();
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging && parentWidget()) {
        // The event position is relative to the bar, while the limits are in parent coordinates.
        // In the clamps below, std::max keeps the bounds in order if m_nUpper lies under m_nLower,
        // as std::clamp is undefined for reversed bounds.
        QPoint point = mapToParent(event->position().toPoint());
        // Only the drag coordinate is limited; the other one is not used.
        if (m_nOrientation == kVertical)
            point.setX(std::clamp(point.x(), m_nLower, std::max(m_nLower, m_nUpper)));
        else
            point.setY(std::clamp(point.y(), m_nLower, std::max(m_nLower, m_nUpper)));
        m_ptDrag = point;
        DrawDragLines(point.x(), point.y());
    }
    QWidget::mouseMoveEvent(event);
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton) {
        HideDragLines();
        m_bDragging = false;
        if (parentWidget()) {
            // A bar 4 wide at left 298 has its centre at 300. Dropped at 340 it moves to left 338,
            // and the windows get a distance of 40.
            QRect g = geometry();
            if (m_nOrientation == kVertical)
                g.moveLeft(m_ptDrag.x() - g.width() / 2);
            else
                g.moveTop(m_ptDrag.y() - g.height() / 2);
            setGeometry(g);
            const int delta = DragCoordinate(m_ptDrag) - m_nDragStart;
            if (delta != 0)
                MoveWindows(delta);
        }
    }
    QWidget::mouseReleaseEvent(event);
    releaseMouse();
}

void CSplitterBar::MoveWindows(int delta)
{
    const bool vertical = m_nOrientation == kVertical;
    for (const QPointer<QWidget>& window : m_before) {
        if (!window)
            continue;
        QRect g = window->geometry();
        // Moving just the edge that faces the bar resizes the window and leaves its far edge in
        // place. A distance of 40 makes windows before the bar 40 larger and those after it 40
        // smaller.
        if (vertical)
            g.setRight(g.right() + delta);
        else
            g.setBottom(g.bottom() + delta);
        window->setGeometry(g);
    }
    for (const QPointer<QWidget>& window : m_after) {
        if (!window)
            continue;
        QRect g = window->geometry();
        if (vertical)
            g.setLeft(g.left() + delta);
        else
            g.setTop(g.top() + delta);
        window->setGeometry(g);
    }
    // Both the bar's centre and the window sizes have changed, so the old limits no longer fit.
    RecalcLimits();
}

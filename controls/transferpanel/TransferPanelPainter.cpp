/*
 * Lays out and paints the panel from a state and an icon, keeping nothing between calls. Small
 * functions derive each rectangle from the bounds, so a test can ask for the same geometry that
 * Paint uses. Paint works from back to front, and later steps cover earlier ones: ground, icon,
 * name, bar, caption.
 */
#include "TransferPanelPainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// One line, centred, ended with an ellipsis when too long; '&' is text.
void DrawLine(QPainter& painter, const QRect& rect, const QString& text)
{
    const QString drawn = TransferPanelPainter::DrawnText(painter.fontMetrics(), text, rect.width());
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, drawn);
}

} // namespace

// The cut comes before the measuring, so a text of 600 characters in a very wide line ends after
// 511 with no ellipsis.
QString TransferPanelPainter::DrawnText(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(text.left(kMaxDrawnText), Qt::ElideRight, width);
}

bool TransferPanelPainter::ShowsBar(std::int32_t status)
{
    return status == 1 || status == 4;
}

QRect TransferPanelPainter::IconRect(const QRect& bounds)
{
    return QRect(bounds.left() + (bounds.width() - kIconSize) / 2, bounds.top() + 4, kIconSize, kIconSize);
}

// Reaches down to the panel's bottom, behind the bar; the text stays clear of it because it is
// aligned to the top.
QRect TransferPanelPainter::NameRect(const QRect& bounds)
{
    return QRect(QPoint(bounds.left(), bounds.top() + 38), QSize(bounds.width(), bounds.height() - 38));
}

// For a panel of 200 by 80 at the origin this covers x 10 to 189 and y 56 to 71.
QRect TransferPanelPainter::BarRect(const QRect& bounds)
{
    return QRect(QPoint(bounds.left() + 10, bounds.top() + 56), QSize(bounds.width() - 20, 16));
}

QRect TransferPanelPainter::InnerBarRect(const QRect& bounds)
{
    return BarRect(bounds).adjusted(1, 1, -1, -1);
}

// Cuts fractions off: an inner bar 178 wide starting at x 11 gives 11 + 89 = 100 at 50%, so 89
// pixels, x 11 to 99.
QRect TransferPanelPainter::FillRect(const QRect& inner, std::int32_t progress)
{
    const double right = inner.left() + inner.width() * progress * 0.01;
    const int width = static_cast<int>(right) - inner.left();
    return QRect(inner.topLeft(), QSize(width, inner.height()));
}

void TransferPanelPainter::Paint(QPainter& painter, const QRect& bounds, const TransferPanelState& state,
                                 const QIcon& icon)
{
    // The pen and background mode changed below must not leak into the container's painter.
    painter.save();
    painter.fillRect(bounds, Qt::white);
    if (!icon.isNull())
        icon.paint(&painter, IconRect(bounds));
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    DrawLine(painter, NameRect(bounds), state.nameText);
    QRect captionRect = BarRect(bounds);
    if (ShowsBar(state.status)) {
        // The frame is what remains of the black after the white is laid one pixel further in.
        painter.fillRect(captionRect, Qt::black);
        captionRect = InnerBarRect(bounds);
        painter.fillRect(captionRect, Qt::white);
        const QRect fill = FillRect(captionRect, state.progress);
        if (fill.width() > 0)
            painter.fillRect(fill, kBarColour);
    }
    // Drawn last so that the fill does not cover it; with a bar shown it starts one pixel lower,
    // inside the frame.
    DrawLine(painter, captionRect, state.caption);
    painter.restore();
}

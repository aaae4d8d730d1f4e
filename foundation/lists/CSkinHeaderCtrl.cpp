/*
 * Paints the whole header itself instead of leaving the sections to Qt. The background strip is
 * laid over the full width first, so it also covers space beyond the last section; each visible
 * section then gets its edges and its shortened caption on top. Colours and font are fetched from
 * the skin on every paint.
 */
#include "CSkinHeaderCtrl.h"

#include "SkinKit.h"
#include "TextElision.h"

#include <QPainter>

namespace {

// The three 2 x 21 header images are drawn here, in the look of the skin's
// header colours.
void DrawStrip(QPainter& painter, const QRect& area)
{
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(250, 251, 253));
    gradient.setColorAt(1, ColorrefToQColor(dsGetColor(QStringLiteral("header.bk"))));
    painter.fillRect(area, gradient);
}

// An edge is two pixels wide, a border-coloured line with a white one to its right.
void DrawEdge(QPainter& painter, int x, int top, int height)
{
    painter.fillRect(QRect(x, top, 1, height), ColorrefToQColor(dsGetColor(QStringLiteral("border.normal"))));
    painter.fillRect(QRect(x + 1, top, 1, height), Qt::white);
}

} // namespace

CSkinHeaderCtrl::CSkinHeaderCtrl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    painter.fillRect(client, Qt::white);
    DrawStrip(painter, client);
    painter.setFont(dsGetFont(QStringLiteral("default")));
    painter.setPen(ColorrefToQColor(dsGetColor(QStringLiteral("text.normal"))));
    const int last = count() - 1;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        QRect item(sectionViewportPosition(i), 0, sectionSize(i), client.height());
        DrawEdge(painter, item.left(), item.top(), item.height());
        // Only sections before the last index get a right edge: one at x 0 and 100 wide has edges
        // at 0 to 1 and 98 to 99.
        if (i != last)
            DrawEdge(painter, item.left() + item.width() - 2, item.top(), item.height());
        const QString text = model() ? model()->headerData(i, orientation()).toString().left(254) : QString();
        QRect textRect = item.adjusted(2, 2, -2, -2);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                         TextElision::Elide(painter.fontMetrics(), text, textRect.width(), this));
    }
}

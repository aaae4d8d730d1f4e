/*
 * Paints small pixmaps at run time from a table of sizes, looks and colours. A lookup by id finds
 * the record and draws it anew on each call; nothing is cached here, so a caller that paints often
 * does better to keep the result.
 */
#include "BitmapResources.h"

#include "Colorref.h"

#include <QPainter>

#include <array>

namespace {

enum class Look { Gradient, CloseCross };

// For Gradient, top and bottom are the colours at the upper and lower edge. For CloseCross, bottom
// fills the square behind the white cross.
struct BitmapRecord {
    int id;
    int width;
    int height;
    Look look;
    COLORREF top;
    COLORREF bottom;
};

// The size is spelled out, so a new record needs it raised too; a surplus entry does not compile.
constexpr std::array<BitmapRecord, 6> kBitmaps = {{
    {IDB_TAB_DATA_SELECTED, 100, 25, Look::Gradient, RGB(58, 132, 214), RGB(30, 96, 178)},
    {IDB_TAB_DATA_NORMAL, 100, 25, Look::Gradient, RGB(128, 158, 192), RGB(98, 128, 162)},
    {IDB_TAB_CHAT_SELECTED, 80, 25, Look::Gradient, RGB(58, 132, 214), RGB(30, 96, 178)},
    {IDB_TAB_CHAT_NORMAL, 80, 25, Look::Gradient, RGB(128, 158, 192), RGB(98, 128, 162)},
    {IDB_TAB_FLASH, 100, 25, Look::Gradient, RGB(240, 150, 40), RGB(214, 110, 20)},
    // White is the close icon's mask colour.
    {IDB_TAB_CLOSE, 16, 16, Look::CloseCross, RGB(255, 255, 255), RGB(200, 60, 60)},
}};

QPixmap Draw(const BitmapRecord& record)
{
    QPixmap pixmap(record.width, record.height);
    QPainter painter(&pixmap);
    if (record.look == Look::Gradient) {
        QLinearGradient gradient(0, 0, 0, record.height);
        gradient.setColorAt(0, ColorrefToQColor(record.top));
        gradient.setColorAt(1, ColorrefToQColor(record.bottom));
        painter.fillRect(pixmap.rect(), gradient);
        // A fixed, unblended band on the first row keeps the look crisp and
        // gives tests one exact colour to find.
        painter.fillRect(QRect(0, 0, record.width, 2), ColorrefToQColor(record.top));
    } else {
        pixmap.fill(ColorrefToQColor(record.top));
        painter.fillRect(QRect(0, 0, 12, 12), ColorrefToQColor(record.bottom));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(3, 3, 8, 8);
        painter.drawLine(8, 3, 3, 8);
    }
    return pixmap;
}

} // namespace

QPixmap LoadBitmapResource(int id)
{
    // Ids must stay unique, since the first match wins.
    for (const BitmapRecord& record : kBitmaps) {
        if (record.id == id)
            return Draw(record);
    }
    return {};
}

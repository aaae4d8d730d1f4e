/*
 * Provides colour arithmetic and pixel-exact painting on a QPainter, plus a helper that writes a
 * resource to a temporary file. Colours arrive as COLORREF and are blended or scaled channel by
 * channel; for comparison with image pixels they are first turned into opaque QRgb values. The
 * functions keep no state between calls, and the two that change the painter's pen, hints or
 * composition mode put them back.
 */
#include "DrawingUtilities.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace {

// The product is cut to a whole number and then limited: 200 * 1.5f is 300 and becomes 255, and a
// negative factor gives 0.
int ScaleChannel(int value, float factor)
{
    // Single precision, as the colour arithmetic has always been done:
    // 160 * 0.9f gives 144, not 143.
    int scaled = static_cast<int>(static_cast<float>(value) * factor);
    return std::clamp(scaled, 0, 255);
}

// The weight is the share of a: with a = 200, b = 100 and a weight of 0.25 the result is 50 + 75 =
// 125.
int BlendChannel(int a, int b, float weight)
{
    float mixed = weight * static_cast<float>(a) + (1.0f - weight) * static_cast<float>(b);
    return std::clamp(static_cast<int>(mixed), 0, 255);
}

// COLORREF and QRgb hold red and blue in opposite order, so the channels are taken apart and
// reassembled. qRgb sets alpha to 255, which the key comparisons below depend on.
QRgb OpaqueRgb(COLORREF color) { return qRgb(GetRValue(color), GetGValue(color), GetBValue(color)); }

} // namespace

int GetWinVersion()
{
    // The classes below 5 describe platforms this program never runs on.
    return 6;
}

bool IsMenuSkinAllowed()
{
    // GetWinVersion returns a constant 6, so the result here is true.
    int version = GetWinVersion();
    return version != 0 && version != 3;
}

COLORREF ScaleColor(COLORREF color, float factor)
{
    return RGB(ScaleChannel(GetRValue(color), factor), ScaleChannel(GetGValue(color), factor),
               ScaleChannel(GetBValue(color), factor));
}

COLORREF BlendColor(COLORREF a, COLORREF b, float weight)
{
    return RGB(BlendChannel(GetRValue(a), GetRValue(b), weight), BlendChannel(GetGValue(a), GetGValue(b), weight),
               BlendChannel(GetBValue(a), GetBValue(b), weight));
}

bool FillGradientRect(QPainter& painter, const QRect& rect, COLORREF start, COLORREF end, bool horizontal)
{
    if (rect.isNull() || rect.isEmpty())
        return false;
    if (start == end) {
        painter.fillRect(rect, ColorrefToQColor(start));
        return true;
    }
    // One line per pixel column (row), so the result does not depend on the
    // paint engine's gradient interpolation.
    const int first = horizontal ? rect.left() : rect.top();
    // One past the final pixel, which QRect::right() would not give. Four columns from 0 get the
    // weights 1, 0.75, 0.5 and 0.25: the first has exactly the start colour, and the last stops
    // one step short of the end colour.
    const int last = horizontal ? rect.left() + rect.width() : rect.top() + rect.height();
    for (int position = first; position < last; ++position) {
        float weight = static_cast<float>(last - position) / static_cast<float>(last - first);
        QColor color = ColorrefToQColor(BlendColor(start, end, weight));
        if (horizontal)
            painter.fillRect(QRect(position, rect.top(), 1, rect.height()), color);
        else
            painter.fillRect(QRect(rect.left(), position, rect.width(), 1), color);
    }
    return true;
}

bool DrawTransparent(QPainter& target, const QRect& destination, const QImage& source, const QRect& sourceRect,
                     COLORREF transparent)
{
    if (destination.width() <= 0 || destination.height() <= 0 || sourceRect.width() <= 0 ||
        sourceRect.height() <= 0)
        return false;
    // The mask is built before any scaling so a stretched image never blends the
    // transparent colour into its edges.
    QImage part = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = OpaqueRgb(transparent);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            // Alpha is forced to 255 for the comparison, so a pixel matches by colour alone.
            // Writing 0 makes it fully transparent.
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
        }
    }
    // Fast transformation picks existing pixels instead of averaging neighbours, so the cut-out
    // edges stay hard.
    if (part.size() != destination.size())
        part = part.scaled(destination.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    target.drawImage(destination.topLeft(), part);
    return true;
}

bool BltOrTransparent(QPainter& target, const QRect& destination, const QImage& source, const QPoint& sourceTopLeft,
                      COLORREF transparent)
{
    // The source area takes the destination's size, so this function copies without stretching.
    QRect sourceRect(sourceTopLeft, destination.size());
    // The value 0xFFFFFFFF means that no colour is transparent. Source mode then replaces the
    // target pixels, alpha included, instead of blending over them, and the caller's mode is
    // restored afterwards.
    if (transparent == 0xFFFFFFFFu) {
        QPainter::CompositionMode mode = target.compositionMode();
        target.setCompositionMode(QPainter::CompositionMode_Source);
        target.drawImage(destination.topLeft(), source, sourceRect);
        target.setCompositionMode(mode);
        return true;
    }
    return DrawTransparent(target, destination, source, sourceRect, transparent);
}

QRegion RegionFromBitmap(const QImage& bitmap, COLORREF transparent)
{
    QRegion region;
    // This format gives every pixel an alpha of 255, so a pixel can be compared directly with the
    // opaque key.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = OpaqueRgb(transparent);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            // Each row is split into runs of pixels that differ from the key. If K is the key, the
            // row K K x x K x adds a rectangle at 2 of width 2 and one at 5 of width 1. An image
            // made up of the key alone gives an empty region.
            while (x < image.width() && line[x] == key)
                ++x;
            int runStart = x;
            while (x < image.width() && line[x] != key)
                ++x;
            if (x > runStart)
                region += QRect(runStart, y, x - runStart, 1);
        }
    }
    return region;
}

QString SaveResourceToTempFile(const QString& resourcePath, const QString& typeText, int id)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    // A fixed, guessable name in a shared folder could be planted or read by
    // another user; a new 0600 file under a unique name cannot, and writing it
    // fresh every time means a stale or foreign copy is never used.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/%1_skin_%2_XXXXXX.tmp").arg(typeText).arg(id));
    // The file has to outlive this object, since the caller receives just its name. It then stays
    // on disk until something deletes it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // After a short write the partial file is removed, because auto-removal is off, and the caller
    // gets an empty string as for the other failures.
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}

void DrawLineTo(QPainter& painter, QPoint from, QPoint to, COLORREF color)
{
    if (from == to)
        return;
    // Step back one pixel along the dominant direction so the end point stays
    // unpainted.
    QPoint end = to;
    // From (0, 0) to (10, 3) x dominates, so the line ends at (9, 3). Going left or up, the step
    // back adds 1 instead, and an exact diagonal counts as horizontal.
    int dx = to.x() - from.x();
    int dy = to.y() - from.y();
    if (std::abs(dx) >= std::abs(dy))
        end.rx() -= dx > 0 ? 1 : -1;
    else
        end.ry() -= dy > 0 ? 1 : -1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is a cosmetic pen: one pixel wide whatever the painter's scale.
    painter.setPen(QPen(ColorrefToQColor(color), 0));
    painter.drawLine(from, end);
    painter.restore();
}

void Draw3dRect(QPainter& painter, const QRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const QColor light = ColorrefToQColor(topLeft);
    const QColor dark = ColorrefToQColor(bottomRight);
    const int w = rect.width();
    const int h = rect.height();
    // The light lines stop one pixel short, leaving the top right and bottom left corners to the
    // dark lines, which run the full height and width.
    painter.fillRect(QRect(rect.left(), rect.top(), w - 1, 1), light);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, h - 1), light);
    painter.fillRect(QRect(rect.left() + w - 1, rect.top(), 1, h), dark);
    painter.fillRect(QRect(rect.left(), rect.top() + h - 1, w, 1), dark);
}

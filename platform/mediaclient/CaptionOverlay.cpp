/*
 * Draws two caption lines onto RGB pictures. SetTop and SetBottom store a line and render it to
 * images at the last picture size; Blend renders again when the size differs and lays the images
 * over each picture. Text that stands still is painted into the band, while scrolling text has an
 * image of its own that Blend moves on by a step per picture. One mutex guards both lines and the
 * last size, so setters and Blend take turns.
 */
#include "CaptionOverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

QColor FromColorRef(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

bool HaveFonts() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont FontOf(const CaptionLine& line, int bandHeight)
{
    QFont font(QString::fromStdString(line.fontFace));
    const int size = std::clamp(line.fontSize, 1, CaptionOverlay::kFullFontSize);
    // Size 30 in a band 24 pixels high gives 24 * 30 / 60 = 12 pixels.
    font.setPixelSize(std::max(1, bandHeight * size / CaptionOverlay::kFullFontSize));
    font.setItalic(line.italic);
    font.setBold(line.bold);
    font.setStrikeOut(line.strike);
    font.setUnderline(line.underline);
    return font;
}

} // namespace

CaptionOverlay::Band CaptionOverlay::BandOf(const CaptionLine& line, int pictureHeight)
{
    const int percent = line.height > 0 ? std::min(line.height, 100) : kDefaultHeightPercent;
    Band band;
    band.height = std::max(1, pictureHeight * percent / 100);
    const int position = std::clamp(line.position, 0, 100);
    // At picture height 240 and 10 percent the band is 24 high; position 0 puts the top at 240,
    // which is clamped to 216. The picture height must be at least 1, or the upper bound falls
    // below 0.
    band.top = std::clamp(pictureHeight * (100 - position) / 100, 0, pictureHeight - band.height);
    return band;
}

int CaptionOverlay::ScrollStep(int speed, int pictureWidth)
{
    // Fast crosses a 320-pixel picture in about 2.7 s at 30 frames a second.
    const int perFrame = speed <= 0 ? 4 : speed == 1 ? 2 : 1;
    // Speed 0 moves 8 pixels at width 640; speed 2 at width 160 would round to 0 and is held at 1.
    return std::max(1, perFrame * pictureWidth / 320);
}

void CaptionOverlay::Render(Line& line, bool top, int width, int height)
{
    line.width = width;
    line.height = height;
    const Band band = BandOf(line.caption, height);
    line.band = QImage(width, band.height, QImage::Format_ARGB32_Premultiplied);
    line.band.fill(line.caption.transparent ? QColor(Qt::transparent) : FromColorRef(line.caption.backColor));
    // A null text image tells Blend that nothing scrolls, so it is reset before the early return.
    line.text = QImage();
    if (!HaveFonts() || line.caption.text.empty()) return;
    const QFont font = FontOf(line.caption, band.height);
    const QString text = QString::fromStdString(line.caption.text);
    const bool scrolls = !top && line.caption.scrollMode != 0;
    if (scrolls) {
        const int textWidth = std::max(1, QFontMetrics(font).horizontalAdvance(text));
        line.text = QImage(textWidth, band.height, QImage::Format_ARGB32_Premultiplied);
        line.text.fill(Qt::transparent);
        QPainter painter(&line.text);
        painter.setFont(font);
        painter.setPen(FromColorRef(line.caption.fontColor));
        painter.drawText(QRect(0, 0, textWidth, band.height), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    int align = Qt::AlignLeft;
    if (top && line.caption.align == 2) align = Qt::AlignRight;
    if (top && line.caption.align == 3) align = Qt::AlignHCenter;
    QPainter painter(&line.band);
    painter.setFont(font);
    painter.setPen(FromColorRef(line.caption.fontColor));
    painter.drawText(QRect(0, 0, width, band.height), align | Qt::AlignVCenter, text);
}

void CaptionOverlay::SetTop(const CaptionLine& line)
{
    std::lock_guard lock(m_mutex);
    m_top = Line{line};
    if (line.shown) Render(m_top, true, m_lastWidth, m_lastHeight);
}

void CaptionOverlay::SetBottom(const CaptionLine& line)
{
    std::lock_guard lock(m_mutex);
    // The fresh Line sets scroll back to 0, so a changed caption enters from the right edge again.
    m_bottom = Line{line};
    if (line.shown) Render(m_bottom, false, m_lastWidth, m_lastHeight);
}

void CaptionOverlay::BlendImage(std::vector<uint8_t>& rgb, int width, int height, const QImage& image, int x0, int y0)
{
    // Both loops clip to the picture, which lets a scrolling text start at a negative x.
    for (int y = std::max(0, y0); y < std::min(height, y0 + image.height()); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y - y0));
        uint8_t* target = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = std::max(0, x0); x < std::min(width, x0 + image.width()); ++x) {
            const QRgb s = source[x - x0];
            // Premultiplied channels never exceed alpha, so the sum stays within 255: 128 at alpha
            // 128 over 200 gives 128 + 200 * 127 / 255 = 227.
            const int alpha = qAlpha(s);
            if (alpha == 0) continue;
            uint8_t* t = target + size_t(x) * 3;
            // Premultiplied: out = source + target x (1 - alpha).
            t[0] = uint8_t(qRed(s) + t[0] * (255 - alpha) / 255);
            t[1] = uint8_t(qGreen(s) + t[1] * (255 - alpha) / 255);
            t[2] = uint8_t(qBlue(s) + t[2] * (255 - alpha) / 255);
        }
    }
}

bool CaptionOverlay::Blend(std::vector<uint8_t>& rgb, int width, int height)
{
    if (width < 1 || height < 1 || rgb.size() != size_t(width) * size_t(height) * 3) return false;
    std::lock_guard lock(m_mutex);
    m_lastWidth = width;
    m_lastHeight = height;
    bool drawn = false;
    for (Line* line : {&m_top, &m_bottom}) {
        if (!line->caption.shown) continue;
        const bool top = line == &m_top;
        if (line->width != width || line->height != height) Render(*line, top, width, height);
        const Band band = BandOf(line->caption, height);
        BlendImage(rgb, width, height, line->band, 0, band.top);
        if (!line->text.isNull()) {
            // Enters at the right edge, leaves at the left, and comes again.
            const int travel = width + line->text.width();
            // Width 320 and a text of 100 make travel 420: x runs from 320 down towards -99, where
            // one column is left, then wraps to the right edge.
            line->scroll = (line->scroll + ScrollStep(line->caption.speed, width)) % travel;
            BlendImage(rgb, width, height, line->text, width - line->scroll, band.top);
        }
        drawn = true;
    }
    return drawn;
}

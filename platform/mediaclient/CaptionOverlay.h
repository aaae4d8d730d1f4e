#pragma once
// The two caption lines drawn into the own picture before it is shown or
// encoded. A line is drawn with QPainter into a QImage when it changes (on
// the calling thread, at the last picture size; again on the capture thread
// when the size changes), then blended into every picture.
//
// Our units: a line's band is `height` percent of the picture height (1-100,
// 10 when 0), its top at (100 - `position`) percent from the top (position
// 100 at the top, the band kept inside the picture). The text is
// band height x fontSize / 60 pixels high, so any size up to 60 fits the
// band. The upper line is aligned 1 left, 2 right, 3 centre; the lower line
// scrolls from right to left (speed 0 fast, 1 middle, 2 slow), or stands
// left when its scroll mode is 0. Colours are COLORREF (0x00BBGGRR); a
// transparent line has no band behind its text.
//
// Without a QGuiApplication (no fonts) only the bands are drawn.

#include "CaptionLine.h"

#include <QImage>

#include <cstdint>
#include <mutex>
#include <vector>

class CaptionOverlay
{
public:
    static constexpr int kDefaultHeightPercent = 10;
    static constexpr int kFullFontSize = 60;

    struct Band {
        int top = 0;
        int height = 0;
    };
    static Band BandOf(const CaptionLine& line, int pictureHeight);
    // Pixels the lower line moves a frame at a speed code, for a picture width.
    static int ScrollStep(int speed, int pictureWidth);

    void SetTop(const CaptionLine& line);
    void SetBottom(const CaptionLine& line);
    // Blends the shown lines into width x height RGB24; false when none is shown.
    bool Blend(std::vector<uint8_t>& rgb, int width, int height);

private:
    struct Line {
        CaptionLine caption;
        QImage band;      // the band with the upper line's text in place (ARGB32 premultiplied)
        QImage text;      // the lower line's text alone, to scroll over its band
        int width = 0;    // the picture size the images were drawn for
        int height = 0;
        int scroll = 0;   // the lower line's offset from the right edge
    };
    static void Render(Line& line, bool top, int width, int height);
    static void BlendImage(std::vector<uint8_t>& rgb, int width, int height, const QImage& image, int x, int y);

    std::mutex m_mutex;
    Line m_top;
    Line m_bottom;
    int m_lastWidth = 320;
    int m_lastHeight = 240;
};

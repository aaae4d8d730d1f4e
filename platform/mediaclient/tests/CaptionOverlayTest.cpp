#include "CaptionOverlay.h"
#include "TestPatternCamera.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

// The caption lines over the own picture: drawn only inside their bands,
// gone when hidden, the lower line moving.
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

void NeedFonts()
{
    static int argc = 1;
    static char name[] = "caption-test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
}

CaptionLine Line(const char* text, int height, int position)
{
    CaptionLine line;
    line.shown = true;
    line.align = 3;
    line.fontSize = 50;
    line.fontColor = 0x0000FFFF; // yellow (COLORREF)
    line.fontFace = "DejaVu Sans";
    line.text = text;
    line.backColor = 0x00800000; // navy
    line.height = height;
    line.position = position;
    line.scrollMode = 1;
    return line;
}

// Rows where the picture differs from the plain pattern.
std::vector<int> ChangedRows(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& original)
{
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
        if (!std::equal(rgb.begin() + y * kWidth * 3, rgb.begin() + (y + 1) * kWidth * 3, original.begin() + y * kWidth * 3))
            rows.push_back(y);
    return rows;
}

// The leftmost column of the text's colour inside a band (yellow: red and green high, blue low).
int FirstTextColumn(const std::vector<uint8_t>& rgb, const CaptionOverlay::Band& band)
{
    for (int x = 0; x < kWidth; ++x)
        for (int y = band.top; y < band.top + band.height; ++y) {
            const uint8_t* p = rgb.data() + (size_t(y) * kWidth + size_t(x)) * 3;
            if (p[0] > 160 && p[1] > 160 && p[2] < 100) return x;
        }
    return -1;
}

} // namespace

TEST(CaptionOverlayTest, BandsFollowTheDocumentedUnits)
{
    struct Case {
        int height, position;
        int top, bandHeight;
    };
    const Case cases[] = {
        {10, 100, 0, 24},   // at the top
        {10, 0, 216, 24},   // held inside at the bottom
        {25, 50, 120, 60},  // top edge at half height
        {0, 100, 0, 24},    // no height: 10 %
        {500, -20, 0, 240}, // clamped
    };
    for (const Case& c : cases) {
        const CaptionOverlay::Band band = CaptionOverlay::BandOf(Line("x", c.height, c.position), kHeight);
        EXPECT_EQ(band.top, c.top) << c.height << " " << c.position;
        EXPECT_EQ(band.height, c.bandHeight) << c.height << " " << c.position;
    }
}

TEST(CaptionOverlayTest, LinesDrawOnlyInTheirBandsHideAndScroll)
{
    NeedFonts();
    const std::vector<uint8_t> original = TestPatternCamera::Frame(kWidth, kHeight, 3);
    CaptionOverlay overlay;
    std::vector<uint8_t> rgb = original;
    EXPECT_FALSE(overlay.Blend(rgb, kWidth, kHeight));
    EXPECT_EQ(rgb, original);

    const CaptionLine top = Line("Welcome", 15, 100);
    CaptionLine bottom = Line("News ticker", 15, 30);
    overlay.SetTop(top);
    overlay.SetBottom(bottom);
    const CaptionOverlay::Band topBand = CaptionOverlay::BandOf(top, kHeight);
    const CaptionOverlay::Band bottomBand = CaptionOverlay::BandOf(bottom, kHeight);
    EXPECT_TRUE(overlay.Blend(rgb, kWidth, kHeight));
    for (int y : ChangedRows(rgb, original)) {
        const bool inTop = y >= topBand.top && y < topBand.top + topBand.height;
        const bool inBottom = y >= bottomBand.top && y < bottomBand.top + bottomBand.height;
        EXPECT_TRUE(inTop || inBottom) << "row " << y << " outside the bands";
    }
    EXPECT_GE(FirstTextColumn(rgb, topBand), 0) << "the upper line's text is drawn";

    // The lower line walks in from the right.
    int last = kWidth;
    for (int frame = 0; frame < 30; ++frame) {
        rgb = original;
        overlay.Blend(rgb, kWidth, kHeight);
        const int column = FirstTextColumn(rgb, bottomBand);
        if (column >= 0) {
            EXPECT_LT(column, last) << "frame " << frame;
            last = column;
        }
    }
    EXPECT_LT(last, kWidth - 40) << "the lower line moved";

    // Hidden lines leave the picture as it was.
    bottom.shown = false;
    overlay.SetBottom(bottom);
    CaptionLine hiddenTop = top;
    hiddenTop.shown = false;
    overlay.SetTop(hiddenTop);
    rgb = original;
    EXPECT_FALSE(overlay.Blend(rgb, kWidth, kHeight));
    EXPECT_EQ(rgb, original);
}

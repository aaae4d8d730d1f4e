#include "DialogUnits.h"

#include "UiTestApplication.h"

#include <QFontMetrics>

#include <utility>

#include <gtest/gtest.h>

namespace {

struct UnitCase {
    int units;
    int xPixels; // base width 6
    int yPixels; // base height 13
};

// MulDiv rounding: 7 * 6 / 4 = 10.5 -> 11; 4 * 13 / 8 = 6.5 -> 7; 1 * 13 / 8 = 1.625 -> 2.
constexpr UnitCase kCases[] = {
    {0, 0, 0},
    {1, 2, 2},
    {4, 6, 7},
    {7, 11, 11},
    {8, 12, 13},
    {10, 15, 16},
    {548, 822, 891},
    {-4, -6, -7},
};

TEST(DialogUnits, ConvertWithWindowsRounding)
{
    const DialogUnits units(6, 13);
    for (const UnitCase& entry : kCases) {
        EXPECT_EQ(units.XToPixels(entry.units), entry.xPixels) << entry.units;
        EXPECT_EQ(units.YToPixels(entry.units), entry.yPixels) << entry.units;
    }
}

TEST(DialogUnits, PositionAndSizeConvertSeparately)
{
    const DialogUnits units(6, 13);
    EXPECT_EQ(units.ToPixels(7, 4, 7, 4), QRect(11, 7, 11, 7));
    EXPECT_EQ(units.ToPixels(548, 382), QSize(822, 621));
}

TEST(DialogUnits, BaseUnitsComeFromTheFontsAverageLetterWidthAndHeight)
{
    EnsureUiTestApplication();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const DialogUnits units(font);
    EXPECT_EQ(units.BaseX(), (letters / 26 + 1) / 2);
    EXPECT_EQ(units.BaseY(), metrics.height());
    // A larger font makes larger dialogs.
    font.setPointSize(18);
    const DialogUnits larger(font);
    EXPECT_GT(larger.XToPixels(100), units.XToPixels(100));
    EXPECT_GT(larger.YToPixels(100), units.YToPixels(100));
}

TEST(DialogUnits, DegenerateBasesStayUsable)
{
    const DialogUnits units(0, -3);
    EXPECT_EQ(units.BaseX(), 1);
    EXPECT_EQ(units.BaseY(), 1);
}

} // namespace

namespace {

// Whatever font stands in for it here (a Latin font 7 pixels wide, or a CJK
// font 16 pixels high), a template drawn for "MS Shell Dlg" 8 pt converts with
// the 6 x 13 units it was drawn with; other fonts are measured.
TEST(DialogUnits, WindowsDialogFontsKeepTheirDesignUnits)
{
    EnsureUiTestApplication();
    QFont cjk;
    cjk.setFamilies({QStringLiteral("Noto Sans CJK SC")});
    cjk.setPointSize(8);
    for (const char* family : {"MS Shell Dlg", "ms shell dlg", "Tahoma", "MS Sans Serif"}) {
        const DialogUnits units = DialogUnits::ForTemplateFont(family, 8, cjk);
        EXPECT_EQ(units.BaseX(), 6) << family;
        EXPECT_EQ(units.BaseY(), 13) << family;
    }

    const DialogUnits measured(cjk);
    for (auto [family, pointSize] : {std::pair{"MS Shell Dlg", 9}, std::pair{"宋体", 9}, std::pair{"", 8}}) {
        const DialogUnits units = DialogUnits::ForTemplateFont(family, pointSize, cjk);
        EXPECT_EQ(units.BaseX(), measured.BaseX()) << family << pointSize;
        EXPECT_EQ(units.BaseY(), measured.BaseY()) << family << pointSize;
    }
    EXPECT_EQ(DialogUnits::ForTemplateFont(nullptr, 8, cjk).BaseY(), measured.BaseY());
}

} // namespace

/*
 * Checks colour arithmetic, image drawing, resource copies and a menu colour table against exact
 * results. The drawing tests paint on small in-memory images, finish the painter and then compare
 * chosen pixels. The colour table tests change system colours that outlive a table, so their
 * fixture puts them back after each test.
 */
#include "CMenuColorTable.h"
#include "DrawingUtilities.h"
#include "SystemColors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    COLORREF color;
    float factor;
    COLORREF expected;
};

TEST(DrawingUtilitiesTest, ScalesAndBlendsChannelsWithTruncationAndClamping)
{
    // Channels are truncated, then limited to 255: 255 * 0.9 = 229.5 gives 229, and 128 * 2 = 256
    // gives 255. The last row depends on float precision: 0.9f lies just below 0.9, so 160 * 0.9f
    // rounds to 144 as a float, while a product kept in double would truncate to 143.
    const ScaleCase cases[] = {
        {RGB(255, 255, 255), 0.9f, RGB(229, 229, 229)},
        {RGB(128, 128, 128), 2.0f, RGB(255, 255, 255)},
        {RGB(10, 20, 30), 0.5f, RGB(5, 10, 15)},
        {RGB(160, 160, 160), 0.9f, RGB(144, 144, 144)},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(ScaleColor(c.color, c.factor), c.expected) << std::hex << c.color;

    // Equal weights: 200 / 2 + 0, 100 / 2 + 100 / 2 and 0 + 200 / 2 come to 100 in the three
    // channels.
    EXPECT_EQ(BlendColor(RGB(200, 100, 0), RGB(0, 100, 200), 0.5f), RGB(100, 100, 100));
    EXPECT_EQ(BlendColor(RGB(255, 0, 0), RGB(0, 0, 0), 1.0f), RGB(255, 0, 0));
    // A weight above 1 must not make a channel wrap: white with white stays white.
    EXPECT_EQ(BlendColor(RGB(255, 255, 255), RGB(255, 255, 255), 2.0f), RGB(255, 255, 255));
}

QImage Canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so the fill is needed before any
    // comparison.
    image.fill(fill);
    return image;
}

TEST(DrawingUtilitiesTest, DrawTransparentKeepsTheTargetUnderTheKeyColour)
{
    QImage source = Canvas(4, 4, QColor(255, 0, 255));
    source.setPixelColor(1, 1, QColor(10, 20, 30));
    QImage target = Canvas(8, 8, Qt::white);
    {
        // The inner block destroys the painter, which ends the drawing before the pixels are read.
        QPainter painter(&target);
        EXPECT_TRUE(DrawTransparent(painter, QRect(0, 0, 4, 4), source, source.rect(), RGB(255, 0, 255)));
        // Stretched twice as large: the opaque pixel covers a 2 x 2 block.
        EXPECT_TRUE(DrawTransparent(painter, QRect(4, 0, 4, 8), source, QRect(0, 0, 2, 4), RGB(255, 0, 255)));
        // A target of width 0 is refused.
        EXPECT_FALSE(DrawTransparent(painter, QRect(0, 0, 0, 4), source, source.rect(), RGB(255, 0, 255)));
    }
    EXPECT_EQ(target.pixelColor(1, 1), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
    // Source pixel (1, 1), doubled and moved right by 4, covers x 6 to 7 and y 2 to 3; this check
    // and the next take opposite corners of that block.
    EXPECT_EQ(target.pixelColor(6, 2), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(7, 3), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(4, 0), QColor(Qt::white));
}

TEST(DrawingUtilitiesTest, GradientRunsFromStartToEndAndRejectsEmptyRects)
{
    QImage target = Canvas(10, 2, Qt::black);
    QPainter painter(&target);
    // A default QRect has width and height 0.
    EXPECT_FALSE(FillGradientRect(painter, QRect(), RGB(0, 0, 0), RGB(255, 255, 255), true));
    EXPECT_TRUE(FillGradientRect(painter, QRect(0, 0, 10, 2), RGB(200, 0, 0), RGB(0, 0, 200), true));
    // The painter lives until the end of the test, so it is ended by hand before the image is
    // read.
    painter.end();
    // First column: weight 1 (all start colour); last: weight 1/10.
    EXPECT_EQ(target.pixelColor(0, 0), QColor(200, 0, 0));
    // Column 9 of 10 keeps 200 * 0.1 = 20 of the red and takes 200 * 0.9 = 180 of the blue, so the
    // end colour itself is not reached inside the rectangle.
    EXPECT_EQ(target.pixelColor(9, 1), QColor(20, 0, 180));
}

TEST(DrawingUtilitiesTest, RegionCoversEveryNonKeyPixel)
{
    QImage bitmap = Canvas(5, 2, Qt::white);
    bitmap.setPixelColor(1, 0, Qt::black);
    bitmap.setPixelColor(2, 0, Qt::black);
    // The last column of the last row: a run of pixels that ends at the image edge must be
    // included too.
    bitmap.setPixelColor(4, 1, Qt::red);
    QRegion region = RegionFromBitmap(bitmap, RGB(255, 255, 255));
    EXPECT_TRUE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(2, 0)));
    EXPECT_TRUE(region.contains(QPoint(4, 1)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(3, 1)));
}

TEST(DrawingUtilitiesTest, TemporaryFilesArePrivateUniqueAndFresh)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString resource = dir.filePath(QStringLiteral("resource.bin"));
    QFile source(resource);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("first");
    source.close();

    const QString a = SaveResourceToTempFile(resource, QStringLiteral("GIF"), 7);
    // Same resource, type and id as the call before, yet a second file is expected.
    const QString b = SaveResourceToTempFile(resource, QStringLiteral("GIF"), 7);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("GIF_skin_7_")));
    // The mask picks the read bits of group and others and the write bit of others; none of them
    // may be set.
    EXPECT_EQ(QFileInfo(a).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    // A changed resource is written again, never served from an older copy.
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write("second");
    source.close();
    const QString c = SaveResourceToTempFile(resource, QStringLiteral("GIF"), 7);
    QFile written(c);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("second"));
    // A source that cannot be found is reported by an empty path.
    EXPECT_TRUE(SaveResourceToTempFile(dir.filePath(QStringLiteral("missing")), QStringLiteral("GIF"), 1).isEmpty());
    QFile::remove(a);
    QFile::remove(b);
    QFile::remove(c);
}

class MenuColorTableTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so a changed system colour does not leak into the
    // next test.
    void TearDown() override { ResetSysColors(); }
};

TEST_F(MenuColorTableTest, RemembersTheFirstSystemColourAndNeverStoresZero)
{
    CMenuColorTable table;
    SetSysColor(COLOR_WINDOWTEXT, RGB(0, 0, 0));
    // Black is 0 as a COLORREF and comes back as 1, a value that is almost black.
    EXPECT_EQ(table.GetColor(COLOR_WINDOWTEXT), 1u);
    table.SetColor(COLOR_WINDOWTEXT, 0);
    EXPECT_EQ(table.GetColor(COLOR_WINDOWTEXT), 1u);

    const COLORREF first = table.GetColor(COLOR_MENU);
    SetSysColor(COLOR_MENU, RGB(1, 2, 3));
    // The table answers with the colour it read first, although the system colour has changed
    // since.
    EXPECT_EQ(table.GetColor(COLOR_MENU), first);

    // This value drops the remembered colour, so the next read takes the current system colour.
    table.SetColor(COLOR_MENU, 0xFFFFFFFFu);
    EXPECT_EQ(table.GetColor(COLOR_MENU), RGB(1, 2, 3));

    // An index outside the table falls back to the button face colour.
    EXPECT_EQ(table.GetColor(255), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(table.GetFont(2).has_value());
    EXPECT_FALSE(table.GetFont(5).has_value());
    table.Release();
    EXPECT_FALSE(table.HasColor(COLOR_MENU));
}

} // namespace

// Fitting a still picture into its window, and decoding it within bounds.
#include "StillPicture.h"

#include "TempDir.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(StillPicture, FitKeepsTheAspect)
{
    struct Case
    {
        int w, h, cw, ch;
        QRect expected;
    } const cases[] = {
        {640, 480, 640, 480, QRect(0, 0, 640, 480)},   // same aspect fills
        {640, 480, 320, 180, QRect(40, 0, 240, 180)},  // 4:3 in 16:9: bars left and right
        {1920, 1080, 400, 300, QRect(0, 37, 400, 225)}, // 16:9 in 4:3: bars above and below
        {100, 400, 200, 200, QRect(75, 0, 50, 200)},
        {0, 480, 640, 480, QRect()},                    // no picture
        {640, 480, 0, 480, QRect()},                    // no window
        {640, 480, 640, 0, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StillPicture::FitPictureRect(c.w, c.h, c.cw, c.ch), c.expected)
            << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
}

TEST(StillPicture, DecodedOnceScaledAndAgainOnlyForANewPath)
{
    TempDir dir;
    const QString base = QString::fromStdString(dir.Path().string());
    const QString first = base + "/first.png";
    const QString second = base + "/second.png";
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(first));
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(second));

    StillPicture picture;
    picture.SetPath(first);
    const QImage& shown = picture.ImageFor(QSize(320, 240));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(picture.SourceSize(), QSize(1600, 1200));
    EXPECT_LE(shown.width(), 320); // read at the size it is shown
    for (int i = 0; i < 5; ++i)
        picture.ImageFor(QSize(320, 240));
    EXPECT_EQ(picture.DecodeCount(), 1);

    picture.SetPath(first);
    picture.ImageFor(QSize(200, 150));
    EXPECT_EQ(picture.DecodeCount(), 1);
    // Grown past what was decoded: once more, larger.
    EXPECT_GE(picture.ImageFor(QSize(800, 600)).width(), 800);
    EXPECT_EQ(picture.DecodeCount(), 2);

    picture.SetPath(second);
    EXPECT_EQ(QColor(picture.ImageFor(QSize(320, 240)).pixel(10, 10)), QColor(Qt::blue));
    EXPECT_EQ(picture.DecodeCount(), 3);
}

TEST(StillPicture, BadFilesGiveNoPicture)
{
    TempDir dir;
    const QString base = QString::fromStdString(dir.Path().string());
    // A bitmap header that claims 30000 x 30000 pixels: over the decode bound.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp.append(16, '\0');
    const QString huge = base + "/huge.bmp";
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();

    const QString garbage = base + "/garbage.png";
    QFile junk(garbage);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture at all");
    junk.close();

    for (const QString& path : {huge, garbage, base + "/missing.jpg"}) {
        StillPicture picture;
        picture.SetPath(path);
        EXPECT_TRUE(picture.ImageFor(QSize(320, 240)).isNull()) << path.toStdString();
        // A failed file is not read again on every paint.
        picture.ImageFor(QSize(320, 240));
        EXPECT_EQ(picture.DecodeCount(), 1);
    }
}

} // namespace

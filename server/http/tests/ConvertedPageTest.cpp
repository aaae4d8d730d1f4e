// How meetingd files the slide files of a document the client converted.

#include "ConvertedPage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

// Writes through a buffer straight into `data`, which holds the encoded picture once save returns.
// The storage test below expects to read back the same 40 by 30 size.
QByteArray Encoded(const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

TEST(ConvertedPage, SlideFilesAreFiledBySlideNumber)
{
    struct Case {
        const char* uploaded;
        ConvertedPage::Kind kind;
        const char* fileName;
    };
    // Classify is told of 12 pages, so slide 12 is the last one filed and 13 becomes Other. The
    // number must follow the converted name's stem directly and be written plainly: 0, 01, -1 and
    // a missing number are all refused. A .swf is filed as a PNG page image and a .jpg as a
    // picture, so ...ABCD12.jpg gives 12.jpg.
    const Case cases[] = {
        {"20261215_101500_0000ABCD1.swf", ConvertedPage::Kind::PageImage, "1.png"},
        {"20261215_101500_0000ABCD12.jpg", ConvertedPage::Kind::Picture, "12.jpg"},
        {"20261215_101500_0000ABCD13.swf", ConvertedPage::Kind::Other, ""}, // beyond the page count
        {"20261215_101500_0000ABCD0.swf", ConvertedPage::Kind::Other, ""},
        {"20261215_101500_0000ABCD01.swf", ConvertedPage::Kind::Other, ""},
        {"20261215_101500_0000ABCD.swf", ConvertedPage::Kind::Other, ""},
        {"20261215_101500_0000ABCD1.png", ConvertedPage::Kind::Other, ""},
        {"20261215_101500_0000ABCD-1.swf", ConvertedPage::Kind::Other, ""},
        {"other1.swf", ConvertedPage::Kind::Other, ""},
        {"1.jpg", ConvertedPage::Kind::Other, ""},
    };
    for (const Case& c : cases) {
        const ConvertedPage::Filing filing =
            ConvertedPage::Classify(QStringLiteral("20261215_101500_0000ABCD.swf"), QLatin1String(c.uploaded), 12);
        EXPECT_EQ(filing.kind, c.kind) << c.uploaded;
        EXPECT_EQ(filing.fileName, QLatin1String(c.fileName)) << c.uploaded;
    }
    EXPECT_EQ(ConvertedPage::Classify(QStringLiteral("deck"), QStringLiteral("deck1.swf"), 2).kind, ConvertedPage::Kind::Other)
        << "a converted name without .swf files nothing";
}

TEST(ConvertedPage, PageImagesAreStoredAsPngAndNonPicturesAreRefused)
{
    const ConvertedPage::Filing page{ConvertedPage::Kind::PageImage, 1, QStringLiteral("1.png")};
    const ConvertedPage::Filing picture{ConvertedPage::Kind::Picture, 1, QStringLiteral("1.jpg")};
    struct Case {
        const char* name;
        ConvertedPage::Filing filing;
        QByteArray data;
        const char* storedFormat; // "" when refused
    };
    // The second case is the one that converts: a JPEG filed as a page image must come out as PNG,
    // while the same JPEG filed as a picture stays JPEG.
    const Case cases[] = {
        {"page image sent as PNG", page, Encoded("PNG"), "png"},
        {"picture sent in place of the page image", page, Encoded("JPEG"), "png"},
        {"picture", picture, Encoded("JPEG"), "jpeg"},
        {"page image that is no picture", page, QByteArray("<html>"), ""},
        {"picture that is no picture", picture, QByteArray("movie"), ""},
    };
    for (const Case& c : cases) {
        const QByteArray stored = ConvertedPage::Stored(c.filing, c.data);
        // Stored reports a refusal as an empty array, so there is no image left to examine.
        if (!*c.storedFormat) {
            EXPECT_TRUE(stored.isEmpty()) << c.name;
            continue;
        }
        QBuffer buffer;
        buffer.setData(stored);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The reader is given no name or format and goes by the content, so this shows the
        // encoding of the stored bytes themselves.
        EXPECT_EQ(reader.format(), QByteArray(c.storedFormat)) << c.name;
        EXPECT_EQ(reader.size(), QSize(40, 30)) << c.name;
    }
}

} // namespace

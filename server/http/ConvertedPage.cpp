/*
 * Maps the name of an uploaded slide file to the name it is stored under, and prepares its bytes
 * for that name. Classify decides kind, slide and file name; Stored then takes that result and
 * checks or converts the data.
 */
#include "ConvertedPage.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace {

struct Suffix {
    const char* uploaded;
    ConvertedPage::Kind kind;
    const char* stored;
};

constexpr Suffix kSuffixes[] = {
    {".swf", ConvertedPage::Kind::PageImage, ".png"},
    {".jpg", ConvertedPage::Kind::Picture, ".jpg"},
};

} // namespace

// With "plan1.swf" as converted name and 20 pages, "plan12.swf" leaves "2.swf" after the base
// "plan1", so it is slide 2 and is filed as "2.png".
ConvertedPage::Filing ConvertedPage::Classify(const QString& convertedName, const QString& uploadedName, int pageCount)
{
    if (!convertedName.endsWith(QLatin1String(".swf")) || convertedName.size() <= 4)
        return {};
    const QString base = convertedName.chopped(4);
    if (!uploadedName.startsWith(base))
        return {};
    for (const Suffix& suffix : kSuffixes) {
        const QString rest = uploadedName.mid(base.size());
        if (!rest.endsWith(QLatin1String(suffix.uploaded)))
            continue;
        // Cuts four characters whichever suffix matched, so every entry of kSuffixes must have an
        // uploaded suffix of that length.
        const QString digits = rest.chopped(4);
        // At most six digits, so toInt cannot overflow; slide 0 and leading zeros are refused.
        static const QRegularExpression kNumber(QStringLiteral("^[1-9][0-9]{0,5}$"));
        if (!kNumber.match(digits).hasMatch())
            return {};
        const int slide = digits.toInt();
        if (slide > pageCount)
            return {};
        return {suffix.kind, slide, QString::number(slide) + QLatin1String(suffix.stored)};
    }
    return {};
}

QByteArray ConvertedPage::Stored(const Filing& filing, const QByteArray& data)
{
    if (filing.kind == Kind::Other)
        return data;
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return {};
    if (filing.kind == Kind::Picture)
        return data;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (data.startsWith("\x89PNG"))
        return data;
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

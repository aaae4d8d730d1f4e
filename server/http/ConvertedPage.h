#pragma once
// Where meetingd files a page of a document the client converted itself.
// The client names its files after the document's converted name
// ("<base>.swf"): "<base><n>.swf" is slide n's page image and "<base><n>.jpg"
// its picture. They are filed by slide number in the document's folder, as
// the pages meetingd converts: "<n>.png" (always a PNG, also when the client
// sent a picture in place of a page image it could not make) and "<n>.jpg".

#include <QByteArray>
#include <QString>

class ConvertedPage
{
public:
    enum class Kind { Other, PageImage, Picture };

    struct Filing {
        Kind kind = Kind::Other;
        int slide = 0;
        QString fileName; // in the document's folder; empty for Other
    };

    // Other when the name is not one of the document's slide files or the
    // slide lies outside 1..pageCount.
    static Filing Classify(const QString& convertedName, const QString& uploadedName, int pageCount);
    // The bytes to store under the filing's name: a page image becomes PNG;
    // empty when the data is no picture.
    static QByteArray Stored(const Filing& filing, const QByteArray& data);
};

/*
 * Builds small input documents for conversion tests, either directly as bytes or through
 * LibreOffice. The PDF is assembled object by object with its own cross-reference table, and the
 * OpenDocument files share one XML head. A caller saves a flat document to disk and passes its
 * path to ConvertWithOffice, which puts the converted file in the same folder. The functions share
 * no changing state, so they can be called in any order.
 */
#include "SampleDocuments.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace SampleDocuments {

QByteArray PdfWithPages(int pages)
{
    return PdfWithColouredPages(QList<QColor>(pages, QColor(0, 0, 255)));
}

// Object numbers follow from the order of the appends: page p, counted from 0, is object 3 + 2p
// and its content 4 + 2p. Two pages therefore take objects 3 to 6. An object added in between
// would shift the numbers and break the references.
QByteArray PdfWithColouredPages(const QList<QColor>& fills)
{
    const int pages = static_cast<int>(fills.size());
    // 1: catalogue, 2: page tree, then a page and its content per page.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int page = 0; page < pages; ++page)
        kids += QByteArray::number(3 + 2 * page) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int page = 0; page < pages; ++page) {
        const QColor& fill = fills[page];
        // PDF colour parts run from 0 to 1; pure blue becomes "0.000 0.000 1.000".
        const QByteArray colour = QByteArray::number(fill.redF(), 'f', 3) + ' ' + QByteArray::number(fill.greenF(), 'f', 3) + ' '
            + QByteArray::number(fill.blueF(), 'f', 3);
        // Each page's rectangle starts 20 points further right, so pages of the same colour still
        // differ: x is 50 on the first and 70 on the second.
        const QByteArray content = colour + " rg " + QByteArray::number(50 + 20 * page) + " 50 200 300 re f\n";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + QByteArray::number(4 + 2 * page)
            + " 0 R >>");
        // The length includes the newline that ends the content, so "endstream" can follow
        // directly.
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the position of its "N 0 obj" line; the
        // first is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, as entry 0 is the head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes, because readers find them by multiplication; the space
    // before the newline is part of that.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

namespace {

// Ends inside the mimetype attribute, after its opening quote; whoever appends to it must go on
// with the media type and close the tag.
constexpr char kDocumentHead[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype=")";

} // namespace

// Escaping keeps characters such as & and < in a paragraph from breaking the XML.
QByteArray FlatText(const QStringList& paragraphs)
{
    QByteArray body;
    for (const QString& paragraph : paragraphs)
        body += "<text:p>" + paragraph.toHtmlEscaped().toUtf8() + "</text:p>";
    return QByteArray(kDocumentHead) + R"(application/vnd.oasis.opendocument.text">)"
        + "<office:body><office:text>" + body + "</office:text></office:body></office:document>\n";
}

QByteArray FlatPresentation(int slides)
{
    QByteArray body;
    for (int slide = 1; slide <= slides; ++slide) {
        body += "<draw:page draw:name=\"Slide" + QByteArray::number(slide) + "\" draw:master-page-name=\"Default\">"
            + "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"4cm\"><draw:text-box><text:p>Slide "
            + QByteArray::number(slide) + "</text:p></draw:text-box></draw:frame></draw:page>";
    }
    // Each page refers to the master page "Default", so it has to be defined here.
    return QByteArray(kDocumentHead) + R"(application/vnd.oasis.opendocument.presentation">)"
        + "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>"
        + "<office:body><office:presentation>" + body + "</office:presentation></office:body></office:document>\n";
}

// A zero width or height gives a null image, which cannot be saved, so the result is empty.
QByteArray Png(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

QString ConvertWithOffice(const QString& flatFile, const QString& format)
{
    struct Filter {
        const char* format;
        const char* filter;
    };
    static constexpr Filter kFilters[] = {
        {"docx", "docx:MS Word 2007 XML"},
        {"pptx", "pptx:Impress MS PowerPoint 2007 XML"},
    };
    // A format without an entry in the table is passed on as it stands.
    QString filter = format;
    for (const Filter& entry : kFilters) {
        if (format == QLatin1String(entry.format))
            filter = QString::fromLatin1(entry.filter);
    }
    // A fresh profile keeps the run apart from the user's settings and from a LibreOffice that is
    // already open. Declared before the process, it is removed only after the process has ended.
    QTemporaryDir profile;
    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), profile.path());
    office.setProcessEnvironment(environment);
    office.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString folder = QFileInfo(flatFile).absolutePath();
    office.start(QStringLiteral("soffice"),
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.filePath(QStringLiteral("p"))).toString(),
            QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), folder, flatFile});
    // This also covers a program that did not start; one still running after two minutes is killed
    // when the QProcess is destroyed.
    if (!office.waitForFinished(120000) || office.exitCode() != 0)
        return {};
    const QString result = folder + u'/' + QFileInfo(flatFile).completeBaseName() + u'.' + format;
    // LibreOffice can exit with 0 without having converted anything, so the file itself is
    // checked.
    return QFileInfo(result).isFile() ? result : QString();
}

bool HasProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The width is written only on success, and may be null when it is not wanted.
bool IsPng(const QByteArray& data, int* width)
{
    QImage image;
    if (!data.startsWith("\x89PNG") || !image.loadFromData(data, "PNG"))
        return false;
    if (width)
        *width = image.width();
    return true;
}

} // namespace SampleDocuments

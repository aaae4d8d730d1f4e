#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Documents for conversion tests, made by the test itself: a PDF of N pages,
// flat OpenDocument texts and presentations (turned into .docx / .pptx by
// LibreOffice when it is installed), and one-colour pictures.
namespace SampleDocuments {

QByteArray PdfWithPages(int pages);
// A PDF with one page per colour, each page a rectangle of its colour.
QByteArray PdfWithColouredPages(const QList<QColor>& fills);
QByteArray FlatText(const QStringList& paragraphs);
QByteArray FlatPresentation(int slides);
QByteArray Png(int width, int height, const QColor& colour);

// Converts a flat OpenDocument file to `format` ("docx", "pptx") beside it with
// LibreOffice; the path of the result, or empty when that failed.
QString ConvertWithOffice(const QString& flatFile, const QString& format);

// Whether a program is on the PATH.
bool HasProgram(const QString& name);

// Whether `data` is a PNG that decodes, and its width.
bool IsPng(const QByteArray& data, int* width = nullptr);

} // namespace SampleDocuments

#include "MultipartForm.h"

#include <QList>

namespace {

constexpr char kFileField[] = "Filedata";

// Value of a parameter (name="x" or name=x) in a header line; null when absent.
QByteArray HeaderParameter(const QByteArray& header, const QByteArray& name)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray& piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0 || trimmed.left(equals).trimmed().toLower() != name)
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

} // namespace

QByteArray MultipartForm::BoundaryOf(const QByteArray& contentType)
{
    const QList<QByteArray> pieces = contentType.split(';');
    if (pieces.isEmpty() || pieces[0].trimmed().toLower() != "multipart/form-data")
        return {};
    return HeaderParameter(contentType, "boundary");
}

bool MultipartForm::Parse(const QByteArray& contentType, const QByteArray& body, QString* error)
{
    m_fields.clear();
    m_fileName.clear();
    m_fileData.clear();
    m_bHasFile = false;
    const QByteArray boundary = BoundaryOf(contentType);
    if (boundary.isEmpty() || boundary.size() > 200) {
        *error = QStringLiteral("not a multipart form");
        return false;
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0) {
        *error = QStringLiteral("no part in the form");
        return false;
    }
    int parts = 0;
    while (true) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return true; // closing delimiter
        if (body.mid(position, 2) != "\r\n") {
            *error = QStringLiteral("malformed delimiter");
            return false;
        }
        position += 2;
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        if (next < 0) {
            *error = QStringLiteral("form not closed");
            return false;
        }
        if (++parts > kMaxParts) {
            *error = QStringLiteral("too many parts");
            return false;
        }
        // Parts refer into the body: a file part of an upload is not copied.
        if (!ParsePart(QByteArray::fromRawData(body.constData() + position, next - position), error))
            return false;
        position = next + 2;
    }
}

bool MultipartForm::ParsePart(const QByteArray& part, QString* error)
{
    const qsizetype headerEnd = part.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        *error = QStringLiteral("part without headers");
        return false;
    }
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    const QList<QByteArray> headers = part.left(headerEnd).split('\n');
    for (const QByteArray& line : headers) {
        const QByteArray header = line.trimmed();
        if (!header.toLower().startsWith("content-disposition:"))
            continue;
        name = HeaderParameter(header, "name");
        fileName = HeaderParameter(header, "filename");
        hasFileName = !fileName.isNull();
    }
    if (name.isEmpty()) {
        *error = QStringLiteral("part without a name");
        return false;
    }
    const char* content = part.constData() + headerEnd + 4;
    const qsizetype length = part.size() - headerEnd - 4;
    if (name == kFileField && hasFileName) {
        if (m_bHasFile) {
            *error = QStringLiteral("more than one file");
            return false;
        }
        m_bHasFile = true;
        m_fileName = QString::fromUtf8(fileName);
        m_fileData = QByteArray::fromRawData(content, length);
        return true;
    }
    m_fields.insert(name, QByteArray(content, length));
    return true;
}

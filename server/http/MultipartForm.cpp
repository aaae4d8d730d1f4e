#include "MultipartForm.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QList>

#include <algorithm>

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

namespace {

// The parser's view of a body held in memory: the file part refers into it.
class MemoryBody {
public:
    explicit MemoryBody(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 Size() const { return m_bytes.size(); }
    // Where `needle` first lies whole within [from, limit); -1 when nowhere.
    qint64 IndexOf(const QByteArray& needle, qint64 from, qint64 limit) const
    {
        if (from < 0 || limit > Size() || from >= limit)
            return -1;
        const qsizetype found = QByteArrayView(m_bytes.constData() + from, limit - from).indexOf(needle);
        return found < 0 ? -1 : from + found;
    }
    // Up to `length` bytes at `from` (fewer at the end), not copied.
    QByteArray Read(qint64 from, qint64 length) const
    {
        if (from < 0 || from > Size())
            return {};
        return QByteArray::fromRawData(m_bytes.constData() + from, std::min(length, Size() - from));
    }
    QByteArray FileData(qint64 from, qint64 length) const { return Read(from, length); }

private:
    const QByteArray& m_bytes;
};

// The parser's view of a body in a file: searched a window at a time, so
// that only what is wanted of it (the header and fields) is ever held.
class FileBody {
public:
    explicit FileBody(QIODevice& device) : m_device(device), m_size(device.size()) {}
    qint64 Size() const { return m_size; }
    qint64 IndexOf(const QByteArray& needle, qint64 from, qint64 limit)
    {
        if (from < 0 || limit > m_size || needle.isEmpty())
            return -1;
        // Windows overlap by the needle less one byte: a needle across two lies whole in the first.
        for (qint64 at = from; at + needle.size() <= limit; at += kWindow) {
            if (!Fill(at, std::min<qint64>(kWindow + needle.size() - 1, limit - at)))
                return -1;
            const qsizetype found = QByteArrayView(m_window).indexOf(needle);
            if (found >= 0)
                return at + found;
        }
        return -1;
    }
    QByteArray Read(qint64 from, qint64 length)
    {
        if (from < 0 || from > m_size)
            return {};
        length = std::min(length, m_size - from);
        QByteArray bytes(length, Qt::Uninitialized);
        if (!m_device.seek(from) || m_device.read(bytes.data(), length) != length)
            return {};
        return bytes;
    }
    // The file part stays in the file.
    QByteArray FileData(qint64, qint64) const { return {}; }

private:
    static constexpr qint64 kWindow = 1024 * 1024;

    bool Fill(qint64 at, qint64 length)
    {
        m_window.resize(length);
        return m_device.seek(at) && m_device.read(m_window.data(), length) == length;
    }

    QIODevice& m_device;
    const qint64 m_size;
    QByteArray m_window;
};

} // namespace

bool MultipartForm::Parse(const QByteArray& contentType, const QByteArray& body, QString* error)
{
    MemoryBody memory(body);
    return ParseBody(contentType, memory, error);
}

bool MultipartForm::Parse(const QByteArray& contentType, QIODevice& body, QString* error)
{
    FileBody file(body);
    return ParseBody(contentType, file, error);
}

template <typename Body>
bool MultipartForm::ParseBody(const QByteArray& contentType, Body& body, QString* error)
{
    m_fields.clear();
    m_fileName.clear();
    m_fileData.clear();
    m_fileOffset = 0;
    m_fileSize = 0;
    m_bHasFile = false;
    const QByteArray boundary = BoundaryOf(contentType);
    if (boundary.isEmpty() || boundary.size() > 200) {
        *error = QStringLiteral("not a multipart form");
        return false;
    }
    const QByteArray delimiter = "--" + boundary;
    qint64 position = body.IndexOf(delimiter, 0, body.Size());
    if (position < 0) {
        *error = QStringLiteral("no part in the form");
        return false;
    }
    int parts = 0;
    while (true) {
        position += delimiter.size();
        const QByteArray after = body.Read(position, 2);
        if (after == "--")
            return true; // closing delimiter
        if (after != "\r\n") {
            *error = QStringLiteral("malformed delimiter");
            return false;
        }
        position += 2;
        const qint64 next = body.IndexOf("\r\n" + delimiter, position, body.Size());
        if (next < 0) {
            *error = QStringLiteral("form not closed");
            return false;
        }
        if (++parts > kMaxParts) {
            *error = QStringLiteral("too many parts");
            return false;
        }
        if (!ParsePart(body, position, next, error))
            return false;
        position = next + 2;
    }
}

template <typename Body>
bool MultipartForm::ParsePart(Body& body, qint64 start, qint64 end, QString* error)
{
    const qint64 headerEnd = body.IndexOf("\r\n\r\n", start, end);
    if (headerEnd < 0) {
        *error = QStringLiteral("part without headers");
        return false;
    }
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    const QList<QByteArray> headers = body.Read(start, headerEnd - start).split('\n');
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
    const qint64 content = headerEnd + 4;
    const qint64 length = end - content;
    if (name == kFileField && hasFileName) {
        if (m_bHasFile) {
            *error = QStringLiteral("more than one file");
            return false;
        }
        m_bHasFile = true;
        m_fileName = QString::fromUtf8(fileName);
        // Not copied: in memory it refers into the body, in a file it stays there.
        m_fileData = body.FileData(content, length);
        m_fileOffset = content;
        m_fileSize = length;
        return true;
    }
    const QByteArray value = body.Read(content, length);
    if (value.size() != length) {
        *error = QStringLiteral("form not readable");
        return false;
    }
    // A copy: the body may go before the form.
    m_fields.insert(name, QByteArray(value.constData(), value.size()));
    return true;
}

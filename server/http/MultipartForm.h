#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QIODevice;

// A multipart/form-data body (RFC 7578) split into its text fields and one
// file part. Bounded: a body with more parts than kMaxParts is refused.
class MultipartForm {
public:
    static constexpr int kMaxParts = 32;

    bool Parse(const QByteArray& contentType, const QByteArray& body, QString* error);
    // As Parse, with the body in a file read a window at a time: the file
    // part is found, not read (FileOffset and FileSize say where it lies), so
    // a form costs the same memory whatever its file's size.
    bool Parse(const QByteArray& contentType, QIODevice& body, QString* error);

    bool HasField(const QByteArray& name) const { return m_fields.contains(name); }
    // Text of a field as UTF-8; empty when absent.
    QString Field(const QByteArray& name) const { return QString::fromUtf8(m_fields.value(name)); }
    bool HasFile() const { return m_bHasFile; }
    // The name the client gave with the file part, as sent (may hold a folder).
    QString FileName() const { return m_fileName; }
    // Refers into the body given to Parse (no copy of a large file): valid
    // while that body is. Null when the body was a file.
    const QByteArray& FileData() const { return m_fileData; }
    // Where the file part's data lies in the body, whichever form it came in.
    qint64 FileOffset() const { return m_fileOffset; }
    qint64 FileSize() const { return m_fileSize; }
    // Lets go of the file part (before its body goes); its name stays.
    void ForgetFileData() { m_fileData = QByteArray(); }

    static QByteArray BoundaryOf(const QByteArray& contentType);

private:
    // Over the body as it is read: in memory, or a file (MultipartForm.cpp).
    template <typename Body>
    bool ParseBody(const QByteArray& contentType, Body& body, QString* error);
    template <typename Body>
    bool ParsePart(Body& body, qint64 start, qint64 end, QString* error);

    QMap<QByteArray, QByteArray> m_fields;
    QString m_fileName;
    QByteArray m_fileData;
    qint64 m_fileOffset = 0;
    qint64 m_fileSize = 0;
    bool m_bHasFile = false;
};

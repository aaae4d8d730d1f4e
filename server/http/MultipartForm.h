#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A multipart/form-data body (RFC 7578) split into its text fields and one
// file part. Bounded: a body with more parts than kMaxParts is refused.
class MultipartForm {
public:
    static constexpr int kMaxParts = 32;

    bool Parse(const QByteArray& contentType, const QByteArray& body, QString* error);

    bool HasField(const QByteArray& name) const { return m_fields.contains(name); }
    // Text of a field as UTF-8; empty when absent.
    QString Field(const QByteArray& name) const { return QString::fromUtf8(m_fields.value(name)); }
    bool HasFile() const { return m_bHasFile; }
    // The name the client gave with the file part, as sent (may hold a folder).
    QString FileName() const { return m_fileName; }
    // Refers into the body given to Parse (no copy of a large file): valid
    // while that body is.
    const QByteArray& FileData() const { return m_fileData; }
    // Lets go of the file part (before its body goes); its name stays.
    void ForgetFileData() { m_fileData = QByteArray(); }

    static QByteArray BoundaryOf(const QByteArray& contentType);

private:
    bool ParsePart(const QByteArray& part, QString* error);

    QMap<QByteArray, QByteArray> m_fields;
    QString m_fileName;
    QByteArray m_fileData;
    bool m_bHasFile = false;
};

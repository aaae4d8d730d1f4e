#include "FileStore.h"

#include "ServerDatabase.h"

namespace {

// Document type by extension: 4 plays as media, anything else shows pages.
struct DocumentKind {
    const char* extension;
    int docType;
};

constexpr DocumentKind kDocumentKinds[] = {
    {"flv", 4},
    {"mp4", 4},
    {"mp3", 4},
};
constexpr int kPagedDocument = 2;

int DocTypeOf(const QString& extension)
{
    for (const DocumentKind& kind : kDocumentKinds) {
        if (extension == QLatin1String(kind.extension))
            return kind.docType;
    }
    return kPagedDocument;
}

} // namespace

QString FileStore::Extension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

qint64 FileStore::AddDocument(qint64 meetingId, const QString& docName, const QString& fileType, int pageCount,
    const QString& newFileName, const QString& sender)
{
    return m_database.Insert(
        QStringLiteral("INSERT INTO documents (meeting_id, doc_name, doc_type, file_type, page_count, new_file_name, sender, complete)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
        {meetingId, docName, DocTypeOf(fileType), fileType, pageCount, newFileName, sender});
}

qint64 FileStore::ConvertedDocument(qint64 meetingId, const QString& docName, const QString& convertedName, int pageCount,
    const QString& sender, bool complete)
{
    qint64 id = m_database.Scalar(QStringLiteral("SELECT id FROM documents WHERE meeting_id = ? AND new_file_name = ? AND sender = ?"),
        {meetingId, convertedName, sender}, 0).toLongLong();
    if (id == 0) {
        const QString type = Extension(docName);
        id = m_database.Insert(
            QStringLiteral("INSERT INTO documents (meeting_id, doc_name, doc_type, file_type, page_count, new_file_name, sender, complete)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
            {meetingId, docName, DocTypeOf(type), type, pageCount, convertedName, sender});
    }
    if (id > 0 && complete)
        m_database.Exec(QStringLiteral("UPDATE documents SET complete = 1, page_count = ? WHERE id = ?"), {pageCount, id});
    return id;
}

QJsonArray FileStore::DocumentList(qint64 meetingId)
{
    QJsonArray documents;
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query,
            QStringLiteral("SELECT id, doc_name, doc_type, file_type, page_count, new_file_name FROM documents"
                           " WHERE meeting_id = ? AND complete = 1 ORDER BY id"),
            {meetingId}))
        return documents;
    while (query.next())
        documents.append(QJsonObject{
            {QStringLiteral("m_FileID"), query.value(0).toLongLong()},
            {QStringLiteral("m_DocName"), query.value(1).toString()},
            {QStringLiteral("m_DocType"), query.value(2).toInt()},
            {QStringLiteral("m_FileType"), query.value(3).toString()},
            {QStringLiteral("m_PageCount"), query.value(4).toInt()},
            {QStringLiteral("m_NewFileName"), query.value(5).toString()},
            {QStringLiteral("m_curPageNum"), 1},
            {QStringLiteral("m_FileSelect"), false},
        });
    return documents;
}

qint64 FileStore::AddFile(qint64 meetingId, int kind, const QString& fileName, const QString& url, qint64 size,
    const QString& sender, bool allUsers)
{
    return m_database.Insert(
        QStringLiteral("INSERT INTO files (meeting_id, kind, file_name, url, file_size, file_type, sender, all_users)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {meetingId, kind, fileName, url, size, Extension(fileName), sender, allUsers ? 1 : 0});
}

QJsonArray FileStore::FileList(qint64 meetingId)
{
    QJsonArray files;
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query,
            QStringLiteral("SELECT id, file_name, file_size, file_type, url, sender FROM files"
                           " WHERE meeting_id = ? AND kind = ? AND all_users = 1 ORDER BY id"),
            {meetingId, kKindSharedFile}))
        return files;
    while (query.next())
        files.append(QJsonObject{
            {QStringLiteral("m_FileID"), QString::number(query.value(0).toLongLong())},
            {QStringLiteral("m_FileName"), query.value(1).toString()},
            {QStringLiteral("m_FileSize"), QString::number(query.value(2).toLongLong())},
            {QStringLiteral("m_FileType"), query.value(3).toString()},
            {QStringLiteral("m_FileUrl"), query.value(4).toString()},
            {QStringLiteral("m_Sender"), query.value(5).toString()},
        });
    return files;
}

bool FileStore::DeleteFile(qint64 fileId, QString* url)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT url FROM files WHERE id = ? AND kind = ?"), {fileId, kKindSharedFile})
        || !query.next())
        return false;
    *url = query.value(0).toString();
    return m_database.Exec(QStringLiteral("DELETE FROM files WHERE id = ?"), {fileId});
}

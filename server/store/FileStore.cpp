/*
 * Keeps two kinds of rows per meeting: documents with pages, and files with a download address. A
 * document is listed once it is complete, which AddDocument sets at once and ConvertedDocument
 * sets when its caller says so. A file is withdrawn rather than deleted, so its row can still
 * answer OwnedBy while the list and the lookups by id or address pass it over. Ownership is stored
 * as a session digest and an account id, and either is enough to match.
 */
#include "FileStore.h"

#include "ServerDatabase.h"

#include <QCryptographicHash>
#include <QSqlQuery>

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
// Used for every extension missing from the table above, the empty one included.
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
    // The last dot counts: "a.tar.gz" gives "gz", and "notes." gives an empty text just as "notes"
    // does.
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
    // Meeting, converted name and sender together identify the document, so later pages find the
    // row the first one made; 0 means there is none yet.
    qint64 id = m_database.Scalar(QStringLiteral("SELECT id FROM documents WHERE meeting_id = ? AND new_file_name = ? AND sender = ?"),
        {meetingId, convertedName, sender}, 0).toLongLong();
    if (id == 0) {
        const QString type = Extension(docName);
        // Starts with complete = 0, which keeps it out of DocumentList while pages are still
        // coming in.
        id = m_database.Insert(
            QStringLiteral("INSERT INTO documents (meeting_id, doc_name, doc_type, file_type, page_count, new_file_name, sender, complete)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
            {meetingId, docName, DocTypeOf(type), type, pageCount, convertedName, sender});
    }
    // The page count of the completing call replaces the one stored with the first page. A
    // document whose first call is already complete is inserted and updated in the same call.
    if (id > 0 && complete)
        m_database.Exec(QStringLiteral("UPDATE documents SET complete = 1, page_count = ? WHERE id = ?"), {pageCount, id});
    return id;
}

bool FileStore::SetNewFileName(qint64 documentId, const QString& newFileName)
{
    return m_database.Exec(QStringLiteral("UPDATE documents SET new_file_name = ? WHERE id = ?"), {newFileName, documentId});
}

bool FileStore::RemoveDocument(qint64 documentId)
{
    return m_database.Exec(QStringLiteral("DELETE FROM documents WHERE id = ?"), {documentId});
}

QJsonArray FileStore::DocumentList(qint64 meetingId)
{
    // Every listed document opens on its first page and is not the one shown.
    static constexpr JsonColumn kColumns[] = {
        {"m_FileID", JsonColumn::Integer}, {"m_DocName", JsonColumn::Text}, {"m_DocType", JsonColumn::Integer},
        {"m_FileType", JsonColumn::Text}, {"m_PageCount", JsonColumn::Integer}, {"m_NewFileName", JsonColumn::Text},
        {"m_curPageNum", JsonColumn::Integer}, {"m_FileSelect", JsonColumn::Boolean}};
    // The constants 1 and 0 at the end of the SELECT fill m_curPageNum and m_FileSelect; the
    // columns must stay in the order of kColumns.
    return m_database.JsonRows(
        QStringLiteral("SELECT id, doc_name, doc_type, file_type, page_count, new_file_name, 1, 0 FROM documents"
                       " WHERE meeting_id = ? AND complete = 1 ORDER BY id"),
        {meetingId}, kColumns);
}

namespace {

// A session token is a secret the database need not keep: its digest tells it again.
QString OwnerDigest(const QByteArray& session)
{
    // Without this an empty session would get a digest like any other, and OwnedBy could not tell
    // that there was no session.
    if (session.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(session, QCryptographicHash::Sha256).toHex());
}

} // namespace

qint64 FileStore::AddFile(qint64 meetingId, int kind, const QString& fileName, const QString& url, qint64 size,
    const QString& sender, bool allUsers, const Owner& owner)
{
    // With all_users = 0 the row is stored but FileList leaves it out.
    return m_database.Insert(
        QStringLiteral("INSERT INTO files (meeting_id, kind, file_name, url, file_size, file_type, sender, all_users, owner_session,"
                       " owner_account) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {meetingId, kind, fileName, url, size, Extension(fileName), sender, allUsers ? 1 : 0, OwnerDigest(owner.session),
            owner.account});
}

QJsonArray FileStore::FileList(qint64 meetingId)
{
    // The shared-files page reads id and size from their text.
    static constexpr JsonColumn kColumns[] = {
        {"m_FileID", JsonColumn::IntegerAsText}, {"m_FileName", JsonColumn::Text}, {"m_FileSize", JsonColumn::IntegerAsText},
        {"m_FileType", JsonColumn::Text}, {"m_FileUrl", JsonColumn::Text}, {"m_Sender", JsonColumn::Text}};
    return m_database.JsonRows(
        QStringLiteral("SELECT id, file_name, file_size, file_type, url, sender FROM files"
                       " WHERE meeting_id = ? AND kind = ? AND all_users = 1 AND withdrawn = 0 ORDER BY id"),
        {meetingId, kKindSharedFile}, kColumns);
}

bool FileStore::DeleteFile(qint64 fileId, QString* url)
{
    // The address is read before the update, and a row already withdrawn is not found, so a second
    // call returns false and leaves `url` alone.
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT url FROM files WHERE id = ? AND kind = ? AND withdrawn = 0"),
            {fileId, kKindSharedFile})
        || !query.next())
        return false;
    *url = query.value(0).toString();
    return m_database.Exec(QStringLiteral("UPDATE files SET withdrawn = 1, file_size = 0 WHERE id = ?"), {fileId});
}

qint64 FileStore::MeetingOfSharedFile(qint64 fileId)
{
    return m_database.Scalar(QStringLiteral("SELECT meeting_id FROM files WHERE id = ? AND kind = ? AND withdrawn = 0"),
        {fileId, kKindSharedFile}, 0).toLongLong();
}

bool FileStore::OwnedBy(qint64 meetingId, qint64 fileId, const QByteArray& session, qint64 account)
{
    const QString digest = OwnerDigest(session);
    // An asker with neither session nor account owns nothing.
    if (fileId <= 0 || (digest.isEmpty() && account <= 0))
        return false;
    // Guests' files hold account 0, so an asker without an account is bound as -1 and the row's
    // account must be above 0: two guests never match by account, only by session digest.
    // Withdrawn is not tested, so the owner is still recognised after DeleteFile.
    return m_database.Scalar(QStringLiteral("SELECT COUNT(*) FROM files WHERE id = ? AND meeting_id = ? AND kind = ?"
                                            " AND ((owner_session <> '' AND owner_session = ?) OR (owner_account > 0 AND owner_account = ?))"),
               {fileId, meetingId, kKindSharedFile, digest, account > 0 ? account : -1}, 0)
               .toInt()
        > 0;
}

qint64 FileStore::MeetingOfFileUrl(const QString& url)
{
    // No test on kind, so pictures are found as well as shared files.
    return m_database.Scalar(QStringLiteral("SELECT meeting_id FROM files WHERE url = ? AND withdrawn = 0 LIMIT 1"), {url}, 0)
        .toLongLong();
}

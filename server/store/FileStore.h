#pragma once

#include <QJsonArray>
#include <QByteArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

// Who stored a file: his web session (kept as a digest, never the token)
// and the account it logged in to (0 for a guest's).
struct FileOwner {
    QByteArray session;
    qint64 account = 0;
};

// Uploaded documents (whiteboard pages) and shared files of a meeting.
class FileStore {
public:
    // Kinds of stored files; only shared files appear in the file list.
    static constexpr int kKindSharedFile = 1;
    static constexpr int kKindPicture = 2;

    explicit FileStore(ServerDatabase& database) : m_database(database) {}

    // A document uploaded whole; complete at once.
    qint64 AddDocument(qint64 meetingId, const QString& docName, const QString& fileType, int pageCount,
        const QString& newFileName, const QString& sender);
    // The document that converted pages of `convertedName` belong to, created
    // on its first page; `complete` marks it listed.
    qint64 ConvertedDocument(qint64 meetingId, const QString& docName, const QString& convertedName, int pageCount,
        const QString& sender, bool complete);
    bool SetNewFileName(qint64 documentId, const QString& newFileName);
    bool RemoveDocument(qint64 documentId);
    // Complete documents: [{m_FileID, m_DocName, m_DocType, m_FileType, m_PageCount, m_NewFileName, m_curPageNum, m_FileSelect}].
    QJsonArray DocumentList(qint64 meetingId);

    using Owner = FileOwner;
    // A new file row; its id is never given out again, even once it is withdrawn.
    qint64 AddFile(qint64 meetingId, int kind, const QString& fileName, const QString& url, qint64 size,
        const QString& sender, bool allUsers, const Owner& owner = {});
    // Shared files not withdrawn: [{m_FileID, m_FileName, m_FileSize, m_FileType, m_FileUrl, m_Sender}].
    QJsonArray FileList(qint64 meetingId);
    // The meeting of a shared file not withdrawn; 0 when no such file has that id.
    qint64 MeetingOfSharedFile(qint64 fileId);
    // Withdraws a shared file: it leaves the list, its row stays (its owner
    // may still take it off the others' lists); its download address goes to
    // `url`. False when unknown or withdrawn already.
    bool DeleteFile(qint64 fileId, QString* url);
    // Whether the shared file `fileId` of the meeting (withdrawn or not) was
    // stored by this session, or by a session of the same logged-in account.
    bool OwnedBy(qint64 meetingId, qint64 fileId, const QByteArray& session, qint64 account);
    // The meeting of the shared file or picture at this download address
    // ("/uploads/<meeting>/<name>"); 0 when no file row has it (documents
    // are not file rows).
    qint64 MeetingOfFileUrl(const QString& url);

    // Extension of a file name without the dot, empty when it has none.
    static QString Extension(const QString& fileName);

private:
    ServerDatabase& m_database;
};

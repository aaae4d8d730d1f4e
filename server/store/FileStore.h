#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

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

    qint64 AddFile(qint64 meetingId, int kind, const QString& fileName, const QString& url, qint64 size,
        const QString& sender, bool allUsers);
    // Shared files: [{m_FileID, m_FileName, m_FileSize, m_FileType, m_FileUrl, m_Sender}].
    QJsonArray FileList(qint64 meetingId);
    // Removes a file record; its download address goes to `url`. False when unknown.
    // The meeting of a shared file; 0 when no shared file has that id.
    qint64 MeetingOfSharedFile(qint64 fileId);
    bool DeleteFile(qint64 fileId, QString* url);

    // Extension of a file name without the dot, empty when it has none.
    static QString Extension(const QString& fileName);

private:
    ServerDatabase& m_database;
};

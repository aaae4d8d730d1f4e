#pragma once

#include "FileStore.h"
#include "MeetingCatalog.h"
#include "ServerOptions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ConversionQueue;

class MultipartForm;
class ServerDatabase;

// The upload server: stores the file part of a form under the data folder and
// answers with the "|"-separated text the client cuts into pieces:
//   document:       "uploads/<meeting>/doc<id>|<page count>|<document id>|0|"
//                   (pages "1.png" .. in that folder); a media file
//                   "<stored name>|1|<document id>|0|"
//   shared file:    "uploads/<meeting>/<stored name>|<file id>|"
//   picture:        "uploads/<meeting>/<stored name>|<picture id>|"
// A refused upload answers "false", which the client reads as a failure.
class UploadService {
public:
    static constexpr int kMaxNameChars = 120;

    // The HTTP status and the reply text of an upload.
    using Answer = std::function<void(int httpStatus, const QByteArray& reply)>;

    UploadService(ServerDatabase& database, const ServerOptions& options);
    ~UploadService();

    // Stores the upload and answers; a document to convert is answered once
    // its pages exist (or its conversion failed), from the event loop, while
    // everything else is answered before Handle returns. The body is not used
    // after Handle returns.
    void Handle(const QByteArray& contentType, const QByteArray& body, Answer answer);
    // As Handle, with the body in a file (an upload spooled to disk as it
    // came): the file is mapped, not read into memory.
    void HandleFile(const QByteArray& contentType, const QString& bodyPath, Answer answer);

    // Display names keep letters of any script and blanks; stored names keep
    // only what a download address carries unescaped.
    enum class NameUse { Display, Stored };

    // The last piece of a client's file name, with separators, control
    // characters and leading dots removed; never empty, never a path.
    static QString SafeBaseName(const QString& clientName, NameUse use);
    // Local file of a download address "/uploads/<meeting>/<name>"; empty when
    // the address does not name a file inside the upload folder.
    static QString PathOfUrl(const QString& dataDir, const QString& url);
    static QString UploadsRoot(const QString& dataDir);
    // "uploads/<meeting>/doc<id>": the folder of a document's pages, the
    // first piece of its reply and its "m_NewFileName".
    static QString DocumentFolder(qint64 meetingId, qint64 documentId);

private:
    void Store(const MultipartForm& form, qint64 meetingId, const Answer& answer);
    // Converts a document into pages, lists it and answers; a failure keeps nothing.
    void Convert(const MultipartForm& form, qint64 meetingId, const QString& oldName, const QString& sender, Answer answer);

    const ServerOptions& m_options;
    MeetingCatalog m_meetings;
    FileStore m_files;
    std::unique_ptr<ConversionQueue> m_conversions;
};

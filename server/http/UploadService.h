#pragma once

#include "FileStore.h"
#include "MeetingCatalog.h"
#include "ServerOptions.h"

#include <QByteArray>
#include <QString>

class MultipartForm;
class ServerDatabase;

// The upload server: stores the file part of a form under the data folder and
// answers with the "|"-separated text the client cuts into pieces:
//   document:       "<stored name>|<page count>|<document id>|0|"
//   shared file:    "uploads/<meeting>/<stored name>|<file id>|"
//   picture:        "uploads/<meeting>/<stored name>|<picture id>|"
// A refused upload answers "false", which the client reads as a failure.
class UploadService {
public:
    static constexpr int kMaxNameChars = 120;

    UploadService(ServerDatabase& database, const ServerOptions& options);

    QByteArray Handle(const QByteArray& contentType, const QByteArray& body, int* httpStatus);
    // As Handle, with the body in a file (an upload spooled to disk as it
    // came): the file is mapped, not read into memory.
    QByteArray HandleFile(const QByteArray& contentType, const QString& bodyPath, int* httpStatus);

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

private:
    QByteArray Store(const MultipartForm& form, qint64 meetingId, int* httpStatus);

    const ServerOptions& m_options;
    MeetingCatalog m_meetings;
    FileStore m_files;
};

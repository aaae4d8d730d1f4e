#pragma once

#include "AddressLogLimiter.h"
#include "FileStore.h"
#include "MeetingCatalog.h"
#include "MultipartForm.h"
#include "ServerOptions.h"
#include "UploadPermission.h"
#include "WorkerPool.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class ConversionQueue;
class QFile;
class ServerDatabase;

// The upload server: stores the file part of a form under the data folder and
// answers with the "|"-separated text the client cuts into pieces:
//   document:       "uploads/<meeting>/doc<id>|<page count>|<document id>|0|"
//                   (pages "1.png" .. in that folder); a media file
//                   "<stored name>|1|<document id>|0|"
//   shared file:    "uploads/<meeting>/<stored name>|<file id>|"
//   picture:        "uploads/<meeting>/<stored name>|<picture id>|"
// A refused upload answers "false", which the client reads as a failure;
// one from a session that is no participant of the meeting, or of a kind the
// meeting's features turn off, or past the meeting's bound, 403 (UploadPermission).
class UploadService {
public:
    static constexpr int kMaxNameChars = 120;

    // The HTTP status and the reply text of an upload.
    using Answer = std::function<void(int httpStatus, const QByteArray& reply)>;

    // The account a web session logged in to (0 for a guest's); a shared
    // file's row keeps it with the session as the file's owner.
    using SessionAccount = std::function<qint64(const QByteArray& session)>;

    UploadService(ServerDatabase& database, const ServerOptions& options, SessionAccount sessionAccount = {});
    ~UploadService();

    // Uploads parsed and written at once (a worker thread each; one, so
    // that pages are filed in the order they came) and waiting; beyond
    // these an upload is refused as busy (503).
    static constexpr int kStagingThreads = 1;
    static constexpr int kUploadsWaiting = 16;

    // Stores the upload and answers, later, from the event loop: a worker
    // parses the form and writes its file part aside; the loop then checks
    // the meeting, keeps the file in its place, lists it and answers (a
    // document to convert once its pages exist, or its conversion failed).
    void Handle(const QByteArray& contentType, const QByteArray& body, const QByteArray& session, Answer answer);
    // As Handle, with the body in a file (an upload spooled to disk as it
    // came): the worker reads its form a window at a time and copies the
    // file part from it, never holding it in memory, and empties the file
    // once done. The file must stay until the answer.
    void HandleFile(const QByteArray& contentType, const QString& bodyPath, const QByteArray& session, Answer answer);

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
    // A file written aside by a worker, removed unless it was moved to its place.
    class StagedFile {
    public:
        explicit StagedFile(QString path) : m_path(std::move(path)) {}
        ~StagedFile();
        StagedFile(const StagedFile&) = delete;
        StagedFile& operator=(const StagedFile&) = delete;
        bool MoveTo(const QString& target);

    private:
        QString m_path;
    };
    // What a worker makes of an upload's body, without the database: the
    // form's fields, and its file part as it is to be stored.
    struct StagedUpload {
        int refusal = 0;     // the status of a body refused as it stands
        int pageRefusal = 0; // a client's page that is no picture (told once the meeting is known)
        qint64 meetingId = 0;
        MultipartForm form;  // its file data let go
        QString pageName;    // where a client's converted page is filed
        qint64 fileSize = 0;
        std::shared_ptr<StagedFile> file;
        QByteArray session;  // the uploader's web session
        qint64 storedBytes = 0; // what the meeting already keeps, as far as known
    };

    void Start(std::function<StagedUpload()> stage, const QByteArray& session, Answer answer);
    QString StagingDir() const;
    static StagedUpload Refused(int status);
    // On a worker: parses and writes aside; the body is not used after it returns.
    static StagedUpload Stage(const QByteArray& contentType, const QByteArray& body, const QString& stagingDir, qint64 maxBytes);
    // As Stage, with the body in a file, read a window at a time and its file part copied from there.
    static StagedUpload Stage(const QByteArray& contentType, QFile& body, const QString& stagingDir);
    // Writes the parsed form's file part aside: from memory, or from `body` when given.
    static StagedUpload StageFile(StagedUpload staged, QFile* body, const QString& stagingDir);
    // On the event loop: the meeting, the file's place, its row and the answer.
    void File(StagedUpload staged, const Answer& answer);
    // Converts a document into pages, lists it and answers; a failure keeps nothing.
    void Convert(StagedFile& file, qint64 meetingId, const QString& oldName, const QString& sender, Answer answer);

    const ServerOptions& m_options;
    SessionAccount m_sessionAccount;
    UploadPermission m_permission;
    AddressLogLimiter m_refusalLog{std::chrono::minutes(10)};
    MeetingCatalog m_meetings;
    FileStore m_files;
    // Bytes filed into each meeting so far (only ever growing): an upload
    // counts those filed since it started, which its worker's look at the
    // folder may have come before.
    QHash<qint64, qint64> m_filedBytes;
    std::unique_ptr<ConversionQueue> m_conversions;
    AddressLogLimiter m_busyLog;
    // Last: gone first, before what its results would use.
    WorkerPool m_staging{kStagingThreads, kUploadsWaiting};
};

#include "UploadService.h"

#include "ConversionQueue.h"
#include "ConvertedPage.h"
#include "FileRemover.h"
#include "LoopPriority.h"
#include "MultipartForm.h"
#include "ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kRefused[] = "false";
constexpr int kMaxSenderChars = 100;
constexpr int kMaxPageCount = 10000;
// What one copy call moves of a file part (the kernel does not preempt a
// thread inside a call: a larger piece held the worker's core, and a woken
// event loop placed there, for milliseconds), and what is read at a time
// where the kernel cannot copy.
constexpr qint64 kCopyPiece = 1024 * 1024;
constexpr qint64 kReadPiece = 1024 * 1024;

// A conversion the file is to blame for is unprocessable; the others are the server's.
int StatusOfFailure(DocumentConverter::Failure failure)
{
    struct FailureStatus {
        DocumentConverter::Failure failure;
        int status;
    };
    static constexpr FailureStatus kStatuses[] = {
        {DocumentConverter::Failure::Damaged, 422},
        {DocumentConverter::Failure::NoPages, 422},
        {DocumentConverter::Failure::Unsupported, 422},
    };
    for (const FailureStatus& entry : kStatuses) {
        if (entry.failure == failure)
            return entry.status;
    }
    return 503;
}

QString RandomPrefix()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Moves a staged file to its place (replacing one of the same name); across
// file systems it is copied.
bool MoveInto(const QString& staged, const QString& target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(target);
    return QFile::copy(staged, target) && QFile::remove(staged);
}

// Reads `length` bytes at `offset` of `body` into *data.
bool ReadPart(QFile& body, qint64 offset, qint64 length, QByteArray* data)
{
    data->resize(length);
    return body.seek(offset) && body.read(data->data(), length) == length;
}

// Copies `length` bytes at `offset` of `body` to the end of `target`, in the
// kernel where it can, else a piece at a time: never the whole in memory.
bool CopyPart(QFile& body, qint64 offset, qint64 length, QFile& target)
{
    const int from = body.handle();
    const int to = target.handle();
    if (!target.flush())
        return false;
    loff_t in = offset;
    while (length > 0) {
        const ssize_t copied = ::copy_file_range(from, &in, to, nullptr, size_t(std::min<qint64>(length, kCopyPiece)), 0);
        if (copied > 0) {
            length -= copied;
            LoopPriority::GiveWay();
            continue;
        }
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL))
            return false;
        break; // not between these files: piece by piece
    }
    std::vector<char> piece(size_t(std::min<qint64>(length, kReadPiece)));
    while (length > 0) {
        const ssize_t got = ::pread(from, piece.data(), size_t(std::min<qint64>(length, kReadPiece)), in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, piece.data() + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
        in += got;
        length -= got;
        LoopPriority::GiveWay();
    }
    return true;
}

} // namespace

UploadService::UploadService(ServerDatabase& database, const ServerOptions& options, SessionAccount sessionAccount)
    : m_options(options)
    , m_sessionAccount(std::move(sessionAccount))
    , m_permission(database, options)
    , m_meetings(database)
    , m_files(database)
{
    DocumentConverter::Options conversion;
    conversion.timeout = std::chrono::seconds(options.conversionSeconds);
    conversion.soffice = options.sofficeProgram;
    conversion.pdftoppm = options.pdftoppmProgram;
    m_conversions = std::make_unique<ConversionQueue>(options.maxConversions, options.maxWaitingConversions, conversion);
}

UploadService::~UploadService() = default;

QString UploadService::SafeBaseName(const QString& clientName, NameUse use)
{
    QString name = clientName;
    const qsizetype separator = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(separator + 1);
    QString safe;
    for (const QChar c : name) {
        // "|" would cut the reply text; the rest would make it a path or a header.
        // A stored name also travels in download addresses, so it keeps to
        // characters that need no escaping there.
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'-' || c == u'_';
        const bool shown = c.isLetterOrNumber() || c == u' ' || c == u'(' || c == u')';
        safe += plain || (use == NameUse::Display && shown) ? c : u'_';
    }
    while (safe.startsWith(u'.') || safe.startsWith(u' '))
        safe.remove(0, 1);
    safe = safe.trimmed().right(kMaxNameChars);
    return safe.isEmpty() ? QStringLiteral("file") : safe;
}

QString UploadService::UploadsRoot(const QString& dataDir)
{
    return QDir::cleanPath(QDir(dataDir).absoluteFilePath(QStringLiteral("uploads")));
}

QString UploadService::PathOfUrl(const QString& dataDir, const QString& url)
{
    QString relative = url;
    if (relative.startsWith(u'/'))
        relative.remove(0, 1);
    if (!relative.startsWith(QLatin1String("uploads/")))
        return {};
    relative = relative.mid(8);
    const QStringList segments = relative.split(u'/');
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(u'\\'))
            return {};
    }
    const QString root = UploadsRoot(dataDir);
    const QString path = QDir::cleanPath(root + u'/' + relative);
    return path.startsWith(root + u'/') ? path : QString();
}

void UploadService::Handle(const QByteArray& contentType, const QByteArray& body, const QByteArray& session, Answer answer)
{
    const QString stagingDir = StagingDir();
    const qint64 maxBytes = m_options.maxUploadBytes;
    Start([contentType, body, stagingDir, maxBytes] { return Stage(contentType, body, stagingDir, maxBytes); }, session,
        std::move(answer));
}

void UploadService::HandleFile(const QByteArray& contentType, const QString& bodyPath, const QByteArray& session, Answer answer)
{
    const QString stagingDir = StagingDir();
    const qint64 maxBytes = m_options.maxUploadBytes;
    Start(
        [contentType, bodyPath, stagingDir, maxBytes] {
            QFile file(bodyPath);
            // Read, not mapped: a mapped body's pages would count as the
            // server's memory, and mapping and unmapping it costs the whole
            // process (the event loop's thread included) page-table work.
            if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
                return Refused(500);
            if (file.size() > maxBytes)
                return Refused(413);
            StagedUpload staged = Stage(contentType, file, stagingDir);
            // Freeing a large file's blocks takes a while: here, not when the
            // event loop lets go of the (then empty) file.
            FileRemover::Empty(file.handle());
            return staged;
        },
        session, std::move(answer));
}

void UploadService::Start(std::function<StagedUpload()> stage, const QByteArray& session, Answer answer)
{
    // The body is parsed, its file written and the meeting's folder measured
    // off the event loop; the database and the answer come back to it.
    const QString dataDir = m_options.dataDir;
    const QHash<qint64, qint64> filedBefore = m_filedBytes;
    const bool started = m_staging.Start(
        [stage = std::move(stage), dataDir] {
            StagedUpload staged = stage();
            if (staged.refusal == 0 && staged.meetingId > 0)
                staged.storedBytes = UploadPermission::StoredBytes(dataDir, staged.meetingId);
            return staged;
        },
        [this, session, answer, filedBefore](StagedUpload staged) {
            staged.session = session;
            // A file filed between the start and the look is counted twice:
            // for a moment, the bound errs on the side of the disk.
            staged.storedBytes += m_filedBytes.value(staged.meetingId) - filedBefore.value(staged.meetingId);
            File(std::move(staged), answer);
        });
    if (!started) {
        int suppressed = 0;
        if (m_busyLog.Allow(QStringLiteral("busy"), &suppressed))
            qWarning("meetingd: upload: %d uploads are being stored already; this one is refused as busy%s", m_staging.Capacity(),
                suppressed ? qPrintable(QStringLiteral(" (%1 more since the last line)").arg(suppressed)) : "");
        answer(503, kRefused);
    }
}

QString UploadService::StagingDir() const
{
    return QDir(m_options.dataDir).absoluteFilePath(QStringLiteral("spool"));
}

UploadService::StagedUpload UploadService::Refused(int status)
{
    StagedUpload staged;
    staged.refusal = status;
    return staged;
}

UploadService::StagedUpload UploadService::Stage(const QByteArray& contentType, const QByteArray& body,
    const QString& stagingDir, qint64 maxBytes)
{
    if (body.size() > maxBytes)
        return Refused(413);
    StagedUpload staged;
    QString error;
    if (!staged.form.Parse(contentType, body, &error) || !staged.form.HasFile())
        return Refused(400);
    return StageFile(std::move(staged), nullptr, stagingDir);
}

UploadService::StagedUpload UploadService::Stage(const QByteArray& contentType, QFile& body, const QString& stagingDir)
{
    StagedUpload staged;
    QString error;
    if (!staged.form.Parse(contentType, body, &error) || !staged.form.HasFile())
        return Refused(400);
    return StageFile(std::move(staged), &body, stagingDir);
}

UploadService::StagedUpload UploadService::StageFile(StagedUpload staged, QFile* body, const QString& stagingDir)
{
    bool ok = false;
    staged.meetingId = staged.form.Field("meetingid").trimmed().toLongLong(&ok);
    if (!ok || staged.meetingId <= 0)
        return Refused(404);
    // The file part: in memory (FileData), or left in the body's file and
    // copied from there as it is.
    QByteArray data = staged.form.FileData();
    bool inBody = body != nullptr;
    staged.fileSize = staged.form.FileSize();
    if (staged.form.Field("isConversionDone") == QLatin1String("1")) {
        // A slide's page image and picture are filed by slide number; a page
        // image that is no picture is refused once the meeting is known.
        const QString convertedName = SafeBaseName(staged.form.Field("convertedName"), NameUse::Stored);
        const int pageCount = qBound(1, staged.form.Field("pageCount").toInt(), kMaxPageCount);
        staged.pageName = SafeBaseName(staged.form.FileName(), NameUse::Stored);
        const ConvertedPage::Filing filing = ConvertedPage::Classify(convertedName, staged.pageName, pageCount);
        if (filing.kind != ConvertedPage::Kind::Other) {
            // A picture is judged (and a page image converted) whole.
            if (inBody && !ReadPart(*body, staged.form.FileOffset(), staged.form.FileSize(), &data))
                return Refused(500);
            inBody = false;
            data = ConvertedPage::Stored(filing, data);
            staged.fileSize = data.size();
            if (data.isEmpty())
                staged.pageRefusal = 422;
            staged.pageName = filing.fileName;
        }
    }
    if (staged.pageRefusal == 0) {
        QDir().mkpath(stagingDir);
        QTemporaryFile file(stagingDir + QStringLiteral("/staged-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return Refused(500);
        staged.file = std::make_shared<StagedFile>(file.fileName());
        const bool written = inBody ? CopyPart(*body, staged.form.FileOffset(), staged.fileSize, file)
                                    : file.write(data) == data.size() && file.flush();
        if (!written)
            return Refused(500);
    }
    // The file part refers into the body, which its caller is about to let go.
    staged.form.ForgetFileData();
    return staged;
}

void UploadService::File(StagedUpload staged, const Answer& answer)
{
    if (staged.refusal != 0)
        return answer(staged.refusal, kRefused);
    if (!m_meetings.Exists(staged.meetingId))
        return answer(404, kRefused);
    if (staged.pageRefusal != 0)
        return answer(staged.pageRefusal, kRefused);
    const MultipartForm& form = staged.form;
    const UploadPermission::Kind kind = UploadPermission::KindOf(form.Field("conversion"), form.Field("isConversionDone"));
    if (const QString why = m_permission.Refusal(staged.meetingId, kind, staged.session, staged.fileSize, staged.storedBytes);
        !why.isEmpty()) {
        if (m_refusalLog.Allow(why))
            qWarning("meetingd: upload into meeting %lld refused: %s", staged.meetingId, qPrintable(why));
        return answer(403, why.toUtf8());
    }
    const qint64 meetingId = staged.meetingId;
    const QString sender = form.Field("sender").left(kMaxSenderChars);
    const QString oldName = SafeBaseName(form.Field("fileOldname").isEmpty() ? form.FileName() : form.Field("fileOldname"), NameUse::Display);
    const QString meetingFolder = QString::number(meetingId);
    const QString root = UploadsRoot(m_options.dataDir);

    if (form.Field("isConversionDone") == QLatin1String("1")) {
        // A page the client converted itself: pages of one document share its
        // converted name until the last, and then its folder names it, as for
        // a document converted here.
        const QString convertedName = SafeBaseName(form.Field("convertedName"), NameUse::Stored);
        const int pageCount = qBound(1, form.Field("pageCount").toInt(), kMaxPageCount);
        const bool last = form.Field("writeDB") == QLatin1String("1");
        const qint64 documentId = m_files.ConvertedDocument(meetingId, oldName, convertedName, pageCount, sender, last);
        const QString folder = DocumentFolder(meetingId, documentId);
        if (documentId <= 0 || !staged.file->MoveTo(root + u'/' + folder.mid(8) + u'/' + staged.pageName))
            return answer(500, kRefused);
        m_filedBytes[meetingId] += staged.fileSize;
        if (last)
            m_files.SetNewFileName(documentId, folder);
        return answer(200, QStringLiteral("%1|%2|%3|0|").arg(folder).arg(pageCount).arg(documentId).toUtf8());
    }

    const QString conversion = form.Field("conversion");
    if (conversion == QLatin1String("1") && DocumentConverter::KindOf(oldName) != DocumentConverter::Kind::None)
        return Convert(*staged.file, meetingId, oldName, sender, answer);

    const QString storedName = RandomPrefix() + u'_' + SafeBaseName(oldName, NameUse::Stored);
    const QString relativeUrl = QStringLiteral("uploads/%1/%2").arg(meetingFolder, storedName);
    if (!staged.file->MoveTo(root + u'/' + meetingFolder + u'/' + storedName))
        return answer(500, kRefused);
    m_filedBytes[meetingId] += staged.fileSize;

    if (conversion == QLatin1String("1")) {
        // Media (flv, mp4, mp3) and other files stay whole: one page, played or offered as they are.
        const qint64 documentId = m_files.AddDocument(meetingId, oldName, FileStore::Extension(oldName), 1, storedName, sender);
        if (documentId <= 0)
            return answer(500, kRefused);
        return answer(200, QStringLiteral("%1|1|%2|0|").arg(storedName).arg(documentId).toUtf8());
    }
    const bool sharedFile = conversion == QLatin1String("0");
    // The file's owner, as its row keeps it: who may announce and withdraw it.
    const FileStore::Owner owner{staged.session, m_sessionAccount ? m_sessionAccount(staged.session) : 0};
    const qint64 fileId = m_files.AddFile(meetingId, sharedFile ? FileStore::kKindSharedFile : FileStore::kKindPicture, oldName,
        u'/' + relativeUrl, staged.fileSize, sender, !sharedFile || form.Field("alluser") == QLatin1String("1"), owner);
    if (fileId <= 0)
        return answer(500, kRefused);
    answer(200, QStringLiteral("%1|%2|").arg(relativeUrl).arg(fileId).toUtf8());
}

QString UploadService::DocumentFolder(qint64 meetingId, qint64 documentId)
{
    return QStringLiteral("uploads/%1/doc%2").arg(meetingId).arg(documentId);
}

UploadService::StagedFile::~StagedFile()
{
    // Mostly on the event loop (a refused upload): its blocks are freed apart.
    if (!m_path.isEmpty())
        FileRemover::Remove(m_path);
}

bool UploadService::StagedFile::MoveTo(const QString& target)
{
    if (!MoveInto(m_path, target))
        return false;
    m_path.clear();
    return true;
}

void UploadService::Convert(StagedFile& file, qint64 meetingId, const QString& oldName, const QString& sender, Answer answer)
{
    // The file and its pages wait in a folder of their own outside the
    // download folder, so that nothing of a failed conversion is ever served.
    const QString stagingRoot = QDir(m_options.dataDir).absoluteFilePath(QStringLiteral("convert"));
    QDir().mkpath(stagingRoot);
    auto staging = std::make_shared<QTemporaryDir>(stagingRoot + QStringLiteral("/job-XXXXXX"));
    const QString input = staging->isValid() ? staging->filePath(QStringLiteral("upload")) : QString();
    const QString pages = staging->isValid() ? staging->filePath(QStringLiteral("pages")) : QString();
    if (input.isEmpty() || !file.MoveTo(input) || !QDir().mkpath(pages)) {
        qWarning("meetingd: upload: no room to convert \"%s\" in %s", qPrintable(oldName), qPrintable(m_options.dataDir));
        return answer(500, kRefused);
    }
    m_conversions->Add(input, oldName, pages,
        [this, staging, pages, meetingId, oldName, sender, answer = std::move(answer)](
            int pageCount, DocumentConverter::Failure failure, const QString& detail) {
            if (failure != DocumentConverter::Failure::None) {
                qWarning("meetingd: upload: converting \"%s\" failed: %s (%s)", qPrintable(oldName),
                    DocumentConverter::FailureText(failure), qPrintable(detail));
                return answer(StatusOfFailure(failure), kRefused);
            }
            const qint64 documentId = m_files.AddDocument(meetingId, oldName, FileStore::Extension(oldName), pageCount, QString(), sender);
            const QString folder = DocumentFolder(meetingId, documentId);
            const QString target = UploadsRoot(m_options.dataDir) + u'/' + folder.mid(8);
            if (documentId <= 0 || !QDir().mkpath(QFileInfo(target).absolutePath()) || !QDir().rename(pages, target)
                || !m_files.SetNewFileName(documentId, folder)) {
                qWarning("meetingd: upload: the pages of \"%s\" could not be kept in %s", qPrintable(oldName), qPrintable(target));
                if (documentId > 0)
                    m_files.RemoveDocument(documentId);
                QDir(target).removeRecursively();
                return answer(500, kRefused);
            }
            answer(200, QStringLiteral("%1|%2|%3|0|").arg(folder).arg(pageCount).arg(documentId).toUtf8());
        });
}

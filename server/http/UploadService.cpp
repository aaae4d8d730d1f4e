#include "UploadService.h"

#include "MultipartForm.h"
#include "ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

constexpr char kRefused[] = "false";
constexpr int kMaxSenderChars = 100;
constexpr int kMaxPageCount = 10000;

QByteArray Refuse(int status, int* httpStatus)
{
    *httpStatus = status;
    return kRefused;
}

QString RandomPrefix()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(data) == data.size() && file.commit();
}

} // namespace

UploadService::UploadService(ServerDatabase& database, const ServerOptions& options)
    : m_options(options)
    , m_meetings(database)
    , m_files(database)
{
}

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

QByteArray UploadService::Handle(const QByteArray& contentType, const QByteArray& body, int* httpStatus)
{
    *httpStatus = 200;
    if (body.size() > m_options.maxUploadBytes)
        return Refuse(413, httpStatus);
    MultipartForm form;
    QString error;
    if (!form.Parse(contentType, body, &error) || !form.HasFile())
        return Refuse(400, httpStatus);
    bool ok = false;
    const qint64 meetingId = form.Field("meetingid").trimmed().toLongLong(&ok);
    if (!ok || meetingId <= 0 || !m_meetings.Exists(meetingId))
        return Refuse(404, httpStatus);
    return Store(form, meetingId, httpStatus);
}

QByteArray UploadService::HandleFile(const QByteArray& contentType, const QString& bodyPath, int* httpStatus)
{
    QFile file(bodyPath);
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(500, httpStatus);
    if (file.size() > m_options.maxUploadBytes)
        return Refuse(413, httpStatus);
    if (file.size() == 0)
        return Handle(contentType, QByteArray(), httpStatus);
    uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return Refuse(500, httpStatus);
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    const QByteArray reply = Handle(contentType, body, httpStatus);
    file.unmap(mapped);
    return reply;
}

QByteArray UploadService::Store(const MultipartForm& form, qint64 meetingId, int* httpStatus)
{
    const QString sender = form.Field("sender").left(kMaxSenderChars);
    const QString oldName = SafeBaseName(form.Field("fileOldname").isEmpty() ? form.FileName() : form.Field("fileOldname"), NameUse::Display);
    const QString meetingFolder = QString::number(meetingId);
    const QString root = UploadsRoot(m_options.dataDir);

    if (form.Field("isConversionDone") == QLatin1String("1")) {
        // A converted page: pages of one document share its converted name.
        const QString convertedName = SafeBaseName(form.Field("convertedName"), NameUse::Stored);
        const int pageCount = qBound(1, form.Field("pageCount").toInt(), kMaxPageCount);
        const bool last = form.Field("writeDB") == QLatin1String("1");
        const qint64 documentId = m_files.ConvertedDocument(meetingId, oldName, convertedName, pageCount, sender, last);
        const QString pageName = SafeBaseName(form.FileName(), NameUse::Stored);
        if (documentId <= 0
            || !WriteFile(root + QStringLiteral("/%1/doc%2/%3").arg(meetingFolder).arg(documentId).arg(pageName), form.FileData()))
            return Refuse(500, httpStatus);
        return QStringLiteral("%1|%2|%3|0|").arg(convertedName).arg(pageCount).arg(documentId).toUtf8();
    }

    const QString storedName = RandomPrefix() + u'_' + SafeBaseName(oldName, NameUse::Stored);
    const QString relativeUrl = QStringLiteral("uploads/%1/%2").arg(meetingFolder, storedName);
    if (!WriteFile(root + u'/' + meetingFolder + u'/' + storedName, form.FileData()))
        return Refuse(500, httpStatus);

    const QString conversion = form.Field("conversion");
    if (conversion == QLatin1String("1")) {
        const qint64 documentId = m_files.AddDocument(meetingId, oldName, FileStore::Extension(oldName), 1, storedName, sender);
        if (documentId <= 0)
            return Refuse(500, httpStatus);
        return QStringLiteral("%1|1|%2|0|").arg(storedName).arg(documentId).toUtf8();
    }
    const bool sharedFile = conversion == QLatin1String("0");
    const qint64 fileId = m_files.AddFile(meetingId, sharedFile ? FileStore::kKindSharedFile : FileStore::kKindPicture, oldName,
        u'/' + relativeUrl, form.FileData().size(), sender, !sharedFile || form.Field("alluser") == QLatin1String("1"));
    if (fileId <= 0)
        return Refuse(500, httpStatus);
    return QStringLiteral("%1|%2|").arg(relativeUrl).arg(fileId).toUtf8();
}

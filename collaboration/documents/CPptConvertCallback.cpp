/*
 * Turns the converter's events for one job into uploads and window messages. A slide passes
 * through three events: progress sets the slide number, the start of writing sets the file path,
 * and the finish renames the file and posts picture and movie under one transfer id. Finished
 * uploads come back through a signal, are matched by that id and counted; two per slide complete
 * the job. The first failure or the completion sets m_ended, after which later events post no
 * further outcome. Methods ending in Locked, and also Fields and Upload, expect the caller to hold
 * m_mutex.
 */
#include "CPptConvertCallback.h"

#include "CPptConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

const QLoggingCategory& Log()
{
    // The warning threshold keeps the qCDebug lines silent until logging rules turn them on.
    static const QLoggingCategory category("tessaly.pptconvert", QtWarningMsg);
    return category;
}

// Shared by all callbacks and atomic, so two jobs never draw the same id even if their uploads
// overlap.
std::atomic<int> g_nextPageTransferId{CPptConvertCallback::kFirstPageTransferId};

// Frees the heap string a message carries; it must match the type passed as LPARAM, just as
// ReleaseRecord must for the failure record.
void ReleaseString(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<std::string*>(lParam);
}

void ReleaseRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<AMFVariant*>(lParam);
}

// An empty reply counts as failed, and so does any text beginning with "false", whatever follows
// it.
bool IsFailedReply(const std::string& reply)
{
    return reply.empty() || reply.compare(0, 5, "false") == 0;
}

} // namespace

std::unique_ptr<CPptConvertCallback> CPptConvertCallback::Create(HWND notify, std::unique_ptr<CPptConvertJob> job,
    const QString& baseName, IPptPageUploads& uploads, std::unique_ptr<QTemporaryDir> folder)
{
    std::unique_ptr<CPptConvertCallback> callback(
        new CPptConvertCallback(notify, std::move(job), baseName, uploads, std::move(folder)));
    // Connected only once the object is fully built, because a finish may arrive on another thread
    // right away.
    uploads.UploadFinished().Connect(callback.get(), &CPptConvertCallback::OnUploadFinished);
    return callback;
}

CPptConvertCallback::CPptConvertCallback(HWND notify, std::unique_ptr<CPptConvertJob> job, const QString& baseName,
    IPptPageUploads& uploads, std::unique_ptr<QTemporaryDir> folder)
    : m_notify(notify)
    , m_job(std::move(job))
    , m_folder(std::move(folder))
    , m_uploads(uploads)
    , m_strConvertedName((baseName + QStringLiteral(".swf")).toStdString())
{
    if (m_folder)
        m_strPathPrefix = QDir(m_folder->path()).filePath(baseName);
}

// Disconnecting in the body comes before any member is destroyed, so a late finish never meets a
// dead map or mutex.
CPptConvertCallback::~CPptConvertCallback()
{
    // Waits for an upload finish running on the upload worker's thread.
    DisconnectAll();
}

int CPptConvertCallback::CurrentSlide() const
{
    std::lock_guard lock(m_mutex);
    return m_nCurrent;
}

void CPptConvertCallback::SetRange(int first, int total)
{
    std::lock_guard lock(m_mutex);
    m_nFirst = first;
    m_nTotal = total;
}

void CPptConvertCallback::ReportProgress(int current, int total)
{
    std::lock_guard lock(m_mutex);
    PostProgressLocked(current, total);
}

void CPptConvertCallback::PostProgressLocked(int current, int total)
{
    qCDebug(Log(), "Fire_Progress %d %d!", current, total);
    // Packs both numbers into one LPARAM, 16 bits each: slide 3 of 12 gives 0x3000C. Larger values
    // lose their upper bits.
    if (m_notify && m_job)
        PostMessage(m_notify.data(), WM_PPT_CONVERT_PROGRESS, WPARAM(m_job->m_nJobId),
            LPARAM((int64_t(current & 0xFFFF) << 16) | (total & 0xFFFF)));
}

void CPptConvertCallback::OnSlideProgressChanged(int index, int)
{
    std::lock_guard lock(m_mutex);
    // The index counts from 0 within the run: in a run that starts at slide 4, index 0 is slide 4
    // and index 2 is slide 6.
    m_nCurrent = m_nFirst + index;
    // The presentation's slide count, not the run's.
    PostProgressLocked(m_nCurrent, m_nTotal);
}

void CPptConvertCallback::OnStartSwfWriting(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_strMoviePath = path;
    // Needed only when the job has no folder, since the constructor sets the prefix otherwise. It
    // cuts at the last underscore because the base name may contain underscores itself:
    // "a_b_3.swf" gives "a_b".
    if (m_strPathPrefix.isEmpty())
        m_strPathPrefix = path.left(path.lastIndexOf(u'_'));
}

// Starts from the window's form fields, or from an empty object if they are not one, and sets four
// fields over them, so a field of the same name from the window does not survive.
AMFVariant CPptConvertCallback::Fields(bool writeDB) const
{
    AMFVariant fields = m_job ? m_job->m_params : AMFVariant::MakeObject();
    if (fields.Type() != VT_Object)
        fields = AMFVariant::MakeObject();
    fields["isConversionDone"] = AMFVariant("1");
    fields["convertedName"] = AMFVariant(m_strConvertedName);
    fields["pageCount"] = AMFVariant(m_nTotal);
    fields["writeDB"] = AMFVariant(writeDB ? "1" : "0");
    return fields;
}

bool CPptConvertCallback::Upload(int id, const QString& path, const AMFVariant& fields)
{
    // A missing file is never sent: the server would list a page that is not there.
    if (!QFileInfo(path).isFile() || !m_uploads.PostUpload(id, path, fields))
        return false;
    ++m_nPosted;
    return true;
}

void CPptConvertCallback::OnFinishSwfWriting()
{
    std::lock_guard lock(m_mutex);
    // A finish without a known slide or total cannot be named or counted, and after the end
    // nothing more may go up.
    if (m_nCurrent <= 0 || m_nTotal == 0 || m_ended)
        return;
    const int slide = m_nCurrent;
    const QString picture = m_strPathPrefix + QString::number(slide) + QStringLiteral(".jpg");
    const QString movie = m_strPathPrefix + QString::number(slide) + QStringLiteral(".swf");
    // The page image takes its final name before anything of the slide goes
    // up, so a slide is either sent whole or the job fails.
    QFile::remove(movie);
    // The old target is removed first because QFile::rename does not overwrite. With the prefix
    // "deck", "deck_3.swf" becomes "deck3.swf", next to "deck3.jpg".
    if (m_strMoviePath.isEmpty() || !QFile::rename(m_strMoviePath, movie)) {
        qCDebug(Log(), "Failed to move %s", qUtf8Printable(m_strMoviePath));
        FailLocked();
        return;
    }
    const int id = g_nextPageTransferId++;
    // Both files share this id, and it is recorded before posting so that their finishes can be
    // matched to the slide.
    m_transferSlide[id] = slide;
    // Only the movie of the last slide carries writeDB "1"; with 12 slides that is the last of 24
    // uploads posted.
    if (!Upload(id, picture, Fields(false)) || !Upload(id, movie, Fields(slide == m_nTotal))) {
        FailLocked();
        return;
    }
    // A second finish without a new start then finds no path and fails the job instead of sending
    // a slide twice.
    m_strMoviePath.clear();
    qCDebug(Log(), "SWF file writing finished");
}

void CPptConvertCallback::OnFinishConversion()
{
    qCDebug(Log(), "Conversion finished!");
}

void CPptConvertCallback::OnUploadFinished(int id, std::string reply)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_transferSlide.find(id);
    // The signal reports finishes to every connected callback, so ids of other jobs and other
    // transfers arrive here too and are ignored.
    if (m_ended || found == m_transferSlide.end())
        return;
    const int slide = found->second;
    if (IsFailedReply(reply)) {
        FailLocked();
        return;
    }
    ++m_nFinished;
    // The second finish means both files are up, so the local copies and the bookkeeping can go.
    // The files must stay until then, as the other upload may still be reading its own.
    if (++m_slideMarks[slide] >= 2) {
        QFile::remove(m_strPathPrefix + QString::number(slide) + QStringLiteral(".swf"));
        QFile::remove(m_strPathPrefix + QString::number(slide) + QStringLiteral(".jpg"));
        m_slideMarks.erase(slide);
        m_transferSlide.erase(found);
    }
    qCDebug(Log(), "Fire_SlideUploaded %d", slide);
    if (m_notify) {
        auto copy = std::make_unique<std::string>(reply);
        // The pointer is released only when the post succeeds; otherwise the unique_ptr frees the
        // string here.
        if (PostMessage(m_notify.data(), WM_PPT_SLIDE_UPLOADED, WPARAM(slide), reinterpret_cast<LPARAM>(copy.get()),
                &ReleaseString))
            copy.release();
    }
    // A job of 3 slides completes on its sixth successful finish, and that last reply goes into
    // the completion message.
    if (m_nFinished == 2 * m_nTotal)
        CompleteLocked(reply);
}

void CPptConvertCallback::CompleteLocked(const std::string& reply)
{
    qCDebug(Log(), "Fire_Complete!");
    m_ended = true;
    m_slideMarks.clear();
    if (m_notify && m_job) {
        auto copy = std::make_unique<std::string>(reply);
        if (PostMessage(m_notify.data(), WM_PPT_CONVERT_COMPLETE, WPARAM(m_job->m_nJobId),
                reinterpret_cast<LPARAM>(copy.get()), &ReleaseString))
            copy.release();
    }
}

void CPptConvertCallback::Fail()
{
    std::lock_guard lock(m_mutex);
    FailLocked();
}

void CPptConvertCallback::FailLocked()
{
    // Keeps the outcome single: several failing uploads, or a failure after completion, post no
    // second message.
    if (m_ended)
        return;
    qCDebug(Log(), "Fire_Failed!");
    m_ended = true;
    m_slideMarks.clear();
    if (m_notify && m_job) {
        auto record = std::make_unique<AMFVariant>(m_job->ToRecord());
        if (PostMessage(m_notify.data(), WM_PPT_CONVERT_FAILED, WPARAM(m_job->m_nJobId),
                reinterpret_cast<LPARAM>(record.get()), &ReleaseRecord))
            record.release();
    }
}

void CPptConvertCallback::GenerationDone()
{
    std::lock_guard lock(m_mutex);
    // Fewer than two posted files per slide means the finish count can never reach its target, so
    // the job would otherwise stay open forever.
    if (m_nPosted < 2 * m_nTotal)
        FailLocked();
}

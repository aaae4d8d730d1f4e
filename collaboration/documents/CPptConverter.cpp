/*
 * Runs queued presentation conversions one at a time on a worker thread. AddJob queues and
 * signals, Run takes the job out, and Convert asks the user, saves all pictures, then generates
 * page images while a CPptConvertCallback uploads them. Callbacks outlive Convert because their
 * uploads finish later; Reap destroys the ended ones before the next job and all of them on Stop.
 * m_mutex guards the queue, window, question, callbacks and active converter, and it is released
 * during the long work so that AddJob and Stop can get in.
 */
#include "CPptConverter.h"

#include "CHttpTransferPageUploads.h"
#include "CPptConvertCallback.h"
#include "CPptConvertSink.h"
#include "PresentationConverter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <chrono>

namespace {

const QLoggingCategory& Log()
{
    static const QLoggingCategory category("tessaly.pptconvert", QtWarningMsg);
    return category;
}

std::mutex g_instanceMutex;
std::unique_ptr<CPptConverter> g_instance;

// The answer to the question, shared by the worker that waits and the
// window's thread that asks; either may go first.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool answered = false;
    bool yes = false;
    // Set by the worker when it gives up waiting; a question that has not been asked by then is
    // skipped.
    bool abandoned = false;
};

uint32_t TickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

CPptConverter* CPptConverter::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<CPptConverter>();
    return g_instance.get();
}

void CPptConverter::DestroyInstance()
{
    // Declared outside the inner block so that the destructor, which joins the worker, runs after
    // g_instanceMutex is released.
    std::unique_ptr<CPptConverter> instance;
    {
        std::lock_guard lock(g_instanceMutex);
        instance = std::move(g_instance);
    }
}

CPptConverter::CPptConverter()
    : CPptConverter(
        [](QString* why) -> std::unique_ptr<IPresentationConverter> {
            return PresentationConverter::Create(PresentationConverter::Options(), why);
        },
        nullptr)
{
}

// Uploads passed in are borrowed and must outlive this object; null makes it create and own the
// default ones.
CPptConverter::CPptConverter(Factory factory, IPptPageUploads* uploads)
    : m_factory(std::move(factory))
    , m_uploads(uploads)
{
    if (!m_uploads) {
        m_ownUploads = std::make_unique<CHttpTransferPageUploads>();
        m_uploads = m_ownUploads.get();
    }
    // Started last, because the worker uses the other members at once.
    m_thread = std::thread([this] { ThreadProc(); });
}

CPptConverter::~CPptConverter()
{
    Stop();
}

// The order matters: raise the flag, abort and wake the worker, join it, and only then destroy
// callbacks, since the worker may be using one until it ends. A second call, such as the
// destructor's after an explicit Stop, finds nothing left to join. It must not run on the worker
// thread, which cannot join itself.
void CPptConverter::Stop()
{
    m_stop = true;
    {
        // Taking the lock also makes sure the worker is not between testing its condition and
        // going to sleep, where it would miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_signalled = true;
        // A running conversion's programs end now instead of at their time-out.
        if (m_active)
            m_active->Abort();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    Reap(true);
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void CPptConverter::SetNotifyWindow(HWND window)
{
    std::lock_guard lock(m_mutex);
    m_notify = window;
}

void CPptConverter::SetQuestion(Question question)
{
    std::lock_guard lock(m_mutex);
    m_question = std::move(question);
}

bool CPptConverter::AddJob(int jobId, const QString& path, const AMFVariant& fields)
{
    {
        std::lock_guard lock(m_mutex);
        // Also refuses jobs once Stop has begun, because no worker would take them.
        if (!m_notify || m_stop)
            return false;
        auto job = std::make_unique<CPptConvertJob>();
        job->m_nJobId = jobId;
        job->m_strPath = path;
        job->m_params = fields;
        m_queue.push_back(std::move(job));
        m_signalled = true;
    }
    m_wake.notify_one();
    return true;
}

// The tick count helps tell apart names made within the same second; 123456 is written as
// 0001E240. The name itself contains underscores.
QString CPptConverter::MakeTimestampName()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate date = now.date();
    const QTime time = now.time();
    const QString name = QString::asprintf("%04d%02d%02d_%02d%02d%02d_%08X", date.year(), date.month(), date.day(),
        time.hour(), time.minute(), time.second(), TickCount());
    qCDebug(Log()) << "time stamp name" << name;
    return name;
}

QString CPptConverter::GetTempDir()
{
    QString folder = QDir::tempPath().left(512);
    // Trailing slashes go because the caller appends its own: "/tmp//" becomes "/tmp", while a
    // lone "/" stays.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    qCDebug(Log()) << "temporary folder" << folder;
    return folder;
}

void CPptConverter::ThreadProc()
{
    Run();
}

void CPptConverter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_signalled || m_stop; });
        // Cleared before draining, under the lock: a job added while one converts is either found
        // by the inner loop or sets the flag again.
        m_signalled = false;
        // One signal drains the queue; a failed job never stops the ones behind it.
        for (;;) {
            if (m_stop)
                return;
            if (m_queue.empty())
                break;
            std::unique_ptr<CPptConvertJob> job = std::move(m_queue.front());
            m_queue.pop_front();
            // Reap and Convert take m_mutex themselves, so holding it here would deadlock.
            lock.unlock();
            Reap(false);
            Convert(std::move(job));
            lock.lock();
        }
    }
}

// Callbacks that have not ended stay, since their uploads still have to be counted, unless
// everything is to go.
void CPptConverter::Reap(bool all)
{
    std::vector<std::unique_ptr<CPptConvertCallback>> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_callbacks.begin(); it != m_callbacks.end();) {
            if (all || (*it)->IsEnded()) {
                ended.push_back(std::move(*it));
                it = m_callbacks.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Destroyed outside the lock: each waits for an upload finish that may be running.
}

bool CPptConverter::Ask(HWND window)
{
    Question question;
    {
        std::lock_guard lock(m_mutex);
        // Works on a copy, so SetQuestion can replace the question while this one is being asked.
        question = m_question;
    }
    if (!question || !window)
        return false;
    // Shared ownership lets the queued call run safely after the worker has given up and left this
    // method.
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        window,
        [answer, question] {
            {
                std::lock_guard lock(answer->mutex);
                if (answer->abandoned)
                    return;
            }
            // Asked without the lock, because the answer may take long and the worker needs the
            // lock to notice a stop meanwhile.
            const bool yes = question();
            std::lock_guard lock(answer->mutex);
            answer->answered = true;
            answer->yes = yes;
            answer->ready.notify_all();
        },
        Qt::QueuedConnection);
    // Waits like a sent message, but Stop and a closed window end the wait:
    // the window's thread may itself be waiting for this worker.
    const QPointer<QObject> target(window);
    std::unique_lock lock(answer->mutex);
    while (!answer->answered) {
        if (m_stop || !target) {
            answer->abandoned = true;
            return false;
        }
        // Neither Stop nor a closing window signals this condition, so the wait wakes every 50 ms
        // to look for them.
        answer->ready.wait_for(lock, std::chrono::milliseconds(50));
    }
    return answer->yes;
}

void CPptConverter::Convert(std::unique_ptr<CPptConvertJob> job)
{
    HWND window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_notify.data();
    }
    // The path, and further down the folder's path, are copied first because the job and folder
    // are moved into the callback.
    const QString path = job->m_strPath;
    const QString base = MakeTimestampName();
    auto folder = std::make_unique<QTemporaryDir>(GetTempDir() + QStringLiteral("/presentation-XXXXXX"));
    const bool folderMade = folder->isValid();
    const QString dir = folder->path();
    std::unique_ptr<CPptConvertCallback> owned =
        CPptConvertCallback::Create(window, std::move(job), base, *m_uploads, folderMade ? std::move(folder) : nullptr);
    // This pointer stays valid throughout: only the worker reaps between jobs, and Stop reaps
    // after joining the worker.
    CPptConvertCallback* callback = owned.get();
    {
        std::lock_guard lock(m_mutex);
        m_callbacks.push_back(std::move(owned));
    }
    if (!folderMade) {
        qCDebug(Log()) << "no temporary folder for the conversion";
        callback->Fail();
        return;
    }
    QString why;
    std::unique_ptr<IPresentationConverter> converter = m_factory ? m_factory(&why) : nullptr;
    if (!converter) {
        qCWarning(Log()).noquote() << "presentations are not converted here:" << why;
        callback->Fail();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Published and checked against m_stop under one lock: either Stop sees the converter and
        // aborts it, or the flag is seen here.
        m_active = converter.get();
        if (m_stop)
            converter->Abort();
    }
    // Clears m_active on every return from here on. Declared after the converter, it is destroyed
    // first, so Stop never aborts a converter that is gone.
    struct ActiveClear {
        CPptConverter* owner;
        ~ActiveClear()
        {
            std::lock_guard lock(owner->m_mutex);
            owner->m_active = nullptr;
        }
    } activeClear{this};

    // Asked only after a converter could be made, so nobody is offered a conversion that cannot
    // start.
    if (!Ask(window)) {
        callback->Fail();
        return;
    }
    callback->ReportProgress(0, 1);
    std::unique_ptr<CPptConvertSink> sink = CPptConvertSink::CreateInstance();
    sink->SetCallback(callback);
    converter->SetListener(sink.get());
    auto fail = [&](const QString& reason) {
        qCDebug(Log()).noquote() << reason;
        // The sink is destroyed before the converter, so the converter must let go of it first.
        converter->SetListener(nullptr);
        callback->Fail();
    };
    if (!converter->OpenPresentation(path))
        return fail(converter->LastErrorDescription());
    const int count = converter->SlideCount();
    if (count <= 0)
        return fail(QStringLiteral("the presentation has no slides"));
    const QString prefix = QDir(dir).filePath(base);
    // All pictures come before any page image, because each slide's picture is uploaded with its
    // movie and also replaces a movie that fails.
    for (int slide = 1; slide <= count; ++slide) {
        if (!converter->SaveImage(slide, prefix + QString::number(slide) + QStringLiteral(".jpg"), converter->SlideWidth(),
                converter->SlideHeight(), 100))
            return fail(converter->LastErrorDescription());
    }
    // Each pass generates the rest of the slides. With 5 slides and a stop at slide 3, the first
    // pass asks for "1-5", slide 3 goes up as its picture, and the next pass asks for "4-5".
    for (int first = 1;;) {
        if (m_stop)
            return fail(QStringLiteral("stopped"));
        callback->SetRange(first, count);
        if (converter->GenerateStandaloneSlides(dir, base + u'_', QStringLiteral("%1-%2").arg(first).arg(count)))
            break;
        qCDebug(Log()).noquote() << converter->LastErrorDescription();
        if (m_stop || callback->IsEnded())
            return fail(QStringLiteral("stopped"));
        // The slide the run stopped at goes up as its picture instead, and
        // the run goes on after it.
        const int failing = std::clamp(callback->CurrentSlide(), first, count);
        const QString picture = prefix + QString::number(failing) + QStringLiteral(".jpg");
        const QString movie = QDir(dir).filePath(base + u'_' + QString::number(failing) + QStringLiteral(".swf"));
        if (!QFile::copy(picture, movie))
            return fail(QStringLiteral("Failed to copy file %1").arg(picture));
        // Replays the events of a one-slide run: progress sets the slide number, the start sets
        // the path, and the finish renames and uploads.
        callback->SetRange(failing, count);
        callback->OnSlideProgressChanged(0, 1);
        callback->OnStartSwfWriting(movie);
        callback->OnFinishSwfWriting();
        if (failing >= count)
            break;
        first = failing + 1;
    }
    converter->SetListener(nullptr);
    // This only checks that everything was posted; completion itself comes later from the upload
    // finishes.
    callback->GenerationDone();
}

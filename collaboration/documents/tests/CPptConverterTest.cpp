// The conversion queue and one job's page uploads, over a scripted converter
// and a recording upload worker, so each failure can be placed where it hurts.

#include "CPptConvertCallback.h"
#include "CPptConverter.h"
#include "IPptPageUploads.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

// Runs the conversion queue with a fake converter that writes short text files and a fake upload
// worker that records each post. Jobs run on a thread of the queue's own, and their results come
// back as window messages that arrive only while the test runs the event loop. A typical test adds
// jobs, waits until the expected uploads are posted, finishes them with a chosen reply, and waits
// for the message that ends each job. Uploads never finish by themselves, so a test can hold a job
// between its last post and its end. The application object is made once and kept for the whole
// process.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "collaboration_documents_convert_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return app;
}

// A file that cannot be opened reads as empty, so a missing page would show up as empty content in
// the recorded upload.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, which only compiles in a function returning
// void.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// What one scripted presentation does.
struct Script {
    int slides = 3;
    std::set<int> failingSlides; // generation stops at these (once each)
    bool blockOpen = false;      // opening waits for Abort
    int unwrittenSlide = 0;      // reported as written, but its file never appears
};

// State the fakes and the test look at from different threads. It lives outside the converter
// because the queue owns and destroys each FakeConverter, while the test still needs the ranges
// afterwards.
struct Shared {
    std::mutex mutex;
    std::condition_variable aborted;
    bool abort = false;
    std::vector<QString> ranges; // every generation run's range
};

class FakeConverter : public IPresentationConverter
{
public:
    FakeConverter(Script script, Shared& shared) : m_script(std::move(script)), m_shared(shared) {}
    void SetListener(IPresentationEvents* listener) override { m_listener = listener; }
    bool OpenPresentation(const QString&) override
    {
        if (!m_script.blockOpen)
            return true;
        std::unique_lock lock(m_shared.mutex);
        // The predicate covers an Abort that came before the wait began, which a bare wait would
        // miss. Opening then reports failure, as no presentation was opened.
        m_shared.aborted.wait(lock, [&] { return m_shared.abort; });
        return false;
    }
    QString LastErrorDescription() const override { return QStringLiteral("scripted failure"); }
    int SlideCount() const override { return m_script.slides; }
    int SlideWidth() const override { return 640; }
    int SlideHeight() const override { return 480; }
    bool SaveImage(int slide, const QString& path, int, int, int) override
    {
        // The text names both the kind and the slide, so the recorded contents alone show what was
        // sent for which slide and in what order.
        Write(path, "picture " + QByteArray::number(slide));
        return true;
    }
    bool GenerateStandaloneSlides(const QString& folder, const QString& prefix, const QString& range) override
    {
        {
            // The lock covers only the shared list. The listener calls below run without it, so
            // they cannot block an Abort from another thread.
            std::lock_guard lock(m_shared.mutex);
            m_shared.ranges.push_back(range);
        }
        // The range is "first-last" with slides counted from 1, so "4-5" gives 4 and 5.
        const int first = range.section(u'-', 0, 0).toInt();
        const int last = range.section(u'-', 1, 1).toInt();
        for (int slide = first; slide <= last; ++slide) {
            // Progress counts within this run, not the whole presentation: for "4-5" slide 4 is
            // reported as 0 of 2.
            if (m_listener)
                m_listener->OnSlideProgressChanged(slide - first, last - first + 1);
            // erase returns 1 only while the slide is still in the set, so each listed slide fails
            // once. The failure comes after the slide's progress event but before any event about
            // its file.
            if (m_script.failingSlides.erase(slide))
                return false;
            const QString path = QDir(folder).filePath(prefix + QString::number(slide) + QStringLiteral(".swf"));
            if (m_listener)
                m_listener->OnStartSwfWriting(path);
            // The start and finish events are sent even for the unwritten slide, so the listener
            // can learn of the missing file only from the disk.
            if (slide != m_script.unwrittenSlide)
                Write(path, "movie " + QByteArray::number(slide));
            if (m_listener)
                m_listener->OnFinishSwfWriting();
        }
        return true;
    }
    void Abort() override
    {
        // Called from another thread than the one waiting in OpenPresentation. Setting the flag
        // under the same mutex keeps the wake-up from falling between that thread's check and its
        // wait.
        std::lock_guard lock(m_shared.mutex);
        m_shared.abort = true;
        m_shared.aborted.notify_all();
    }

private:
    Script m_script;
    Shared& m_shared;
    IPresentationEvents* m_listener = nullptr;
};

struct Upload {
    int id;
    QByteArray content;
    std::string writeDB;
    QString path;
};

class FakeUploads : public IPptPageUploads
{
public:
    bool PostUpload(int id, const QString& path, const AMFVariant& fields) override
    {
        std::lock_guard lock(m_mutex);
        // The content is read now, while the file is still there: a page's file is removed once it
        // has been sent.
        m_posted.push_back({id, Read(path), fields["writeDB"].AsString(), path});
        return true;
    }
    CSignal2<int, std::string>& UploadFinished() override { return m_finished; }
    std::vector<Upload> Posted()
    {
        // Returns a copy, so a test can walk the list while the conversion thread goes on posting.
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    // Finishes every posted upload in order, from a thread of its own as
    // the upload worker does.
    void FinishAll(const std::string& reply, size_t from = 0)
    {
        // Works on a snapshot and emits without holding the mutex, so a handler that posts another
        // upload would not deadlock.
        const std::vector<Upload> posted = Posted();
        std::thread worker([&] {
            for (size_t i = from; i < posted.size(); ++i)
                m_finished.Emit(posted[i].id, reply);
        });
        // After the join every Emit has returned, but the messages they led to still wait for the
        // event loop; tests follow this with WaitFor or processEvents.
        worker.join();
    }

private:
    std::mutex m_mutex;
    std::vector<Upload> m_posted;
    CSignal2<int, std::string> m_finished;
};

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
};

class Window
{
public:
    // Stands in for the program's window and takes over what the messages carry: complete and
    // slide-uploaded bring a heap std::string in lParam, failed brings a heap AMFVariant. Each is
    // wrapped at once, so it is freed here exactly once, and a null pointer gives an empty text.
    Window()
        : m_window([this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            std::string text;
            if (message == WM_PPT_CONVERT_COMPLETE || message == WM_PPT_SLIDE_UPLOADED) {
                const std::unique_ptr<std::string> reply(reinterpret_cast<std::string*>(l));
                text = reply ? *reply : std::string();
            } else if (message == WM_PPT_CONVERT_FAILED) {
                const std::unique_ptr<AMFVariant> record(reinterpret_cast<AMFVariant*>(l));
                text = record ? (*record)["path"].AsString() : std::string();
            }
            // Only a progress message carries a plain number in lParam. For the others the object
            // is about to be freed, so 0 is stored instead of a dangling pointer.
            m_messages.push_back({message, w, message == WM_PPT_CONVERT_PROGRESS ? l : 0, text});
            return 0;
        })
    {
    }
    QObject* Handle() { return &m_window; }
    std::vector<Message> Of(UINT message) const
    {
        std::vector<Message> result;
        for (const Message& m : m_messages) {
            if (m.message == message)
                result.push_back(m);
        }
        return result;
    }
    // Runs the event loop until `done` holds or five seconds passed.
    bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        // One more pass after the condition holds delivers what is already queued, so an unwanted
        // second message is counted. The condition is evaluated several times and must have no
        // side effects.
        QCoreApplication::processEvents();
        return done();
    }
    // Counts complete and failed together; a job should add exactly one, so 2 means that two jobs
    // have ended.
    size_t Ends() const { return Of(WM_PPT_CONVERT_COMPLETE).size() + Of(WM_PPT_CONVERT_FAILED).size(); }

private:
    CMessageWindow m_window;
    std::vector<Message> m_messages;
};

class PptConvertQueue : public ::testing::Test
{
protected:
    void SetUp() override { App(); }

    // Scripts are handed out in the order converters are made, one per call of the factory; calls
    // beyond the list get the default three-slide script. With kitMissingFirst the first call
    // yields no converter, only a reason.
    std::unique_ptr<CPptConverter> Make(std::vector<Script> scripts, bool yes = true, bool kitMissingFirst = false)
    {
        // Kept in a member because the factory runs later, when this call's argument is gone.
        m_scripts = std::move(scripts);
        auto converter = std::make_unique<CPptConverter>(
            [this, kitMissingFirst](QString* why) -> std::unique_ptr<IPresentationConverter> {
                const int made = m_made++;
                if (kitMissingFirst && made == 0) {
                    *why = QStringLiteral("LibreOffice (soffice) is not installed");
                    return nullptr;
                }
                const Script script = made < int(m_scripts.size()) ? m_scripts[made] : Script();
                return std::make_unique<FakeConverter>(script, m_shared);
            },
            &m_uploads);
        // The window and the answer are set before the caller can add a job, so no job runs
        // without them.
        converter->SetNotifyWindow(m_window.Handle());
        converter->SetQuestion([yes] { return yes; });
        return converter;
    }

    std::vector<Script> m_scripts;
    std::atomic<int> m_made{0};
    Shared m_shared;
    FakeUploads m_uploads;
    Window m_window;
};

// Which content went up for each slide, in order: two uploads per slide.
std::vector<std::string> Contents(const std::vector<Upload>& uploads)
{
    std::vector<std::string> result;
    for (const Upload& upload : uploads)
        result.push_back(upload.content.toStdString());
    return result;
}

TEST_F(PptConvertQueue, GenerationFailuresSendTheSlidesPictureInsteadAndGoOnAfterIt)
{
    struct Case {
        const char* name;
        Script script;
        std::vector<std::string> ranges;
        std::vector<std::string> contents;
    };
    // Each slide sends two files, normally its picture and its movie. When slide 3 of 5 fails, its
    // picture goes up twice and a new run starts at "4-5"; when the last slide fails, nothing is
    // left and there is no further run.
    const Case cases[] = {
        {"middle slide fails", {5, {3}, false}, {"1-5", "4-5"},
            {"picture 1", "movie 1", "picture 2", "movie 2", "picture 3", "picture 3", "picture 4", "movie 4", "picture 5",
                "movie 5"}},
        {"last slide fails", {3, {3}, false}, {"1-3"},
            {"picture 1", "movie 1", "picture 2", "movie 2", "picture 3", "picture 3"}},
        {"every slide fails", {2, {1, 2}, false}, {"1-2", "2-2"}, {"picture 1", "picture 1", "picture 2", "picture 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUploads uploads;
        Window window;
        // Declared before the converter, as are the uploads and the window: locals are destroyed
        // in reverse, so the converter goes first, while everything it refers to still exists.
        Shared shared;
        const Script script = c.script;
        CPptConverter converter([&](QString*) { return std::make_unique<FakeConverter>(script, shared); }, &uploads);
        converter.SetNotifyWindow(window.Handle());
        converter.SetQuestion([] { return true; });
        ASSERT_TRUE(converter.AddJob(7, QStringLiteral("/talks/deck.pptx"), AMFVariant::MakeObject()));
        // Nothing is finished yet, so the job cannot end here, and the ranges can be read once the
        // last page has been posted.
        ASSERT_TRUE(window.WaitFor([&] { return uploads.Posted().size() == c.contents.size(); }));
        std::vector<std::string> ranges;
        for (const QString& range : shared.ranges)
            ranges.push_back(range.toStdString());
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(Contents(uploads.Posted()), c.contents);
        uploads.FinishAll("uploads/1001/doc9|5|9|0|deck.pptx|");
        ASSERT_TRUE(window.WaitFor([&] { return window.Ends() == 1; }));
        EXPECT_EQ(window.Of(WM_PPT_CONVERT_COMPLETE).size(), 1u);
    }
}

TEST_F(PptConvertQueue, AThreeSlideJobReportsUploadsAndCompletesOnce)
{
    auto converter = Make({Script{3, {}, false}});
    ASSERT_TRUE(converter->AddJob(5, QStringLiteral("/talks/deck.pptx"), AMFVariant::MakeObject()));
    // Three slides with two uploads each make six.
    ASSERT_TRUE(m_window.WaitFor([&] { return m_uploads.Posted().size() == 6; }));

    const std::vector<Upload> posted = m_uploads.Posted();
    // Both uploads of a slide share an id of their own; slides differ, and
    // none of them is a slide number the program's transfers could use.
    for (size_t i = 0; i < posted.size(); i += 2) {
        EXPECT_EQ(posted[i].id, posted[i + 1].id);
        EXPECT_GE(posted[i].id, CPptConvertCallback::kFirstPageTransferId);
        if (i > 0)
            EXPECT_NE(posted[i].id, posted[i - 1].id);
    }
    std::vector<std::string> writeDB;
    for (const Upload& upload : posted)
        writeDB.push_back(upload.writeDB);
    // Only the very last upload of the job carries "1"; the five before it carry "0".
    EXPECT_EQ(writeDB, (std::vector<std::string>{"0", "0", "0", "0", "0", "1"}));

    // An unknown id changes nothing.
    std::thread([&] { m_uploads.UploadFinished().Emit(3, "x|3|9|0|deck.pptx|"); }).join();
    std::thread([&] { m_uploads.UploadFinished().Emit(0, "x|3|9|0|deck.pptx|"); }).join();
    m_uploads.FinishAll("uploads/1001/doc9|3|9|0|deck.pptx|");
    ASSERT_TRUE(m_window.WaitFor([&] { return m_window.Ends() == 1; }));

    std::vector<std::pair<int, int>> progress;
    // lParam packs two numbers, pages done in the high 16 bits and the total in the low 16:
    // 0x00020003 reads as 2 of 3.
    for (const Message& m : m_window.Of(WM_PPT_CONVERT_PROGRESS))
        progress.push_back({int(m.lParam >> 16), int(m.lParam & 0xFFFF)});
    // The first entry, 0 of 1, is sent before the presentation is open, when the slide count is
    // not yet known. After that there is one message per slide, not per upload.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {2, 3}, {3, 3}}));
    std::vector<WPARAM> slides;
    for (const Message& m : m_window.Of(WM_PPT_SLIDE_UPLOADED))
        slides.push_back(m.wParam);
    // This message comes once per upload, hence each number twice, and carries the slide number,
    // not the transfer id the upload was posted under.
    EXPECT_EQ(slides, (std::vector<WPARAM>{1, 1, 2, 2, 3, 3}));
    ASSERT_EQ(m_window.Of(WM_PPT_CONVERT_COMPLETE).size(), 1u);
    // The end message carries the id given to AddJob, which is how the window tells jobs apart.
    EXPECT_EQ(m_window.Of(WM_PPT_CONVERT_COMPLETE)[0].wParam, 5u);
    EXPECT_TRUE(m_window.Of(WM_PPT_CONVERT_FAILED).empty());
    for (const Upload& upload : posted)
        EXPECT_FALSE(QFileInfo::exists(upload.path)) << "sent and gone: " << upload.path.toStdString();
    // The job's files had a private folder of their own, which goes with the job.
    const QString folder = QFileInfo(posted[0].path).absolutePath();
    EXPECT_NE(folder, CPptConverter::GetTempDir());
    // The base name is a time stamp and eight hex digits; the 1 before ".jpg" is the slide number
    // appended to it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_[0-9A-F]{8}1\\.jpg$"))
                    .match(QFileInfo(posted[0].path).fileName())
                    .hasMatch())
        << posted[0].path.toStdString();
    // Only after Stop is the folder sure to be gone, so the check for it has to come last.
    converter->Stop();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A page image that is not there cannot take its final name: the job fails
// at once, and nothing of that slide or after it goes up.
TEST_F(PptConvertQueue, AMissingPageImageFailsTheJobAndIsNeverSent)
{
    Script script{3, {}, false};
    script.unwrittenSlide = 2;
    auto converter = Make({script});
    ASSERT_TRUE(converter->AddJob(5, QStringLiteral("/talks/deck.pptx"), AMFVariant::MakeObject()));
    ASSERT_TRUE(m_window.WaitFor([&] { return m_window.Ends() == 1; }));
    EXPECT_EQ(m_window.Of(WM_PPT_CONVERT_FAILED).size(), 1u);
    // Slide 1 was already posted when slide 2 turned out to lack its file. The picture of slide 2
    // is held back too, so no half of a slide goes up.
    EXPECT_EQ(Contents(m_uploads.Posted()), (std::vector<std::string>{"picture 1", "movie 1"}));
    // The first slide's uploads finishing later change nothing.
    m_uploads.FinishAll("doc|3|9|0|deck.pptx|");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window.Ends(), 1u);
}

TEST_F(PptConvertQueue, AFailedPageUploadFailsItsJobOnce)
{
    auto converter = Make({Script{2, {}, false}});
    ASSERT_TRUE(converter->AddJob(5, QStringLiteral("/talks/deck.pptx"), AMFVariant::MakeObject()));
    ASSERT_TRUE(m_window.WaitFor([&] { return m_uploads.Posted().size() == 4; }));
    // A reply starting with "false" reports a failed upload. All four uploads fail here, yet the
    // job may send only one failure message.
    m_uploads.FinishAll("false|deck.pptx|");
    ASSERT_TRUE(m_window.WaitFor([&] { return m_window.Ends() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window.Of(WM_PPT_CONVERT_FAILED).size(), 1u);
    // The failure message carries the job's record, and its "path" must still be the full path,
    // not just the file name.
    EXPECT_EQ(m_window.Of(WM_PPT_CONVERT_FAILED)[0].text, "/talks/deck.pptx") << "the window sends it whole";
    EXPECT_TRUE(m_window.Of(WM_PPT_CONVERT_COMPLETE).empty());
}

// Every way a job can fail ends it with one failure message, and the queue
// goes on with the job behind it.
TEST_F(PptConvertQueue, AfterAnyFailureTheNextJobRuns)
{
    struct Case {
        const char* name;
        bool kitMissing;
        bool yes;
    };
    const Case cases[] = {
        {"converter missing", true, true},
        {"user answers no", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUploads uploads;
        Window window;
        Shared shared;
        std::atomic<int> made{0};
        std::atomic<bool> yes{c.yes};
        CPptConverter converter(
            [&](QString* why) -> std::unique_ptr<IPresentationConverter> {
                // The counter moves only in the case with the missing converter, where the first
                // job gets null and the second a working converter.
                if (c.kitMissing && made++ == 0) {
                    *why = QStringLiteral("not installed");
                    return nullptr;
                }
                return std::make_unique<FakeConverter>(Script{1, {}, false}, shared);
            },
            &uploads);
        converter.SetNotifyWindow(window.Handle());
        // exchange returns the old value and leaves true behind, so in the "no" case the first job
        // is refused and the second accepted.
        converter.SetQuestion([&] { return yes.exchange(true); });
        // Both jobs on one signal: the second waits behind the first.
        ASSERT_TRUE(converter.AddJob(1, QStringLiteral("/a.pptx"), AMFVariant::MakeObject()));
        ASSERT_TRUE(converter.AddJob(2, QStringLiteral("/b.pptx"), AMFVariant::MakeObject()));
        // The first job fails before it posts anything, so both uploads belong to the second job's
        // single slide.
        ASSERT_TRUE(window.WaitFor([&] { return uploads.Posted().size() == 2; })) << "the second job ran";
        uploads.FinishAll("doc|1|3|0|b.pptx|");
        ASSERT_TRUE(window.WaitFor([&] { return window.Ends() == 2; }));
        ASSERT_EQ(window.Of(WM_PPT_CONVERT_FAILED).size(), 1u);
        EXPECT_EQ(window.Of(WM_PPT_CONVERT_FAILED)[0].wParam, 1u);
        ASSERT_EQ(window.Of(WM_PPT_CONVERT_COMPLETE).size(), 1u);
        EXPECT_EQ(window.Of(WM_PPT_CONVERT_COMPLETE)[0].wParam, 2u);
    }
}

// A new job does not cut off the uploads of the one before it.
TEST_F(PptConvertQueue, AnOlderJobsUploadsStillCountAfterTheNextJobStarts)
{
    auto converter = Make({Script{1, {}, false}, Script{1, {}, false}});
    ASSERT_TRUE(converter->AddJob(1, QStringLiteral("/a.pptx"), AMFVariant::MakeObject()));
    ASSERT_TRUE(converter->AddJob(2, QStringLiteral("/b.pptx"), AMFVariant::MakeObject()));
    // All four uploads, two per job, are posted before any is finished, so the first job is still
    // waiting for its own while the second has already been converted.
    ASSERT_TRUE(m_window.WaitFor([&] { return m_uploads.Posted().size() == 4; }));
    m_uploads.FinishAll("doc|1|3|0|a.pptx|");
    ASSERT_TRUE(m_window.WaitFor([&] { return m_window.Ends() == 2; }));
    std::vector<WPARAM> completed;
    for (const Message& m : m_window.Of(WM_PPT_CONVERT_COMPLETE))
        completed.push_back(m.wParam);
    // The uploads finish in the order they were posted, so job 1 completes before job 2.
    EXPECT_EQ(completed, (std::vector<WPARAM>{1, 2}));
}

TEST_F(PptConvertQueue, StopEndsALongConversionAtOnce)
{
    auto converter = Make({Script{3, {}, true}});
    ASSERT_TRUE(converter->AddJob(1, QStringLiteral("/a.pptx"), AMFVariant::MakeObject()));
    // The progress message goes out before opening returns, so it proves that the job has started
    // although the scripted open is still blocked.
    ASSERT_TRUE(m_window.WaitFor([&] { return !m_window.Of(WM_PPT_CONVERT_PROGRESS).empty(); })) << "the job is open";
    QElapsedTimer timer;
    timer.start();
    // The open returns only after Abort, so Stop can finish here only by aborting the running
    // conversion; merely waiting for it would hang.
    converter->Stop();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(converter->AddJob(2, QStringLiteral("/b.pptx"), AMFVariant::MakeObject())) << "a stopped queue takes no job";
}

TEST(PptConverterNames, TheBaseNameIsATimeStampAndTheFolderHasNoTrailingSlash)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_[0-9A-F]{8}$")).match(CPptConverter::MakeTimestampName()).hasMatch());
    EXPECT_FALSE(CPptConverter::GetTempDir().endsWith(u'/'));
}

} // namespace

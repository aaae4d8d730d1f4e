/*
 * Runs DocumentConverter and ConversionQueue against real files in a temporary folder and checks
 * the reported outcome together with what lies in the output folder. The fixture's Convert turns
 * the asynchronous Finished signal into a return value by spinning a local event loop, and
 * ExpectPages then inspects the page files. Cases that depend on LibreOffice or pdftoppm are
 * skipped where the program is absent. Time-outs are provoked with small shell scripts that take
 * the place of soffice.
 */
#include "ConversionQueue.h"
#include "DocumentConverter.h"
#include "SampleDocuments.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <signal.h>

namespace {

// The application object is created once and never deleted. QCoreApplication keeps a reference to
// argc and uses argv for its whole life, which is why both are static.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "platform_convert_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Gone, or a zombie waiting for its new parent, within a second.
bool Ended(pid_t pid)
{
    for (int wait = 0; wait < 50; ++wait) {
        // The third field of the stat line is the process state, right after the name in
        // parentheses, as in "1234 (sleep) Z 1". A file that cannot be opened means the process no
        // longer exists.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z "))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// What Convert brings back from the Finished signal. If the signal never came, finished stays
// false and the other members keep their defaults.
struct Outcome {
    bool finished = false;
    int pages = 0;
    DocumentConverter::Failure failure = DocumentConverter::Failure::None;
    QString detail;
};

class DocumentConverterTest : public ::testing::Test {
protected:
    // Processes, timers and event loops in Qt need an application object, so it is made before the
    // first test of the suite.
    static void SetUpTestSuite() { App(); }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Write(const QString& name, const QByteArray& data)
    {
        // The file is closed when `file` goes out of scope, so its content is complete on disk
        // before the caller passes the path on.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    QString OutputDir()
    {
        // A new numbered folder for each call keeps the pages of one conversion from being counted
        // in the check of another.
        const QString path = m_dir.filePath(QStringLiteral("out%1").arg(++m_outputs));
        QDir().mkpath(path);
        return path;
    }

    // The converter's own limit is meetingd's (25 s, under the upload's 30 s
    // stall): LibreOffice takes six to eight seconds of CPU even for one line,
    // which a loaded test machine stretches past it. The cases about the
    // time-out set their own.
    static DocumentConverter::Options TestOptions()
    {
        DocumentConverter::Options options;
        options.timeout = std::chrono::seconds(100);
        return options;
    }

    Outcome Convert(const QString& path, const QString& outputDir, DocumentConverter::Options options = TestOptions())
    {
        DocumentConverter converter(options);
        Outcome outcome;
        QEventLoop loop;
        // The loop is the receiver's context, so the lambda runs in this thread while loop.exec()
        // is spinning, and the locals captured by reference are still alive.
        QObject::connect(&converter, &DocumentConverter::Finished, &loop,
            [&](int pages, DocumentConverter::Failure failure, const QString& detail) {
                outcome = {true, pages, failure, detail};
                loop.quit();
            });
        converter.Start(path, QFileInfo(path).fileName(), outputDir);
        EXPECT_FALSE(outcome.finished) << "Finished comes from the event loop, never from inside Start";
        // A guard against a hanging test, longer than the 100 seconds of TestOptions so that the
        // converter's own limit can strike first. With the loop as its context, the timer is
        // dropped when Convert returns earlier.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        return outcome;
    }

    // The pages "1.png" .. "<n>.png", each a PNG of the page width; nothing else.
    void ExpectPages(const QString& outputDir, int count, int width = 1280)
    {
        // The count is compared with all files in the folder, so a stray extra file fails the
        // check even when every expected page is there.
        const QStringList names = QDir(outputDir).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(names.size(), count) << names.join(u' ').toStdString();
        for (int page = 1; page <= count; ++page) {
            QFile file(QDir(outputDir).filePath(QStringLiteral("%1.png").arg(page)));
            // A failed ASSERT leaves only this helper; the test that called it goes on.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
            int pageWidth = 0;
            EXPECT_TRUE(SampleDocuments::IsPng(file.readAll(), &pageWidth)) << page;
            EXPECT_EQ(pageWidth, width) << page;
        }
    }

    QTemporaryDir m_dir;
    int m_outputs = 0;
};

TEST(DocumentConverterKind, FollowsTheExtensionInAnyCase)
{
    struct Case {
        const char* name;
        DocumentConverter::Kind kind;
    };
    // Only the last extension counts, so "deck.pptx.bak" is None, and a bare "pdf" without a dot
    // has no extension at all. Plain text belongs to the office formats.
    static constexpr Case kCases[] = {
        {"Deck.PPTX", DocumentConverter::Kind::Office},
        {"deck.pptx.bak", DocumentConverter::Kind::None},
        {"sheet.xls", DocumentConverter::Kind::Office},
        {"notes.txt", DocumentConverter::Kind::Office},
        {"paper.Pdf", DocumentConverter::Kind::Pdf},
        {"photo.JPEG", DocumentConverter::Kind::Picture},
        {"talk.mp4", DocumentConverter::Kind::None},
        {"song.mp3", DocumentConverter::Kind::None},
        {"pdf", DocumentConverter::Kind::None},
        {"archive.zip", DocumentConverter::Kind::None},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DocumentConverter::KindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}

// Hostile names reach no command line: the programs see a copy under a fixed name.
TEST_F(DocumentConverterTest, PdfAndPictureBecomePagesWhateverTheirNames)
{
    if (!SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed (scripts/setup)";
    // The stems hold what a shell or an option parser would act on: blanks, both kinds of quotes,
    // a leading dash, command substitution and a semicolon.
    static constexpr const char* kStems[] = {"plain", "with blanks", "quo\"te's", "-x", "$(id)", "`id`;rm -rf ~"};
    for (const char* stem : kStems) {
        SCOPED_TRACE(stem);
        const QString pdfOut = OutputDir();
        const Outcome pdf = Convert(Write(QString::fromUtf8(stem) + ".pdf", SampleDocuments::PdfWithPages(3)), pdfOut);
        EXPECT_EQ(pdf.failure, DocumentConverter::Failure::None) << pdf.detail.toStdString();
        EXPECT_EQ(pdf.pages, 3);
        ExpectPages(pdfOut, 3);

        const QString pictureOut = OutputDir();
        // The extension is in capitals here, so the run also covers the case-insensitive choice of
        // kind.
        const Outcome picture = Convert(Write(QString::fromUtf8(stem) + ".PNG", SampleDocuments::Png(320, 200, Qt::red)), pictureOut);
        EXPECT_EQ(picture.failure, DocumentConverter::Failure::None) << picture.detail.toStdString();
        EXPECT_EQ(picture.pages, 1);
        ExpectPages(pictureOut, 1);
        // A 320 x 200 picture widened to 1280 is scaled by 4 to 1280 x 800, so (640, 400) is its
        // centre. The pixel shows that the image content arrived, not just a PNG of the right
        // width.
        EXPECT_EQ(QImage(pictureOut + "/1.png").pixelColor(640, 400), QColor(Qt::red));
    }
}

TEST_F(DocumentConverterTest, PagesStopAtTheBound)
{
    if (!SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed (scripts/setup)";
    // Three pages against a bound of two: the surplus page is left out and the reported count is
    // 2. The width of 200 shows that the page size follows the options instead of the default
    // 1280.
    DocumentConverter::Options options = TestOptions();
    options.maxPages = 2;
    options.pageWidth = 200;
    const QString out = OutputDir();
    const Outcome outcome = Convert(Write("long.pdf", SampleDocuments::PdfWithPages(3)), out, options);
    EXPECT_EQ(outcome.pages, 2);
    ExpectPages(out, 2, 200);
}

TEST_F(DocumentConverterTest, OfficeFilesBecomeOnePagePerSlide)
{
    if (!SampleDocuments::HasProgram(QStringLiteral("soffice")) || !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed (scripts/setup)";
    struct Case {
        const char* flatName;
        QByteArray flat;
        const char* format;
        int pages;
    };
    // The sources are flat XML documents made in the test. ConvertWithOffice first turns them into
    // pptx and docx files, and those are what the converter under test receives.
    const Case cases[] = {
        {"two slides.fodp", SampleDocuments::FlatPresentation(2), "pptx", 2},
        {"letter.fodt", SampleDocuments::FlatText({QStringLiteral("Dear Bea,"), QStringLiteral("the pages follow.")}), "docx", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString office = SampleDocuments::ConvertWithOffice(Write(QString::fromUtf8(c.flatName), c.flat), QString::fromLatin1(c.format));
        ASSERT_FALSE(office.isEmpty());
        const QString out = OutputDir();
        const Outcome outcome = Convert(office, out);
        EXPECT_EQ(outcome.failure, DocumentConverter::Failure::None) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.pages, c.pages);
        ExpectPages(out, c.pages);
    }
}

TEST_F(DocumentConverterTest, FailuresAreDistinctAndLeaveNoPages)
{
    const QString pidPath = m_dir.filePath("child.pid");
    // The script starts a background sleep, writes that helper's process id to a file and waits.
    // The id lets the end of the test check the helper itself, not just the script that was
    // started directly.
    const QString sleeper = Write("slow-office", "#!/bin/sh\nsleep 30 &\necho $! > '" + pidPath.toUtf8() + "'\nwait\n");
    QFile::setPermissions(sleeper, QFile::permissions(sleeper) | QFileDevice::ExeOwner);
    struct Case {
        const char* name;
        QByteArray data;
        const char* soffice;
        const char* pdftoppm;
        DocumentConverter::Failure failure;
        bool needsOffice;
    };
    // The table stores a bare pointer into this array, so it has to outlive the cases.
    const QByteArray sleeperPath = sleeper.toUtf8();
    // The kind follows from the file name, so junk bytes are enough to reach the wanted step:
    // "slow.ppt" holds just "x" but still starts the sleeping script in place of soffice.
    const Case cases[] = {
        {"broken.pdf", "%PDF-1.4 nothing here", "soffice", "pdftoppm", DocumentConverter::Failure::Damaged, false},
        {"broken.png", "\x89PNG not really", "soffice", "pdftoppm", DocumentConverter::Failure::Damaged, false},
        {"broken.pptx", "PK\x03\x04 not a presentation", "soffice", "pdftoppm", DocumentConverter::Failure::Damaged, true},
        {"paper.pdf", SampleDocuments::PdfWithPages(1), "soffice", "/nonexistent/pdftoppm", DocumentConverter::Failure::MissingProgram, false},
        {"letter.docx", "PK", "/nonexistent/soffice", "pdftoppm", DocumentConverter::Failure::MissingProgram, false},
        {"slow.ppt", "x", sleeperPath.constData(), "pdftoppm", DocumentConverter::Failure::TimedOut, false},
        {"movie.mp4", "x", "soffice", "pdftoppm", DocumentConverter::Failure::Unsupported, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing program passes over the one case with continue; GTEST_SKIP would end the whole
        // test and lose the cases that need no program.
        if (c.needsOffice && !SampleDocuments::HasProgram(QStringLiteral("soffice")))
            continue;
        if (c.failure == DocumentConverter::Failure::Damaged && !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
            continue;
        DocumentConverter::Options options = TestOptions();
        options.soffice = QString::fromUtf8(c.soffice);
        options.pdftoppm = QString::fromUtf8(c.pdftoppm);
        // Half a second is far below the script's 30 seconds of sleep, but has to leave the script
        // time to write the process id that is read back after the loop.
        if (c.failure == DocumentConverter::Failure::TimedOut)
            options.timeout = std::chrono::milliseconds(500);
        const QString out = OutputDir();
        const Outcome outcome = Convert(Write(QString::fromUtf8(c.name), c.data), out, options);
        EXPECT_EQ(outcome.failure, c.failure) << outcome.detail.toStdString();
        EXPECT_EQ(outcome.pages, 0);
        EXPECT_TRUE(QDir(out).isEmpty());
    }
    // The time-out ends the program's whole process group, helpers included.
    QFile pidFile(pidPath);
    // The file exists only if the time-out case really started the script, so opening it also
    // confirms that.
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    EXPECT_TRUE(Ended(child)) << "a helper of the timed-out program still runs";
    ::kill(child, SIGKILL);
}

TEST_F(DocumentConverterTest, QueueRunsAtMostItsBoundAndRefusesBeyondItsWaitingRoom)
{
    // With exec the shell becomes the sleep itself, so there is a single process to end and no
    // helper.
    const QString sleeper = Write("slow-office", "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(sleeper, QFile::permissions(sleeper) | QFileDevice::ExeOwner);
    DocumentConverter::Options options;
    options.soffice = sleeper;
    options.timeout = std::chrono::milliseconds(300);
    // Two jobs may run and one may wait, so of the four added below the last finds no room.
    ConversionQueue queue(2, 1, options);
    const QString input = Write("slow.doc", "x");
    std::vector<DocumentConverter::Failure> results;
    QEventLoop loop;
    for (int job = 0; job < 4; ++job) {
        queue.Add(input, QStringLiteral("slow.doc"), OutputDir(), [&](int, DocumentConverter::Failure failure, const QString&) {
            results.push_back(failure);
            if (results.size() == 4)
                loop.quit();
        });
    }
    // Read before the event loop runs: the queue has to start and count its jobs inside Add
    // already.
    EXPECT_EQ(queue.Running(), 2);
    EXPECT_EQ(queue.Waiting(), 1);
    // The expected course takes about 600 ms, two rounds of the 300 ms limit; 20 seconds only keep
    // a lost callback from hanging the test.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // This has to be an ASSERT, since the lines below index into the vector.
    ASSERT_EQ(results.size(), 4u);
    // The fourth is refused at once; the first two time out together, then the third.
    EXPECT_EQ(results[0], DocumentConverter::Failure::Busy);
    // Callbacks are stored in order of arrival. Position 1 belongs to one of the first two jobs
    // and position 3 to the job that waited, which gets its own 300 ms once a place is free.
    EXPECT_EQ(results[1], DocumentConverter::Failure::TimedOut);
    EXPECT_EQ(results[3], DocumentConverter::Failure::TimedOut);
    EXPECT_EQ(queue.Running() + queue.Waiting(), 0);
}

} // namespace

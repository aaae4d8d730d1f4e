// The client's presentation conversion through the real programs: a .pptx
// made at test time from ThreeSlides.fodp (three coloured slides, one with
// Chinese text), and programs that are missing or never end.

#include "PresentationConverter.h"
#include "SampleDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The path hangs on TESSALY_SOURCE_DIR; when it is unset it reads as empty and the path starts at
// /platform.
QString SourceFile(const char* name)
{
    return qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/platform/convert/tests/") + QLatin1String(name);
}

// Each callback adds one line of text in order of arrival, so one comparison of m_events with a
// fixed list checks the events, their order and their numbers together. The number passed to
// OnStartConversion is not recorded.
class Recorder : public IPresentationEvents
{
public:
    void OnStartConversion(int) override { m_events.push_back("start"); }
    void OnStartCollectingData() override { m_events.push_back("collect"); }
    void OnFinishCollectingData() override { m_events.push_back("collected"); }
    void OnStartProcessingData() override { m_events.push_back("process"); }
    void OnSlideProgressChanged(int index, int total) override
    {
        m_events.push_back("slide " + std::to_string(index) + "/" + std::to_string(total));
    }
    void OnStartSwfWriting(const QString& path) override
    {
        // Only the file name goes into the list, because the temporary folder differs from run to
        // run; the full path is kept for OnFinishSwfWriting.
        m_events.push_back("write " + QFileInfo(path).fileName().toStdString());
        m_writing = path;
    }
    void OnFinishSwfWriting() override
    {
        // The file is looked up while the callback runs, so "written" means it was already there
        // when the converter announced it.
        m_events.push_back(QFileInfo::exists(m_writing) ? "written" : "written but missing");
    }
    void OnFinishProcessingData() override { m_events.push_back("processed"); }
    void OnFinishConversion() override { m_events.push_back("done"); }

    std::vector<std::string> m_events;
    QString m_writing;
};

// A colour is "mostly" one channel: the slides are red, green and blue.
char Dominant(const QImage& image)
{
    // One pixel decides: the middle across and three quarters down, (480, 540) in a 960 x 720
    // picture. Red must exceed both other channels, green must exceed blue, and a tie such as grey
    // ends as 'b'.
    const QColor colour = image.pixelColor(image.width() / 2, image.height() * 3 / 4);
    if (colour.red() > colour.green() && colour.red() > colour.blue())
        return 'r';
    return colour.green() > colour.blue() ? 'g' : 'b';
}

TEST(PresentationConverter, SlidesBecomePicturesOfTheSlideSizeAndWidePageImages)
{
    if (!SampleDocuments::HasProgram(QStringLiteral("soffice")) || !SampleDocuments::HasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed (scripts/setup)";
    QTemporaryDir folder;
    // Copied first because ConvertWithOffice writes its result beside its input, which would
    // otherwise land in the source tree.
    const QString flat = folder.filePath(QStringLiteral("ThreeSlides.fodp"));
    ASSERT_TRUE(QFile::copy(SourceFile("ThreeSlides.fodp"), flat));
    const QString pptx = SampleDocuments::ConvertWithOffice(flat, QStringLiteral("pptx"));
    ASSERT_FALSE(pptx.isEmpty());
    // A name no program should see.
    const QString named = folder.filePath(QStringLiteral("-rf $(touch x) 'talk'.pptx"));
    ASSERT_TRUE(QFile::rename(pptx, named));

    QString why;
    std::unique_ptr<PresentationConverter> converter = PresentationConverter::Create({}, &why);
    ASSERT_TRUE(converter) << why.toStdString();
    Recorder events;
    converter->SetListener(&events);
    ASSERT_TRUE(converter->OpenPresentation(named)) << converter->LastErrorDescription().toStdString();
    EXPECT_EQ(converter->SlideCount(), 3);
    // 25.4 cm x 19.05 cm at 96 dpi.
    EXPECT_EQ(converter->SlideWidth(), 960);
    EXPECT_EQ(converter->SlideHeight(), 720);

    const char colours[] = {'r', 'g', 'b'};
    for (int slide = 1; slide <= 3; ++slide) {
        const QString picture = folder.filePath(QStringLiteral("p%1.jpg").arg(slide));
        ASSERT_TRUE(converter->SaveImage(slide, picture, converter->SlideWidth(), converter->SlideHeight(), 100));
        // A picture that does not load is null and measures 0 x 0, so the size check catches it
        // too.
        const QImage image(picture, "JPEG");
        EXPECT_EQ(image.size(), QSize(960, 720)) << slide;
        EXPECT_EQ(Dominant(image), colours[slide - 1]) << slide;
    }

    ASSERT_TRUE(converter->GenerateStandaloneSlides(folder.path(), QStringLiteral("base_"), QStringLiteral("2-3")));
    // The recorder has listened since before OpenPresentation and was not cleared, so this exact
    // list also shows that opening and SaveImage send no events. The slide index counts from 0
    // within the range, while the file names carry the slide's own number: index 0 of "2-3" is
    // base_2.swf.
    EXPECT_EQ(events.m_events, (std::vector<std::string>{"start", "collect", "collected", "process", "slide 0/2",
                                   "write base_2.swf", "written", "slide 1/2", "write base_3.swf", "written", "processed", "done"}));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("base_1.swf"))));
    for (int slide = 2; slide <= 3; ++slide) {
        // The pages are read as PNG although their names end in .swf, so the format is given
        // explicitly.
        const QImage page(folder.filePath(QStringLiteral("base_%1.swf").arg(slide)), "PNG");
        // 1280 wide keeps the slide's proportions: 1280 * 720 / 960 = 960 high.
        EXPECT_EQ(page.width(), 1280) << slide;
        EXPECT_EQ(page.height(), 960) << slide;
        EXPECT_EQ(Dominant(page), colours[slide - 1]) << slide;
    }
    // A file "x" here would mean that the presentation's name had been run by a shell.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x"))));

    // Ranges outside the presentation write nothing.
    for (const char* range : {"0-1", "3-2", "1-4", "2", "a-b", ""}) {
        events.m_events.clear();
        EXPECT_FALSE(converter->GenerateStandaloneSlides(folder.path(), QStringLiteral("bad_"), QLatin1String(range))) << range;
        EXPECT_TRUE(events.m_events.empty()) << range;
    }
    EXPECT_FALSE(converter->SaveImage(4, folder.filePath(QStringLiteral("p4.jpg")), 960, 720, 100));
}

TEST(PresentationConverter, AMissingProgramIsNamed)
{
    // The member pointer picks the one option to spoil in each pass; the other two keep their
    // defaults.
    struct Case {
        QString PresentationConverter::Options::*option;
        const char* named;
    };
    const Case cases[] = {
        {&PresentationConverter::Options::soffice, "soffice"},
        {&PresentationConverter::Options::pdfinfo, "pdfinfo"},
        {&PresentationConverter::Options::pdftoppm, "pdftoppm"},
    };
    for (const Case& c : cases) {
        PresentationConverter::Options options;
        options.*c.option = QStringLiteral("tessaly-no-such-program");
        QString why;
        EXPECT_FALSE(PresentationConverter::Create(options, &why)) << c.named;
        // The made-up program name contains none of the usual names, so the message has to give
        // both: which tool is wanted and what was looked for.
        EXPECT_TRUE(why.contains(QLatin1String(c.named)) && why.contains(QLatin1String("tessaly-no-such-program")))
            << why.toStdString();
    }
}

// A converter that never finishes is ended by Abort from another thread, at
// once and with its helpers; so is one that runs past its time limit.
TEST(PresentationConverter, AbortAndTheTimeLimitEndAHangingProgram)
{
    QTemporaryDir folder;
    const QString hanging = folder.filePath(QStringLiteral("soffice"));
    {
        // The inner block closes the script before it is started: its text may still be buffered,
        // and a file open for writing cannot normally be executed.
        QFile script(hanging);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The background sleep gives the script a child besides the one it waits for. Both last 60
        // s, far beyond the 2 s allowed below.
        script.write("#!/bin/sh\nsleep 60 &\nsleep 60\n");
    }
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString deck = folder.filePath(QStringLiteral("deck.pptx"));
    // An empty file is enough, as the script does not look at its arguments.
    QFile(deck).open(QIODevice::WriteOnly);

    struct Case {
        const char* name;
        bool abort;
    };
    for (const Case& c : {Case{"abort", true}, Case{"time limit", false}}) {
        PresentationConverter::Options options;
        options.soffice = hanging;
        // Create refuses a program it cannot find, so the two PDF tools are set to one that
        // exists.
        options.pdfinfo = QStringLiteral("sh");
        options.pdftoppm = QStringLiteral("sh");
        // In the abort case the limit is 60 s, so that only Abort can end the call within 2 s; in
        // the other case nobody calls Abort and the 300 ms limit must do it.
        options.officeTimeout = std::chrono::milliseconds(c.abort ? 60000 : 300);
        QString why;
        std::unique_ptr<PresentationConverter> converter = PresentationConverter::Create(options, &why);
        ASSERT_TRUE(converter) << why.toStdString();
        QElapsedTimer timer;
        timer.start();
        std::thread stopper;
        if (c.abort) {
            // The delay lets OpenPresentation start the script before Abort arrives. The thread
            // uses the converter by reference, so it must be joined before the converter goes at
            // the end of the pass.
            stopper = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                converter->Abort();
            });
        }
        // These checks are EXPECT, not ASSERT: an early return would destroy a thread still
        // joinable, which terminates the whole test program.
        EXPECT_FALSE(converter->OpenPresentation(deck)) << c.name;
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
        EXPECT_FALSE(converter->LastErrorDescription().isEmpty()) << c.name;
        if (stopper.joinable())
            stopper.join();
    }
}

TEST(PresentationConverter, OnlyPresentationsAreOpened)
{
    struct Case {
        const char* name;
        bool presentation;
    };
    // Only the name is judged, as none of these files exist. Case does not matter, the last
    // extension decides ("a.pptx.exe" is refused), and "pptx" without a dot has no extension.
    const Case cases[] = {{"a.PPTX", true}, {"a.ppt", true}, {"a.ppsm", true}, {"a.odp", true}, {"a.docx", false},
        {"a.pdf", false}, {"pptx", false}, {"a.pptx.exe", false}};
    for (const Case& c : cases)
        EXPECT_EQ(PresentationConverter::IsPresentation(QLatin1String(c.name)), c.presentation) << c.name;
}

} // namespace

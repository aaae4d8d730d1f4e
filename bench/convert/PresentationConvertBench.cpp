/*
 * Times two ways of handling the same 20-slide presentation: a bare LibreOffice run that writes a
 * PDF, and PresentationConverter taking the file through opening, one image per slide and the
 * standalone slides. Both benchmarks get their input from Presentation() before the timed loop, so
 * making the .pptx is not measured. An empty path from it makes them skip. Each iteration writes
 * to a fresh temporary folder, and a missing result is reported as an error instead of a time.
 */
#include <benchmark/benchmark.h>

#include "PresentationConverter.h"
#include "SampleDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

// The whole client conversion against its largest part, LibreOffice's PDF
// conversion run alone with the same kind of private profile: the rest is
// the slide drawing, the file moves and the events.
namespace {

constexpr int kSlides = 20;

QCoreApplication* App()
{
    // QCoreApplication keeps references to argc and argv, so they have to live as long as the
    // application object.
    static int argc = 1;
    static char name[] = "presentation_convert_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// The 20-slide .pptx, made once per run.
QString Presentation()
{
    // Static because the .pptx stays in this folder and both benchmarks read it; the folder is
    // removed when the process exits.
    static QTemporaryDir folder;
    static const QString pptx = [] {
        const QString flat = folder.filePath(QStringLiteral("slides.fodp"));
        QFile file(flat);
        file.open(QIODevice::WriteOnly);
        file.write(SampleDocuments::FlatPresentation(kSlides));
        // Closing flushes the slides to disk before LibreOffice, a separate process, opens the
        // file.
        file.close();
        return SampleDocuments::ConvertWithOffice(flat, QStringLiteral("pptx"));
    }();
    return pptx;
}

// Counts the finish events of one conversion; a fresh counter per iteration lets the total be
// checked against kSlides.
class Counter : public IPresentationEvents
{
public:
    void OnFinishSwfWriting() override { ++pages; }
    int pages = 0;
};

void OfficeAlone(benchmark::State& state)
{
    App();
    const QString input = Presentation();
    if (input.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir work;
        QProcess office;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A new home and a new profile folder for each iteration mean that no run profits from a
        // profile set up by an earlier one.
        environment.insert(QStringLiteral("HOME"), work.path());
        office.setProcessEnvironment(environment);
        office.start(QStringLiteral("soffice"),
            {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("p"))).toString(),
                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), work.path(), input});
        office.waitForFinished(180000);
        // The PDF's existence is the test of success, which covers a failed start and a timeout
        // too. LibreOffice keeps the base name, so slides.pptx becomes slides.pdf.
        if (!QFile::exists(work.filePath(QStringLiteral("slides.pdf"))))
            state.SkipWithError("no PDF");
    }
}

void ClientConversion(benchmark::State& state)
{
    App();
    const QString input = Presentation();
    if (input.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state) {
        QString why;
        std::unique_ptr<PresentationConverter> converter = PresentationConverter::Create({}, &why);
        QTemporaryDir out;
        Counter counter;
        converter->SetListener(&counter);
        bool ok = converter->OpenPresentation(input) && converter->SlideCount() == kSlides;
        // Slides are numbered from 1, giving p1.jpg to p20.jpg; the first failure ends the loop
        // and also skips the standalone slides.
        for (int slide = 1; ok && slide <= kSlides; ++slide)
            ok = converter->SaveImage(slide, out.filePath(QStringLiteral("p%1.jpg").arg(slide)), converter->SlideWidth(),
                converter->SlideHeight(), 100);
        ok = ok && converter->GenerateStandaloneSlides(out.path(), QStringLiteral("p_"), QStringLiteral("1-%1").arg(kSlides));
        if (!ok || counter.pages != kSlides)
            state.SkipWithError("the conversion failed");
    }
}

} // namespace

BENCHMARK(OfficeAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ClientConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

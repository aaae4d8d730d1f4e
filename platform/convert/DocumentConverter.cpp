/*
 * Converts one document into numbered PNG pages by a chain of steps driven by the event loop.
 * Start copies the input into a temporary work folder and queues the first step: office files go
 * through soffice to a PDF, PDFs go through pdftoppm, and pictures are scaled in-process.
 * StartProgram remembers the step that follows, and OnProgramFinished calls it when the program
 * exits cleanly. One deadline spans the whole chain. Each outcome ends in Finish, which cleans up
 * and emits Finished once; m_done tells later steps to do nothing.
 */
#include "DocumentConverter.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcessEnvironment>
#include <QUrl>

#include <algorithm>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct ExtensionKind {
    // Written in lower case without the dot, because KindOf lowers the file's extension before
    // comparing.
    const char* extension;
    DocumentConverter::Kind kind;
};

// The upload dialog's filter: office files, PDF and pictures become pages;
// media files (flv, mp4, mp3) and anything else are not converted.
constexpr ExtensionKind kKinds[] = {
    {"xls", DocumentConverter::Kind::Office}, {"xlsx", DocumentConverter::Kind::Office},
    {"ppt", DocumentConverter::Kind::Office}, {"pptx", DocumentConverter::Kind::Office},
    {"pptm", DocumentConverter::Kind::Office}, {"ppsx", DocumentConverter::Kind::Office},
    {"pps", DocumentConverter::Kind::Office}, {"ppsm", DocumentConverter::Kind::Office},
    {"doc", DocumentConverter::Kind::Office}, {"docx", DocumentConverter::Kind::Office},
    {"txt", DocumentConverter::Kind::Office}, {"rtf", DocumentConverter::Kind::Office},
    {"pdf", DocumentConverter::Kind::Pdf},
    {"bmp", DocumentConverter::Kind::Picture}, {"jpg", DocumentConverter::Kind::Picture},
    {"jpeg", DocumentConverter::Kind::Picture}, {"gif", DocumentConverter::Kind::Picture},
    {"png", DocumentConverter::Kind::Picture},
};

struct FailureName {
    DocumentConverter::Failure failure;
    const char* text;
};

constexpr FailureName kFailureNames[] = {
    {DocumentConverter::Failure::None, "converted"},
    {DocumentConverter::Failure::MissingProgram, "a conversion program is missing"},
    {DocumentConverter::Failure::TimedOut, "the conversion took too long"},
    {DocumentConverter::Failure::Damaged, "the file is damaged or not of its type"},
    {DocumentConverter::Failure::NoPages, "the file has no pages"},
    {DocumentConverter::Failure::Unsupported, "the file type is not converted"},
    {DocumentConverter::Failure::Io, "the work folder could not be written"},
    {DocumentConverter::Failure::Busy, "too many documents wait for conversion"},
};

// pdftoppm renders whatever page size a file claims; its address space is
// bounded so that a hostile page fails instead of taking the server's memory.
constexpr rlim_t kRendererAddressSpace = rlim_t(2) * 1024 * 1024 * 1024;

// The fixed base name makes soffice's output predictable: whatever the document was called,
// AfterOffice looks for out/input.pdf.
QString InputName(const QString& extension)
{
    return QStringLiteral("input.") + extension;
}

// Page images a pdftoppm run wrote ("page-01.png", ...), in page order.
QStringList RenderedPages(const QString& folder)
{
    QStringList pages = QDir(folder).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    // Plain name order would put "page-10.png" before "page-2.png"; numeric mode compares the
    // digits as numbers.
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(pages.begin(), pages.end(), collator);
    return pages;
}

} // namespace

DocumentConverter::DocumentConverter(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // A negative id signals the whole process group. It matches the program's id because the
        // child calls setsid before it runs the program.
        if (m_process && m_process->processId() > 0)
            ::kill(-pid_t(m_process->processId()), SIGKILL);
        Finish(0, Failure::TimedOut, m_programName);
    });
}

DocumentConverter::~DocumentConverter()
{
    if (m_process) {
        // Disconnected first, because waiting can deliver the finished signal, which must not
        // reach an object that is being destroyed.
        m_process->disconnect(this);
        if (m_process->processId() > 0)
            ::kill(-pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(2000);
    }
}

DocumentConverter::Kind DocumentConverter::KindOf(const QString& fileName)
{
    // Only the last dot counts: "a.b.PDF" gives "pdf", while a name without a dot, or one ending
    // in a dot, is not converted.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return Kind::None;
    const QString extension = fileName.mid(dot + 1).toLower();
    for (const ExtensionKind& entry : kKinds) {
        if (extension == QLatin1String(entry.extension))
            return entry.kind;
    }
    return Kind::None;
}

const char* DocumentConverter::FailureText(Failure failure)
{
    for (const FailureName& entry : kFailureNames) {
        if (entry.failure == failure)
            return entry.text;
    }
    return "unknown";
}

void DocumentConverter::Start(const QString& input, const QString& originalName, const QString& outputDir)
{
    // The type comes from the original name alone; the path of the input plays no part in it.
    m_kind = KindOf(originalName);
    m_extension = QFileInfo(originalName).suffix().toLower();
    m_outputDir = outputDir;
    auto fail = [this](Failure failure, const QString& detail) {
        // Queued, so that Finished is never emitted from inside Start and early failures reach the
        // caller the same way as later ones.
        QMetaObject::invokeMethod(this, [this, failure, detail] { Finish(0, failure, detail); }, Qt::QueuedConnection);
    };
    if (m_kind == Kind::None) {
        fail(Failure::Unsupported, originalName);
        return;
    }
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/convert-XXXXXX"));
    m_input = m_work->isValid() ? m_work->filePath(InputName(m_extension)) : QString();
    if (m_input.isEmpty() || !QFile::copy(input, m_input) || !QDir().mkpath(m_work->filePath(QStringLiteral("out")))) {
        fail(Failure::Io, m_work->path());
        return;
    }
    // Started once per document and not restarted between programs, so soffice and pdftoppm share
    // the same allowance.
    m_deadline.start(m_options.timeout);
    struct FirstStep {
        Kind kind;
        void (DocumentConverter::*step)();
    };
    static constexpr FirstStep kFirstSteps[] = {
        {Kind::Office, &DocumentConverter::RunOffice},
        {Kind::Pdf, &DocumentConverter::RunPdfInput},
        {Kind::Picture, &DocumentConverter::RunPicture},
    };
    for (const FirstStep& first : kFirstSteps) {
        // The kinds in the table are distinct, so one step at most is queued. It runs after Start
        // has returned.
        if (first.kind == m_kind)
            QMetaObject::invokeMethod(this, first.step, Qt::QueuedConnection);
    }
}

// Gives the PDF case the argument-free signature that the step table needs.
void DocumentConverter::RunPdfInput()
{
    RunPdf(m_input);
}

void DocumentConverter::RunOffice()
{
    // The deadline may have passed while this step was queued. Finish has then released m_work,
    // and the lines below would use a null pointer.
    if (m_done)
        return;
    // LibreOffice locks its user profile, so a profile inside the work folder lets several
    // conversions run side by side.
    const QString profile = m_work->filePath(QStringLiteral("profile"));
    const QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
        QStringLiteral("--nologo"), QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), m_work->filePath(QStringLiteral("out")),
        m_input};
    StartProgram(m_options.soffice, arguments, &DocumentConverter::AfterOffice);
}

void DocumentConverter::AfterOffice()
{
    // soffice answers 0 even when it could not load the file; the PDF tells.
    const QString pdf = m_work->filePath(QStringLiteral("out/input.pdf"));
    if (!QFileInfo(pdf).isFile() || QFileInfo(pdf).size() == 0) {
        Finish(0, Failure::Damaged, m_options.soffice);
        return;
    }
    RunPdf(pdf);
}

void DocumentConverter::RunPdf(const QString& pdf)
{
    if (m_done)
        return;
    // A height of -1 keeps the page's proportions at the given width. The -l option names the last
    // page to render, so a longer document is cut at maxPages and not refused.
    const QStringList arguments{QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(m_options.pageWidth),
        QStringLiteral("-scale-to-y"), QStringLiteral("-1"), QStringLiteral("-l"), QString::number(m_options.maxPages), pdf,
        m_work->filePath(QStringLiteral("page"))};
    StartProgram(m_options.pdftoppm, arguments, &DocumentConverter::AfterPdf);
}

void DocumentConverter::AfterPdf()
{
    const QStringList pages = RenderedPages(m_work->path());
    if (pages.isEmpty()) {
        Finish(0, Failure::NoPages, m_options.pdftoppm);
        return;
    }
    int page = 0;
    for (const QString& name : pages) {
        ++page;
        // Renumbers without padding, so "page-01.png" becomes "1.png". QFile::rename does not
        // overwrite, so an existing target ends the job as Io, and Finish then removes the pages
        // already moved.
        if (!QFile::rename(m_work->filePath(name), QDir(m_outputDir).filePath(QStringLiteral("%1.png").arg(page)))) {
            Finish(0, Failure::Io, m_outputDir);
            return;
        }
    }
    Finish(page, Failure::None, {});
}

void DocumentConverter::RunPicture()
{
    if (m_done)
        return;
    QImageReader reader(m_input);
    // Applies the orientation stored in the picture before its width is measured, so that a
    // rotated photo is scaled along the right side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0) {
        Finish(0, Failure::Damaged, reader.errorString());
        return;
    }
    // The height follows the width, and small pictures are enlarged too: with a pageWidth of 1000,
    // a 400 by 300 picture becomes 1000 by 750.
    const QImage page = image.scaledToWidth(m_options.pageWidth, Qt::SmoothTransformation);
    if (page.isNull() || !page.save(QDir(m_outputDir).filePath(QStringLiteral("1.png")), "PNG")) {
        Finish(0, Failure::Io, m_outputDir);
        return;
    }
    Finish(1, Failure::None, {});
}

void DocumentConverter::StartProgram(const QString& program, const QStringList& arguments, void (DocumentConverter::*next)())
{
    m_programName = program;
    // Kept until OnProgramFinished, which calls it only after a normal exit with code 0.
    m_next = next;
    m_process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and TMPDIR point into the work folder, so files the programs leave there disappear with
    // it.
    const QString home = m_work->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), m_work->path());
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(m_work->path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With merged channels this discards error output as well, so nothing piles up in memory
    // unread.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    // The step that follows identifies pdftoppm, the only program given the memory limit. This is
    // worked out beforehand because the modifier runs between fork and exec, where only
    // async-signal-safe calls are allowed.
    const bool bounded = next == &DocumentConverter::AfterPdf;
    // Its own process group: LibreOffice starts helpers, and a time-out ends them all.
    m_process->setChildProcessModifier([bounded] {
        ::setsid();
        if (bounded) {
            const rlimit limit{kRendererAddressSpace, kRendererAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    // Both signals are connected before the start so that a program that cannot be launched is
    // reported too.
    connect(m_process, &QProcess::finished, this, &DocumentConverter::OnProgramFinished);
    connect(m_process, &QProcess::errorOccurred, this, &DocumentConverter::OnProgramError);
    m_process->start(program, arguments);
}

void DocumentConverter::OnProgramError(QProcess::ProcessError error)
{
    // A crash also produces the finished signal and is handled there. A failed start does not, so
    // it has to end the job here.
    if (error != QProcess::FailedToStart || m_done)
        return;
    Finish(0, Failure::MissingProgram, m_programName);
}

void DocumentConverter::OnProgramFinished(int exitCode, QProcess::ExitStatus status)
{
    QProcess* process = m_process;
    // Cleared before the next step, which may store a new process here. The old one is deleted
    // later because its own signal is still being delivered.
    m_process = nullptr;
    process->deleteLater();
    if (m_done)
        return;
    if (status != QProcess::NormalExit || exitCode != 0) {
        Finish(0, Failure::Damaged, QStringLiteral("%1 exit %2").arg(m_programName).arg(exitCode));
        return;
    }
    (this->*m_next)();
}

void DocumentConverter::Finish(int pageCount, Failure failure, const QString& detail)
{
    // A time-out, a program error and a regular end can all arrive here; the first one decides the
    // result.
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    if (failure != Failure::None)
        ClearOutput();
    // Still set after a time-out or a failed start. In the second case the process id is 0, and
    // the check below keeps the kill from being sent to the caller's own group.
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->processId() > 0)
            ::kill(-pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(2000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    // Removed only after the process has been ended and waited for, since a running program could
    // still write into the folder.
    m_work.reset();
    Q_EMIT Finished(pageCount, failure, detail);
}

void DocumentConverter::ClearOutput()
{
    // Only pages this run could have written: "<n>.png".
    const QStringList pages = QDir(m_outputDir).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& name : pages) {
        bool number = false;
        // Drops the four characters of ".png": "12.png" leaves "12" and is removed, while
        // "cover.png" is not a number and stays.
        name.chopped(4).toInt(&number);
        if (number)
            QFile::remove(QDir(m_outputDir).filePath(name));
    }
}

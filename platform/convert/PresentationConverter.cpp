/*
 * Converts a presentation by running three outside programs in turn and passing their results
 * through files in one temporary folder. OpenPresentation has to succeed first: it makes the
 * folder, produces the PDF and fills in the slide count and size that SaveImage and
 * GenerateStandaloneSlides check their arguments against. These three start their programs through
 * Run, which blocks the calling thread and polls the child until it ends, is killed at the
 * deadline or is killed by Abort. Errors go through Fail, which stores the text and returns false.
 * The abort flag and the running process id are atomics, so Abort can be called from another
 * thread.
 */
#include "PresentationConverter.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Kept in lower case without the dot, because IsPresentation lowers the suffix before it compares.
constexpr const char* kPresentationTypes[] = {"ppt", "pptx", "pptm", "ppsx", "pps", "ppsm", "odp", "fodp"};

// pdftoppm draws whatever page size a file claims: its address space is
// bounded so that a hostile page fails instead of taking the machine's memory.
constexpr rlim_t kRendererAddressSpace = rlim_t(2) * 1024 * 1024 * 1024;

// Pairs a member of Options, reached through a member pointer, with the text that names the
// program in the error message, so one loop can check all the programs.
struct NeededProgram {
    QString PresentationConverter::Options::*option;
    const char* role;
};

// Copies this process's environment, with HOME and TMPDIR replaced. The inherited entries are
// dropped rather than merely followed by new ones, because a lookup usually returns the first
// match and would still find the old value.
std::vector<QByteArray> Environment(const QString& home, const QString& temp)
{
    std::vector<QByteArray> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        if (!line.startsWith("HOME=") && !line.startsWith("TMPDIR="))
            result.push_back(line);
    }
    result.push_back("HOME=" + QFile::encodeName(home));
    result.push_back("TMPDIR=" + QFile::encodeName(temp));
    return result;
}

} // namespace

bool PresentationConverter::IsPresentation(const QString& fileName)
{
    // suffix() is the part after the last dot, so "deck.pptx.bak" gives "bak" and is refused,
    // while "Deck.PPTX" gives "pptx" and is accepted.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    return std::any_of(std::begin(kPresentationTypes), std::end(kPresentationTypes),
        [&](const char* type) { return extension == QLatin1String(type); });
}

std::unique_ptr<PresentationConverter> PresentationConverter::Create(const Options& options, QString* why)
{
    // The order here must match the fields of Programs, since the paths found are handed over by
    // position at the end.
    static const NeededProgram kNeeded[] = {
        {&Options::soffice, "LibreOffice (soffice)"},
        {&Options::pdfinfo, "pdfinfo (poppler-utils)"},
        {&Options::pdftoppm, "pdftoppm (poppler-utils)"},
    };
    QStringList found;
    for (const NeededProgram& needed : kNeeded) {
        const QString name = options.*needed.option;
        // A name with a slash is taken as a path and only tested for being executable; a bare name
        // is searched for on PATH. The search has to happen here because Run uses execve, which
        // does not look at PATH.
        const QString path = name.contains(u'/') ? (QFileInfo(name).isExecutable() ? name : QString())
                                                 : QStandardPaths::findExecutable(name);
        if (path.isEmpty()) {
            if (why)
                *why = QStringLiteral("%1 is not installed: \"%2\" is not on PATH").arg(QLatin1String(needed.role), name);
            return nullptr;
        }
        found.append(path);
    }
    return std::unique_ptr<PresentationConverter>(new PresentationConverter(options, Programs{found[0], found[1], found[2]}));
}

PresentationConverter::PresentationConverter(const Options& options, Programs programs)
    : m_options(options)
    , m_programs(std::move(programs))
{
}

PresentationConverter::~PresentationConverter()
{
    Abort();
}

void PresentationConverter::Abort()
{
    // The flag is set before the process id is read, while Run stores the id before it reads the
    // flag again, so at least one of the two sees the other. Nothing resets the flag: after Abort
    // the object runs no further program. The negative id addresses the whole process group.
    m_aborted = true;
    if (const pid_t pid = m_running.load(); pid > 0)
        ::kill(-pid, SIGKILL);
}

bool PresentationConverter::Fail(const QString& error)
{
    // The text stays until the next failure replaces it, also across calls that succeed, so it is
    // meaningful only after a call returned false.
    m_error = error;
    return false;
}

bool PresentationConverter::Run(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout,
    QByteArray* output)
{
    // m_work must already exist here: OpenPresentation creates it before its first Run, and the
    // two drawing methods refuse to go on without it.
    if (m_aborted)
        return Fail(QStringLiteral("the conversion was stopped"));
    const QString home = m_work->filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a child of a threaded process.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    // argv and envp hold bare pointers into the byte arrays above, so those vectors must stay
    // alive and unchanged until the fork. Both lists end with a null pointer, as execve requires.
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes = Environment(home, m_work->path());
    std::vector<char*> envp;
    for (QByteArray& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray workDir = QFile::encodeName(m_work->path());
    const bool bounded = program == m_programs.pdftoppm;

    // O_CLOEXEC keeps both pipe ends out of the started program. The copy that dup2 makes on
    // descriptor 1 does not carry the flag, so standard output survives the exec.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return Fail(QStringLiteral("no pipe for %1").arg(program));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return Fail(QStringLiteral("%1 could not be started").arg(program));
    }
    // setsid makes the child the leader of a new group whose id equals its pid; the kill calls on
    // -pid depend on that. A failed chdir or execve leaves through _exit with 126 or 127, which
    // the parent reports as an ordinary nonzero exit.
    if (pid == 0) {
        ::setsid();
        if (bounded) {
            const rlimit limit{kRendererAddressSpace, kRendererAddressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, 0);
        ::dup2(pipeFds[1], 1);
        ::dup2(nullFd, 2);
        if (::chdir(workDir.constData()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    m_running = pid;
    // A stop that came between the check above and the start ends it here.
    if (m_aborted)
        ::kill(-pid, SIGKILL);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    QByteArray collected;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    bool timedOut = false;
    // The pipe is emptied on each pass before the child is checked, because a program that fills
    // the pipe would block in its write and never exit. Bytes beyond about 1 MiB are still read
    // but thrown away, which bounds the memory without stalling the program.
    for (;;) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            if (collected.size() < 1024 * 1024)
                collected.append(buffer, n);
        }
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // A status of -1 does not count as a normal exit, so a failed waitpid ends below as
        // "failed (exit -1)".
        if (done < 0) {
            status = -1;
            break;
        }
        // The kill is sent once and the loop goes on, so that the next passes can still collect
        // the dead child with waitpid.
        if (!timedOut && std::chrono::steady_clock::now() > deadline) {
            timedOut = true;
            ::kill(-pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Helpers the program left behind in its group go with it.
    ::kill(-pid, SIGKILL);
    m_running = 0;
    ::close(pipeFds[0]);
    if (output)
        *output = collected;
    const QString name = QFileInfo(program).fileName();
    // The order of these checks matters: a child killed by Abort or by the deadline also has no
    // normal exit status, and would otherwise be reported as a plain program failure.
    if (m_aborted)
        return Fail(QStringLiteral("the conversion was stopped"));
    if (timedOut)
        return Fail(QStringLiteral("%1 took too long").arg(name));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail(QStringLiteral("%1 failed (exit %2)").arg(name).arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    return true;
}

bool PresentationConverter::OpenPresentation(const QString& path)
{
    // With the slide count at 0 both drawing methods refuse every slide number, so a failed open
    // cannot serve slides of the presentation opened before. The picture list goes too, since its
    // files lie in the work folder that is replaced below.
    m_slides = m_width = m_height = 0;
    m_pictureKey.clear();
    m_pictures.clear();
    if (!IsPresentation(path))
        return Fail(QStringLiteral("not a presentation: %1").arg(QFileInfo(path).fileName()));
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/presentation-XXXXXX"));
    if (!m_work->isValid())
        return Fail(QStringLiteral("no work folder: %1").arg(m_work->errorString()));
    // The suffix has passed IsPresentation, so it is one of the listed types and the copy gets a
    // name such as "input.pptx".
    const QString input = m_work->filePath(QStringLiteral("input.") + QFileInfo(path).suffix().toLower());
    if (!QFile::copy(path, input))
        return Fail(QStringLiteral("cannot read %1").arg(QFileInfo(path).fileName()));
    const QString out = m_work->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The UserInstallation setting takes a file URL, not a plain path, hence the encoded form
    // below.
    const QString profile = m_work->filePath(QStringLiteral("profile"));
    const QStringList office{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
        QStringLiteral("--nologo"), QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, input};
    if (!Run(m_programs.soffice, office, m_options.officeTimeout))
        return false;
    // LibreOffice names its result after the input's base name, so "input.pptx" becomes
    // "input.pdf". A missing file has size 0 in QFileInfo and is caught by the same test as an
    // empty one.
    m_pdf = QDir(out).filePath(QStringLiteral("input.pdf"));
    // LibreOffice answers 0 even when it could not load the file; the PDF tells.
    if (QFileInfo(m_pdf).size() <= 0)
        return Fail(QStringLiteral("LibreOffice could not read %1").arg(QFileInfo(path).fileName()));
    QByteArray info;
    if (!Run(m_programs.pdfinfo, {m_pdf}, m_options.renderTimeout, &info))
        return false;
    const QString text = QString::fromUtf8(info);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
        QRegularExpression::MultilineOption).match(text);
    // Without a page range pdfinfo prints the size of the first page, which then stands for all
    // slides. A line "Page size: 720 x 540 pts" gives 720 * 96 / 72 = 960 and 540 * 96 / 72 = 720
    // pixels.
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption).match(text);
    if (!pages.hasMatch() || !size.hasMatch())
        return Fail(QStringLiteral("the converted presentation has no pages"));
    m_slides = pages.captured(1).toInt();
    // Points to pixels at 96 dpi, bounded so a strange page size cannot ask for a huge picture.
    m_width = std::clamp(int(std::lround(size.captured(1).toDouble() * 96.0 / 72.0)), 1, 8192);
    m_height = std::clamp(int(std::lround(size.captured(2).toDouble() * 96.0 / 72.0)), 1, 8192);
    if (m_slides <= 0)
        return Fail(QStringLiteral("the converted presentation has no pages"));
    return true;
}

QStringList PresentationConverter::Rendered(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files);
    QCollator collator;
    // Numeric mode compares runs of digits by value, so "p-2.png" comes before "p-10.png". The
    // callers use the position in this list as the page number.
    collator.setNumericMode(true);
    std::sort(files.begin(), files.end(), collator);
    for (QString& file : files)
        file = QDir(folder).filePath(file);
    return files;
}

bool PresentationConverter::SaveImage(int slide, const QString& path, int width, int height, int quality)
{
    if (!m_work || slide < 1 || slide > m_slides || width <= 0 || height <= 0)
        return Fail(QStringLiteral("no slide %1").arg(slide));
    // All slides are drawn in one run at the first request of a size: one
    // program start per presentation instead of one per slide.
    const QString key = QStringLiteral("%1x%2q%3").arg(width).arg(height).arg(quality);
    if (key != m_pictureKey) {
        // The key is emptied before drawing and set only after success, so a failed run is
        // repeated at the next request. The folder is cleared first because Rendered counts every
        // file in it as a page.
        m_pictureKey.clear();
        const QString folder = m_work->filePath(QStringLiteral("pictures-") + key);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QStringList arguments{QStringLiteral("-jpeg"), QStringLiteral("-jpegopt"),
            QStringLiteral("quality=%1").arg(std::clamp(quality, 0, 100)), QStringLiteral("-scale-to-x"), QString::number(width),
            QStringLiteral("-scale-to-y"), QString::number(height), m_pdf, QDir(folder).filePath(QStringLiteral("p"))};
        if (!Run(m_programs.pdftoppm, arguments, m_options.renderTimeout))
            return false;
        m_pictures = Rendered(folder);
        m_pictureKey = key;
    }
    if (slide > m_pictures.size())
        return Fail(QStringLiteral("slide %1 was not drawn").arg(slide));
    // QFile::copy does not overwrite, so an existing file at the target has to go first.
    QFile::remove(path);
    if (!QFile::copy(m_pictures[slide - 1], path))
        return Fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

bool PresentationConverter::GenerateStandaloneSlides(const QString& folder, const QString& prefix, const QString& range)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d+)-(\\d+)$")).match(range);
    // Missing matches and numbers too large for an int both become 0, which the range check
    // rejects. "3-5" gives first 3, last 5 and a total of 3.
    const int first = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int last = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (!m_work || first < 1 || last < first || last > m_slides)
        return Fail(QStringLiteral("no slides %1").arg(range));
    // An object whose events do nothing stands in when no listener is set, so the calls below need
    // no null check. After a failure the method returns without the finishing events.
    IPresentationEvents none;
    IPresentationEvents& events = m_listener ? *m_listener : none;
    const int total = last - first + 1;
    events.OnStartConversion(0);
    events.OnStartCollectingData();
    events.OnFinishCollectingData();
    events.OnStartProcessingData();
    // The first slide is reported before the drawing, so a failure of the
    // run is charged to it.
    events.OnSlideProgressChanged(0, total);
    const QString drawn = m_work->filePath(QStringLiteral("pages"));
    QDir(drawn).removeRecursively();
    QDir().mkpath(drawn);
    // A height of -1 makes pdftoppm keep the page's proportions: a 960 x 720 slide becomes 1280 x
    // 960.
    const QStringList arguments{QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(m_options.pageWidth),
        QStringLiteral("-scale-to-y"), QStringLiteral("-1"), QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
        QString::number(last), m_pdf, QDir(drawn).filePath(QStringLiteral("p"))};
    if (!Run(m_programs.pdftoppm, arguments, m_options.renderTimeout))
        return false;
    const QStringList pages = Rendered(drawn);
    for (int slide = first; slide <= last; ++slide) {
        if (slide > first)
            events.OnSlideProgressChanged(slide - first, total);
        if (m_aborted)
            return Fail(QStringLiteral("the conversion was stopped"));
        const QString page = QDir(folder).filePath(prefix + QString::number(slide) + QStringLiteral(".swf"));
        events.OnStartSwfWriting(page);
        QFile::remove(page);
        // The drawn list starts at the first requested slide, not at slide 1: for "3-5", slide 4
        // takes entry 1. The file is moved out of the work folder under its new name; its content
        // stays PNG.
        if (slide - first >= pages.size() || !QFile::rename(pages[slide - first], page))
            return Fail(QStringLiteral("cannot write the page of slide %1").arg(slide));
        events.OnFinishSwfWriting();
    }
    events.OnFinishProcessingData();
    events.OnFinishConversion();
    return true;
}

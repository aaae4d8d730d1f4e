/*
 * Runs the built program as a user would and checks what its windows, its participant list and the
 * screen show. SetUp starts a display and then a meetingd on a temporary database; the Join
 * methods start participants against that server's port and wait until they appear in the meeting.
 * The static helpers click, type and poll through WaitUntil, since another process answers in its
 * own time, and report a failure as an assertion result that the test must check. The picture
 * helpers turn screen areas into shares from 0 to 1. TearDown records a failed journey's last
 * state before it stops anything.
 */
#include "Journey.h"

#include "JourneyControls.h"
#include "MeetingdProcess.h"
#include "TestTimeScale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// One application object serves all journeys of the process and is never deleted. Its arguments
// are static because QCoreApplication keeps references to argc and argv for as long as it lives.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "tessaly_journeys";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

struct LanguageFile {
    const char* locale;
    const char* file;
};

// Text looks a locale up here by exact match, so a new language needs a row before journeys can
// use it.
constexpr LanguageFile kLanguageFiles[] = {
    {"en_US", "Language_EN.ini"},
    {"zh_CN", "Language_CN.ini"},
    {"zh_TW", "Language_TW.ini"},
    {"ja_JP", "Language_JP.ini"},
};

// Section "MeetingDlg" of one language file, key to text.
QHash<QString, QString> ReadLanguage(const QString& path)
{
    QHash<QString, QString> texts;
    QFile file(path);
    // A file that cannot be opened gives an empty table, so its texts come back as empty strings
    // rather than as an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return texts;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line.compare(QLatin1String("[MeetingDlg]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first equals sign splits the line, so "a=b=c" gives key "a" and text "b=c". Lines
        // without one (-1) or with nothing before it (0) are skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inSection && equals > 0)
            texts.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return texts;
}

} // namespace

// Both are defined here and not in the header, which only forward-declares MeetingdProcess and
// QTemporaryDir: a unique_ptr needs the complete type to delete its object.
Journey::Journey() = default;
Journey::~Journey() = default;

void Journey::SetUp()
{
    // Comes first, because the event processing in WaitUntil needs an application object.
    App();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = QStringLiteral(TESSALY_JOURNEY_OUTPUT) + QLatin1Char('/') + QString::fromLatin1(test->name());
    // Pictures of an earlier run go first, so that the folder only holds this run's steps. It is
    // named after the test without its suite, so two tests of the same name would share it.
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_folder)) << m_folder.toStdString();

    QString error;
    ASSERT_TRUE(m_display.Start(m_folder + QStringLiteral("/xvfb.log"), &error)) << error.toStdString();

    // The folder holds the server's database and so must outlive the server; the member is
    // declared before m_meetingd and is therefore destroyed after it.
    m_server = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_server->isValid());
    m_meetingd = std::make_unique<MeetingdProcess>(m_server->filePath(QStringLiteral("meeting.db")));
    m_meetingd->SetArguments(MeetingdArguments());
    m_meetingd->SetHttpPort(MeetingdHttpPort());
    QString output;
    ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
}

// Googletest calls this even when SetUp failed half-way, hence the check of m_meetingd. The order
// matters: the report needs live participants and a running display, the participants end before
// their server, and the display they draw on stops last.
void Journey::TearDown()
{
    if (HasFailure()) {
        std::fprintf(stderr, "journey %s failed after the step \"%s\"; its screen: %s\n",
                     ::testing::UnitTest::GetInstance()->current_test_info()->name(), qPrintable(m_lastStep),
                     qPrintable(m_lastScreenshot));
        // The failing moment itself, beside the last step's.
        Step(QStringLiteral("failed"));
        std::fprintf(stderr, "the screen when it failed: %s\n", qPrintable(m_lastScreenshot));
        for (const auto& participant : m_participants)
            std::fprintf(stderr, "--- %s (%s) wrote:\n%s\n", qPrintable(participant->Name()),
                         qPrintable(participant->State()), qPrintable(participant->Output()));
    }
    m_participants.clear();
    if (m_meetingd)
        m_meetingd->Stop();
    m_display.Stop();
}

JourneyParticipant& Journey::Participant(const QString& name)
{
    // The vector owns pointers, not objects, so the references handed out earlier stay valid when
    // it grows. They end with TearDown, which clears it.
    m_participants.push_back(std::make_unique<JourneyParticipant>(m_display, name));
    return *m_participants.back();
}

QString Journey::Address(const QString& meeting, const QString& name, int account) const
{
    return QStringLiteral("ivra://127.0.0.1:%1/%2/%3/0/0/%4/1/52013/").arg(HttpPort()).arg(meeting, name).arg(account);
}

JourneyParticipant& Journey::JoinByAddress(const QString& name, int account, const QString& meeting, const QString& locale)
{
    return JoinWith(name, Address(meeting, name, account), locale);
}

QString Journey::ReadmeSecondParticipantAddress() const
{
    QFile readme(qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString port = QStringLiteral("$(cat build/demo/http-port)");
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("TESSALY_HOME=build/demo/second")))
            continue;
        // The address runs from its scheme to the next double quote, or to the end of the line
        // when there is none. A marked line without an address is passed over and the search goes
        // on.
        const qsizetype start = line.indexOf(QStringLiteral("ivra://"));
        qsizetype end = line.indexOf(QLatin1Char('"'), start);
        if (start < 0)
            continue;
        QString address = line.mid(start, end < 0 ? -1 : end - start).trimmed();
        // The README has the shell read the port from a file; here that piece of text is replaced
        // by the port of this journey's own server.
        return address.replace(port, QString::number(HttpPort()));
    }
    return QString();
}

// Failures are recorded with EXPECT, as a method that returns a reference cannot use ASSERT; the
// test goes on, and the caller gets the participant even if it never joined. The name must be the
// one inside the address, because the wait looks for it in the participant's own list.
JourneyParticipant& Journey::JoinWith(const QString& name, const QString& address, const QString& locale)
{
    JourneyParticipant& participant = Participant(name);
    EXPECT_TRUE(participant.Start({address}, locale));
    // An empty locale is passed on to the program as it is, but the title to wait for is then the
    // English one.
    const QString title = Text("Caption_MeetingDlg_Caption", locale.isEmpty() ? QStringLiteral("en_US") : locale);
    EXPECT_TRUE(WaitUntil([&] { return participant.HasWindow(title) && RosterHas(participant, name); }, 30000))
        << name.toStdString() << " never saw the meeting; windows: "
        << participant.WindowTitles().join(QStringLiteral(", ")).toStdString() << "\n"
        << participant.Output().toStdString();
    return participant;
}

JourneyParticipant& Journey::JoinLive(const QString& name, int account)
{
    return JoinWith(name, QStringLiteral("ivra://127.0.0.1:%1/1002/%2/0/0/%3/1/52014/").arg(HttpPort()).arg(name).arg(account));
}

qint64 Journey::MeetingdPid() const
{
    return m_meetingd ? m_meetingd->Pid() : 0;
}

quint16 Journey::HttpPort() const
{
    return m_meetingd ? m_meetingd->HttpPort() : 0;
}

QString Journey::MeetingdDatabase() const
{
    // The same path as SetUp gives the server; it can only be asked for once SetUp has made the
    // folder.
    return m_server->filePath(QStringLiteral("meeting.db"));
}

quint16 Journey::RtmpPort() const
{
    return m_meetingd ? m_meetingd->RtmpPort() : 0;
}

void Journey::KillMeetingd()
{
    // The object stays, so the port and pid methods still ask it afterwards, and TearDown calls
    // Stop on it a second time.
    m_meetingd->Stop();
}

void Journey::Step(const QString& name, const JourneyParticipant* shown, const QString& title)
{
    if (shown)
        shown->Raise(title.isEmpty() ? MeetingTitle() : title);
    // Paints that the last event caused land before the picture.
    QThread::msleep(150);
    ++m_step;
    QString file = name;
    // Each run of other characters becomes one dash, which keeps slashes and spaces out of the
    // file name: "Anna joins: chair" as the third step is saved as "03-Anna-joins-chair.png".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    m_lastStep = name;
    m_lastScreenshot = QStringLiteral("%1/%2-%3.png").arg(m_folder).arg(m_step, 2, 10, QLatin1Char('0')).arg(file);
    m_display.Grab().save(m_lastScreenshot);
}

// The condition is tried before the clock is looked at, so one that already holds succeeds at
// once, and one that comes true during the last pause still counts. It may act as well as ask:
// callers pass clicks that are repeated until one reports success, so it must bear being called
// many times.
bool Journey::WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    const int limit = TestTimeScale::Ms(limitMs);
    while (!done()) {
        if (timer.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

QString Journey::Text(const char* key, const QString& locale)
{
    // Each locale is read once per process and kept, a failed read included. An unknown key gives
    // an empty string.
    static QHash<QString, QHash<QString, QString>> languages;
    if (!languages.contains(locale)) {
        QString file;
        for (const LanguageFile& language : kLanguageFiles)
            if (locale == QLatin1String(language.locale))
                file = QString::fromLatin1(language.file);
        languages.insert(locale, ReadLanguage(qEnvironmentVariable("TESSALY_SOURCE_DIR") +
                                              QStringLiteral("/data/MeetingLanguage/") + file));
    }
    return languages.value(locale).value(QString::fromLatin1(key));
}

::testing::AssertionResult Journey::Leave(JourneyParticipant& participant, const QString& locale)
{
    const QString title = Text("Caption_MeetingDlg_Caption", locale);
    if (!participant.Close(title))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << " has no meeting window to close";
    // The question has Qt's own Yes and No.
    if (!WaitUntil([&] { return participant.ClickButton(QStringLiteral("Yes")) || !participant.Running(); }, 10000))
        return ::testing::AssertionFailure() << "no confirmation to leave came";
    // A user who has left has no program left running: it ends within a few
    // seconds of its window closing, whatever was still going on in it.
    if (!WaitUntil([&] { return !participant.Running() || !participant.HasWindow(title); }, 20000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << "'s meeting window stayed after leaving";
    // Starts when the poll notices that the window is gone, not at the click on Yes, so time spent
    // on closing the window does not count against the limit.
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    int code = -1;
    if (!participant.WaitForExit(TestTimeScale::Ms(kEndAfterWindowMs), &code))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << " still ran "
                                             << sinceClosed.elapsed() << " ms after its window closed";
    // Of the ways a meeting can end, MeetingStartup gives 0 only for MeetingEnd::Left; a failed
    // connection, for example, ends with 8 and is reported here.
    if (code != 0)
        return ::testing::AssertionFailure() << participant.Name().toStdString() << " ended with code " << code;
    return ::testing::AssertionSuccess();
}

// The match is exact and the first row wins, so participants in one journey need different names.
// Without a match the object is empty, and reading "chairman" from it gives false, which lets the
// callers' waits treat a missing row as "not yet".
QJsonObject Journey::RosterRow(JourneyParticipant& participant, const QString& name)
{
    for (const QJsonValue& row : participant.Roster())
        if (row.toObject()[QStringLiteral("name")].toString() == name)
            return row.toObject();
    return QJsonObject();
}

bool Journey::MakeTestVideo(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=s=320x240:r=15:d=%1").arg(seconds),
                                            QStringLiteral("-c:v"), QStringLiteral("mpeg4"), path});
    // The wait also fails when ffmpeg could not be started. This limit of 60 seconds is not
    // scaled. At 15 pictures a second, a video of 10 seconds has 150.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

bool Journey::RosterHas(JourneyParticipant& participant, const QString& name)
{
    return !RosterRow(participant, name).isEmpty();
}

::testing::AssertionResult Journey::ChooseFromMenu(JourneyParticipant& participant, const QString& panel, int button,
                                                   const QStringList& items)
{
    // Checked before the click, so that a grey button is reported as such and not as a missing
    // menu item after five seconds of waiting.
    if (!participant.Enabled(panel, button))
        return ::testing::AssertionFailure() << "the button " << button << " of " << panel.toStdString() << " is grey";
    participant.Click(panel, button);
    for (const QString& item : items) {
        // Each item is polled for on its own, because it may belong to a menu that the item before
        // it has just opened.
        if (!WaitUntil([&] { return participant.ClickMenuItem(item); }, 5000))
            return ::testing::AssertionFailure() << "no menu item " << item.toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::ChooseForParticipant(JourneyParticipant& participant, const QString& name,
                                                         const QString& item)
{
    const QJsonArray rect = RosterRow(participant, name)[QStringLiteral("rect")].toArray();
    if (rect.size() != 4)
        return ::testing::AssertionFailure() << name.toStdString() << " has no row";
    participant.Raise(MeetingTitle());
    // The rectangle is read as left, top, width and height; the click lands a third of the way
    // across and half-way down. For 100, 200, 90, 20 that is the point 130, 210.
    participant.RightClickAt(QPoint(rect[0].toInt() + rect[2].toInt() / 3, rect[1].toInt() + rect[3].toInt() / 2));
    if (!WaitUntil([&] { return participant.ClickMenuItem(item); }, 5000))
        return ::testing::AssertionFailure() << "no item " << item.toStdString() << " for " << name.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::TakeChair(JourneyParticipant& participant, const QString& password)
{
    participant.Raise(MeetingTitle());
    ::testing::AssertionResult chosen =
        ChooseFromMenu(participant, QStringLiteral("CTopDlg"), kChairmanButton, {Text("TBM_label_applyChairman")});
    // Handed on unchanged, so the test's message names the grey button or the missing item.
    if (!chosen)
        return chosen;
    if (!WaitUntil([&] { return participant.HasWindow(Text("AC_title")); }, 5000))
        return ::testing::AssertionFailure() << "no password dialog";
    // Keys go to the window with the input focus: without a window manager a
    // new dialog has it only once clicked.
    constexpr int kPasswordBox = 1055;
    participant.Click(QStringLiteral("CChairManDlg"), kPasswordBox);
    participant.Type(password);
    if (!participant.ClickButton(Text("AC_label_submit")))
        return ::testing::AssertionFailure() << "no submit button";
    // The chair is the participant's once the server has answered and his own
    // list shows it, as a user sees: a chairman's click before that (Play on
    // the recordings page, say) is a participant's, and does nothing.
    if (!WaitUntil([&] { return RosterRow(participant, participant.Name())[QStringLiteral("chairman")].toBool(); }, 15000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << "'s list never showed him as chairman";
    return ::testing::AssertionSuccess();
}

// Shares refer to the part of the area that lies on the screen; an area wholly outside gives zeros
// and never reaches the division. A pixel counts for at most one of the four, since each colour
// needs two channels on and a different one off.
Journey::Look Journey::LookAt(const QImage& screen, const QRect& area)
{
    Look look;
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty())
        return look;
    // The bars are at 75 %: 191 where on, 0 where off; coding moves them a little.
    auto near = [](int value, int wanted) { return std::abs(value - wanted) < 60; };
    long dark = 0, yellow = 0, cyan = 0, magenta = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            dark += r < 40 && g < 40 && b < 40;
            yellow += near(r, 191) && near(g, 191) && near(b, 0);
            cyan += near(r, 0) && near(g, 191) && near(b, 191);
            magenta += near(r, 191) && near(g, 0) && near(b, 191);
        }
    }
    // A double, so that the divisions below keep their fractions: 7680 yellow pixels in a 320x240
    // area give 0.1.
    const double count = static_cast<double>(inside.width()) * inside.height();
    look.dark = dark / count;
    look.yellow = yellow / count;
    look.cyan = cyan / count;
    look.magenta = magenta / count;
    return look;
}

QString Journey::WritePlainPicture(const QString& folder, QRgb colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(QStringLiteral("me.bmp"));
    // Saving does not create the folder, so it must exist already; otherwise the result is the
    // empty path.
    return image.save(path, "BMP") ? path : QString();
}

double Journey::ShareOfColour(const QImage& screen, const QRect& area, QRgb colour)
{
    const QRect inside = area.intersected(screen.rect());
    int alike = 0;
    int all = 0;
    // Every second pixel of every second row is enough for a share: a 320x240 area takes 19200
    // samples instead of 76800.
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QRgb pixel = screen.pixel(x, y);
            ++all;
            if (qAbs(qRed(pixel) - qRed(colour)) < 40 && qAbs(qGreen(pixel) - qGreen(colour)) < 40
                && qAbs(qBlue(pixel) - qBlue(colour)) < 40)
                ++alike;
        }
    // An area off the screen has no samples and gives 0 instead of a division by zero.
    return all ? double(alike) / all : 0;
}

double Journey::Changed(const QImage& before, const QImage& after, const QRect& area)
{
    // Clipped to both pictures, as they may differ in size and a pixel is only compared where both
    // have one.
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    if (inside.isEmpty())
        return 0;
    long changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return static_cast<double>(changed) / (static_cast<double>(inside.width()) * inside.height());
}

::testing::AssertionResult Journey::TakeChairSeenBy(JourneyParticipant& chairman, JourneyParticipant& other)
{
    // The other must be in the list before the chair is taken, so that a late join is reported as
    // that and not as a missing chairman.
    if (!WaitUntil([&] { return RosterHas(chairman, other.Name()); }, 15000))
        return ::testing::AssertionFailure() << other.Name().toStdString() << " never reached "
                                             << chairman.Name().toStdString() << "'s list";
    if (::testing::AssertionResult taken = TakeChair(chairman); !taken)
        return taken;
    // TakeChair only waits for the chairman's own list; the other program gets the news separately
    // and may show it later.
    if (!WaitUntil([&] { return RosterRow(other, chairman.Name())[QStringLiteral("chairman")].toBool(); }, 10000))
        return ::testing::AssertionFailure() << other.Name().toStdString() << " never saw "
                                             << chairman.Name().toStdString() << " as chairman";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::TakeChair(JourneyParticipant& participant)
{
    // The demo meetings' chairman password.
    return TakeChair(participant, QStringLiteral("chair123"));
}

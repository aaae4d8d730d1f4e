/*
 * Starts one instance of the program in a home directory of its own and drives it from outside.
 * Questions go as text lines over a local socket and come back as one JSON object each; clicks,
 * keys and window requests go through the shared JourneyDisplay. A typical action asks for a
 * control's rectangle, raises the window the answer names and clicks the rectangle's centre. The
 * program's output is collected along the way, and WaitForExit reports how it ended.
 */
#include "JourneyParticipant.h"

#include "Journey.h"
#include "JourneyDisplay.h"
#include "TestTimeScale.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>

#include <signal.h>

namespace {

QString BinDir()
{
    // Unless the environment variable names a directory, the program is expected in the bin
    // directory beside the one holding the test executable.
    return qEnvironmentVariable("TESSALY_BIN_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

QRect RectOfArray(const QJsonValue& value)
{
    const QJsonArray rect = value.toArray();
    // A default QRect is invalid, which the click methods take as "not shown".
    return rect.size() == 4 ? QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()) : QRect();
}

} // namespace

// The display is held by reference, so it has to outlive the participant.
JourneyParticipant::JourneyParticipant(const JourneyDisplay& display, QString name)
    : m_display(display), m_name(std::move(name))
{
}

JourneyParticipant::~JourneyParticipant()
{
    // Keeps a program from outliving its journey when the test ends early.
    if (Running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Writes into the directory that Start passes on as TESSALY_HOME. The file is replaced whole, so
// settings already in it are lost.
void JourneyParticipant::SetDefaultWebServer(quint16 port)
{
    QFile settings(m_home.filePath(QStringLiteral("tessaly.ini")));
    if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        settings.write(QStringLiteral("[WebServer]\nDefaultHost=127.0.0.1\nDefaultPort=%1\n").arg(port).toUtf8());
}

bool JourneyParticipant::Start(const QStringList& arguments, const QString& locale)
{
    // Starts from the test's own environment and overrides what would let the desktop or another
    // participant leak in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.Name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TESSALY_HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    // Ask connects to this same path; the two have to change together.
    environment.insert(QStringLiteral("TESSALY_DEBUG_QUERY"), m_home.filePath(QStringLiteral("query")));
    // "de_DE" becomes "de_DE.UTF-8"; an empty locale means US English, whatever the machine uses.
    const QString language = (locale.isEmpty() ? QStringLiteral("en_US") : locale) + QStringLiteral(".UTF-8");
    environment.insert(QStringLiteral("LANG"), language);
    environment.insert(QStringLiteral("LC_ALL"), language);
    // LANGUAGE outranks LANG and LC_ALL for translations, so a value inherited from the desktop is
    // blanked.
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    // The desktop's proxy would open the network settings first.
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("tessaly.meeting.join.info=true\ntessaly.meeting.presence.info=true\n"
                                      "tessaly.input.info=true"));
    // Inserted last, so a journey's own variables win over everything set or removed above.
    environment.insert(m_environment);
    m_process.setProcessEnvironment(environment);
    // Errors and normal output arrive in one stream, so Output has a single channel to read.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(BinDir() + QStringLiteral("/tessaly"), arguments);
    return m_process.waitForStarted(TestTimeScale::Ms(10000));
}

// QProcess gives 0 once the program has ended, so window look-ups by this pid work just while it
// runs.
pid_t JourneyParticipant::Pid() const
{
    return static_cast<pid_t>(m_process.processId());
}

QString JourneyParticipant::State() const
{
    if (Running())
        return QStringLiteral("running");
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("ended with code %1").arg(m_process.exitCode());
}

QString JourneyParticipant::Output()
{
    // What the program wrote since the last look may still be in the pipe.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) {
    }
    // The text accumulates: each call returns everything since the object was made, not just the
    // newest part.
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

QJsonObject JourneyParticipant::Ask(const QString& request)
{
    // Emptying the pipe first matters: a program that has filled it blocks on its next write and
    // could not answer.
    Output();
    QLocalSocket socket;
    socket.connectToServer(m_home.filePath(QStringLiteral("query")));
    // A failed connection becomes an ordinary answer with "ok" false, so callers looking for other
    // keys get empty values and need no special case.
    if (!socket.waitForConnected(TestTimeScale::Ms(2000)))
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no answer")}};
    socket.write(request.toUtf8() + '\n');
    QElapsedTimer timer;
    timer.start();
    // An answer is complete at its newline. The wait runs in short slices up to the scaled five
    // seconds.
    while (!socket.canReadLine() && timer.elapsed() < TestTimeScale::Ms(5000))
        socket.waitForReadyRead(100);
    // A missing or cut-off line does not parse and yields an empty object, which callers read like
    // "not found".
    return QJsonDocument::fromJson(socket.readLine()).object();
}

QRect JourneyParticipant::Rect(const QString& panel, int control)
{
    return RectOfArray(Ask(QStringLiteral("rect %1 %2").arg(panel).arg(control))[QStringLiteral("rect")]);
}

QStringList JourneyParticipant::Texts(const QString& panel, int control)
{
    QStringList texts;
    for (const QJsonValue& text : Ask(QStringLiteral("texts %1 %2").arg(panel).arg(control))[QStringLiteral("texts")].toArray())
        texts << text.toString();
    return texts;
}

bool JourneyParticipant::Enabled(const QString& panel, int control)
{
    // False does not tell a disabled control from one the program gave no answer about.
    return Ask(QStringLiteral("enabled %1 %2").arg(panel).arg(control))[QStringLiteral("enabled")].toBool();
}

QJsonArray JourneyParticipant::Roster()
{
    return Ask(QStringLiteral("roster"))[QStringLiteral("rows")].toArray();
}

QJsonArray JourneyParticipant::VideoTiles()
{
    return Ask(QStringLiteral("videos"))[QStringLiteral("tiles")].toArray();
}

QRect JourneyParticipant::VideoTile(int user)
{
    for (const QJsonValue& value : VideoTiles()) {
        const QJsonObject tile = value.toObject();
        const QJsonArray rect = tile[QStringLiteral("rect")].toArray();
        // A tile without a full rectangle is passed over, and an unknown user gives an invalid
        // QRect.
        if (tile[QStringLiteral("user")].toInt() == user && rect.size() == 4)
            return QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt());
    }
    return QRect();
}

bool JourneyParticipant::HasWindow(const QString& title) const
{
    return m_display.FindWindow(Pid(), title);
}

QStringList JourneyParticipant::WindowTitles() const
{
    return m_display.WindowTitles(Pid());
}

void JourneyParticipant::Raise(const QString& title) const
{
    m_display.Raise(Pid(), title);
}

void JourneyParticipant::Click(const QString& panel, int control)
{
    // The program answers questions beside its X events: the page a click
    // just turned to may not show yet, so its control is waited for a while.
    QJsonObject answer;
    // Declared outside the wait because the last answer supplies both the spot to click and the
    // title of the window to raise. If the control does not appear in time, the method returns
    // without clicking.
    QRect rect;
    const bool shown = Journey::WaitUntil([&] {
        answer = Ask(QStringLiteral("rect %1 %2").arg(panel).arg(control));
        rect = RectOfArray(answer[QStringLiteral("rect")]);
        return rect.isValid();
    }, 5000);
    if (!shown)
        return;
    // Several programs' windows share the screen: a click goes to the one on top.
    m_display.Raise(Pid(), answer[QStringLiteral("window")].toString());
    m_display.Click(rect.center());
}

bool JourneyParticipant::HasTab(const QString& text)
{
    return Ask(QStringLiteral("tab ") + text)[QStringLiteral("ok")].toBool();
}

bool JourneyParticipant::ClickTab(const QString& text)
{
    // Asks once and does not wait, unlike Click; a caller that expects the tab to appear has to
    // repeat the call while it returns false.
    const QJsonObject answer = Ask(QStringLiteral("tab ") + text);
    const QRect rect = RectOfArray(answer[QStringLiteral("rect")]);
    if (!rect.isValid())
        return false;
    m_display.Raise(Pid(), answer[QStringLiteral("window")].toString());
    m_display.Click(rect.center());
    return true;
}

void JourneyParticipant::ClickAt(const QPoint& point) const
{
    m_display.Click(point);
}

void JourneyParticipant::RightClickAt(const QPoint& point) const
{
    // X counts buttons from the left, so 3 is the right one.
    m_display.Click(point, 3);
}

void JourneyParticipant::DragFrom(const QPoint& from, const QPoint& to) const
{
    m_display.Drag(from, to);
}

void JourneyParticipant::DoubleClickAt(const QPoint& point) const
{
    m_display.DoubleClick(point);
}

bool JourneyParticipant::Resize(const QString& title, int width, int height) const
{
    return m_display.Resize(Pid(), title, width, height);
}

bool JourneyParticipant::Close(const QString& title) const
{
    return m_display.Close(Pid(), title);
}

bool JourneyParticipant::ClickButton(const QString& text)
{
    const QJsonObject answer = Ask(QStringLiteral("button ") + text);
    const QRect rect = RectOfArray(answer[QStringLiteral("rect")]);
    if (!rect.isValid())
        return false;
    // Two programs' message boxes open at the same place: this one's on top.
    m_display.Raise(Pid(), answer[QStringLiteral("window")].toString());
    m_display.Click(rect.center());
    return true;
}

bool JourneyParticipant::ClickMenuItem(const QString& text)
{
    const QJsonObject item = Ask(QStringLiteral("menu ") + text);
    const QRect rect = RectOfArray(item[QStringLiteral("rect")]);
    if (!rect.isValid())
        return false;
    // No Raise here, unlike ClickButton: it would move the keyboard focus while the menu is open.
    m_display.Click(rect.center());
    return true;
}

void JourneyParticipant::Type(const QString& text) const
{
    m_display.Type(text);
}

void JourneyParticipant::Key(const char* name) const
{
    m_display.Key(name);
}

QString JourneyParticipant::Threads() const
{
    // gdb needs a live process, and a machine without it just gets an empty text.
    if (!Running() || QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return QString();
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    // In batch mode gdb leaves after the last command, so it needs no input.
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(Pid()), QStringLiteral("-batch"),
                                      QStringLiteral("-ex"), QStringLiteral("bt"), QStringLiteral("-ex"),
                                      QStringLiteral("thread apply all bt")});
    // The main thread first: a big program's every thread may take gdb long.
    if (!gdb.waitForFinished(TestTimeScale::Ms(60000)))
        gdb.kill();
    // Also reached after the kill, so whatever gdb printed within its minute is kept.
    return QString::fromUtf8(gdb.readAll());
}

bool JourneyParticipant::WaitForExit(int limitMs, int* code)
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(limitMs);
    Output();
    if (!ended) {
        // What kept it alive goes with the program's output.
        m_output += QStringLiteral("\n--- the threads of the program that did not end ---\n") + Threads();
        // Comes after the backtrace, which needs the process alive. The code is then -1, as it is
        // after a crash; the return value separates them, since a crashed program did end and
        // gives true.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    *code = ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return ended;
}

/*
 * Sets up the one QApplication of a test process and pumps its events while a test waits. Ensure
 * puts the per-user folder into the environment before the application exists, then loads texts
 * and skin.
 */
#include "WidgetTestApplication.h"

#include "LanguageLoader.h"
#include "SkinKit.h"
#include "TestTimeScale.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

bool WidgetTestApplication::Ensure(const char* programName)
{
    if (QCoreApplication::instance())
        return false;
    // QApplication keeps references to argc and argv, so they and the bytes they point to are
    // static and outlive this call.
    static int argc = 1;
    static QByteArray name(programName);
    static char* argv[] = {name.data(), nullptr};
    // Each test process its own per-user folder: ctest runs the cases side by side.
    const QString parent = qEnvironmentVariable("TESSALY_HOME", QDir::tempPath());
    QDir().mkpath(parent);
    static QTemporaryDir home(parent + QStringLiteral("/case-XXXXXX"));
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    new QApplication(argc, argv);
    LoadLanguage("en_US");
    dsLoadSkin(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/MeetingSkin.db"));
    return true;
}

void WidgetTestApplication::LoadLanguage(const char* locale)
{
    ::LoadLanguage(QString::fromLatin1(locale), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
}

bool WidgetTestApplication::WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(TestTimeScale::Ms(limitMs));
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

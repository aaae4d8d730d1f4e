#include "WindowTestSupport.h"

#include "CMeetingApp.h"
#include "LanguageLoader.h"
#include "MessageBox.h"
#include "SkinKit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

namespace {

CRtmpClient* GetTestClient()
{
    return &TestMediaClient();
}

} // namespace

MediaClientRecorder& TestMediaClient()
{
    static MediaClientRecorder client;
    return client;
}

bool HasOperation(const std::string& operation)
{
    for (const std::string& done : TestMediaClient().Operations()) {
        if (done == operation)
            return true;
    }
    return false;
}

bool WaitUntilClientDelivered(int limitMs)
{
    return WaitUntil([] { return TestMediaClient().WaitUntilDelivered(std::chrono::milliseconds(0)); }, limitMs);
}

AMFVariant LastConnectInfo()
{
    AMFVariant info;
    for (const MediaCall& call : TestMediaClient().Calls()) {
        if (call.operation == "Connect")
            info = call.arguments[1u];
    }
    return info;
}

void ResetTestMediaClient()
{
    WaitUntilClientDelivered();
    TestMediaClient().ClearCalls();
    TestMediaClient().SetDesktopProxy(false);
}

void EnsureWindowTestApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "meeting_window_tests";
    static char* argv[] = {name, nullptr};
    // Each test process its own per-user folder: ctest runs the cases side by side.
    const QString parent = qEnvironmentVariable("TESSALY_HOME", QDir::tempPath());
    QDir().mkpath(parent);
    static QTemporaryDir home(parent + QStringLiteral("/case-XXXXXX"));
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    new QApplication(argc, argv);
    LoadLanguage(QStringLiteral("en_US"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
    dsLoadSkin(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/MeetingSkin.db"));
    theApp.m_pfnGetRtmpClient = &GetTestClient;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : m_answer(answer)
{
    SetMessageBoxHandler([this](QWidget*, const QString& text, const QString& caption, unsigned) {
        if (m_onShow)
            m_onShow();
        m_boxes.push_back(caption + QLatin1Char('|') + text);
        return m_answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHandler({});
}

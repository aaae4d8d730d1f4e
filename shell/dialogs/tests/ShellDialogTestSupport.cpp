#include "ShellDialogTestSupport.h"

#include "CHttpTransfer.h"
#include "CWebServiceClient.h"
#include "LanguageLoader.h"
#include "ShellFolders.h"
#include "SkinKit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

void EnsureDialogTestApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "shell_dialogs_tests";
    static char* argv[] = {name, nullptr};
    // Each test process its own per-user folder: ctest runs the cases side by side.
    const QString parent = qEnvironmentVariable("TESSALY_HOME", QDir::tempPath());
    QDir().mkpath(parent);
    static QTemporaryDir home(parent + QStringLiteral("/case-XXXXXX"));
    qputenv("TESSALY_HOME", home.path().toLocal8Bit());
    new QApplication(argc, argv);
    LoadLanguage(QStringLiteral("en_US"), qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/data"));
    theApp.m_pfnGetRtmpClient = &StubRtmpClient::Get;
    dsLoadSkin(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/MeetingSkin.db"));
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void ResetShellState()
{
    QDir(ProfilesFolder()).removeRecursively();
    CreateSettingsFolders();
    theApp.m_nNetType = -1;
    theApp.m_strProxyIP.clear();
    theApp.m_strProxyPort.clear();
    theApp.m_strProxyUser.clear();
    theApp.m_strProxyPwd.clear();
    theApp.m_strWebBaseUrl.clear();
    CWebServiceClient::GetInstance()->SetProxy(0, {}, {}, {}, {});
    CHttpTransfer::GetInstance()->SetProxy(0, {}, {}, {}, {});
    StubRtmpClient::Instance() = StubRtmpClient();
}

SecretStatus MemorySecrets::Write(const QString& key, const QString& secret)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    m_secrets[key] = secret;
    return SecretStatus::Ok;
}

SecretStatus MemorySecrets::Read(const QString& key, QString& secret)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    const auto found = m_secrets.find(key);
    if (found == m_secrets.end())
        return SecretStatus::NotFound;
    secret = found->second;
    return SecretStatus::Ok;
}

SecretStatus MemorySecrets::Remove(const QString& key)
{
    if (!m_available)
        return SecretStatus::NoKeyring;
    m_secrets.erase(key);
    return SecretStatus::Ok;
}

StubRtmpClient& StubRtmpClient::Instance()
{
    static StubRtmpClient client;
    return client;
}

bool StubRtmpClient::GetDefaultProxy(std::string* host, std::string* port)
{
    *host = defaultHost;
    *port = defaultPort;
    return true;
}

MessageRecorder::MessageRecorder()
{
    m_previous = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
        texts << text;
        return IDOK;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageBoxHandler(m_previous);
}
